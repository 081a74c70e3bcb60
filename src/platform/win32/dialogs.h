#pragma once
// File dialogs on Windows: the common item dialogs, each shown on a thread of
// its own so that the frame loop goes on while the operator chooses; the
// answer reaches the GUI thread through poll().
#include "platform/ports/platform.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zeb::win32 {

struct DialogRequest {
    bool save = false;
    std::wstring filter_name;       // empty: no filter
    std::wstring patterns;          // "*.log;*.cbr;*.txt"
    std::wstring default_extension; // "log": added to a name typed without one
    std::wstring proposed;          // the save dialog's file name
};

// The request for a dialog with the given filter and (save only) proposed name.
DialogRequest dialog_request(bool save, const FileFilter& filter, const std::string& proposed);

// Shows one dialog and waits for it on the calling thread: the chosen path,
// or nothing (cancelled, or no dialog could be shown).
using ShowDialog = std::function<std::optional<std::wstring>(const DialogRequest&)>;
// From another thread: asks the dialogs of that thread to close (cancel).
using DismissDialogs = std::function<void(unsigned long thread_id)>;

// The system's IFileOpenDialog / IFileSaveDialog, with COM set up around it.
std::optional<std::wstring> show_item_dialog(const DialogRequest& request);
// Posts WM_CLOSE to the thread's dialog windows, the confirmations over a
// dialog included.
void dismiss_thread_dialogs(unsigned long thread_id);

class ThreadedDialogs final : public FileDialogs {
  public:
    ThreadedDialogs(ShowDialog show, DismissDialogs dismiss);
    // A dialog still open is cancelled, and its reply never called.
    ~ThreadedDialogs() override;
    ThreadedDialogs(const ThreadedDialogs&) = delete;
    ThreadedDialogs& operator=(const ThreadedDialogs&) = delete;

    std::string open_file(const FileFilter& filter, DialogReply reply) override;
    std::string save_file(const FileFilter& filter, const std::string& proposed, DialogReply reply) override;
    void poll() override;
    bool busy() const override { return worker_.joinable(); }

  private:
    // What the dialog's thread hands back.
    struct Outcome {
        std::mutex m;
        std::condition_variable changed;
        unsigned long thread_id = 0; // known once the thread runs
        bool done = false;
        std::optional<std::wstring> path;
    };
    std::string start(DialogRequest request, DialogReply reply);

    ShowDialog show_;
    DismissDialogs dismiss_;
    std::shared_ptr<Outcome> outcome_;
    std::thread worker_;
    DialogReply reply_;
};

} // namespace zeb::win32
