#pragma once
// Native file dialogs through the zenity program, run beside the frame loop.
#include "platform/ports/platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zeb {

// The argument vector (program name first) for one file dialog.
std::vector<std::string> zenity_args(bool save, const FileFilter& filter, const std::string& proposed);

// A dialog program running as a child process (looked up on PATH, no shell).
class DialogProcess {
  public:
    DialogProcess() = default;
    ~DialogProcess(); // a dialog still open is closed
    DialogProcess(const DialogProcess&) = delete;
    DialogProcess& operator=(const DialogProcess&) = delete;

    // Empty when the program started; else why not ("zenity non è installato").
    std::string start(const std::vector<std::string>& args);
    bool running() const { return pid_ > 0; }
    // Once the program has exited: what it printed, less its final line feed, if it exited
    // with status 0, else nothing (cancel, failure). Until then nullopt
    // outside, without waiting unless `wait`.
    std::optional<std::optional<std::string>> poll(bool wait = false);

  private:
    void drain();
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

// Runs `args` to its end (tests; the program itself never waits on a dialog).
std::optional<std::string> run_dialog_program(const std::vector<std::string>& args);

class ZenityDialogs final : public FileDialogs {
  public:
    std::string open_file(const FileFilter& filter, DialogReply reply) override;
    std::string save_file(const FileFilter& filter, const std::string& proposed, DialogReply reply) override;
    void poll() override;
    bool busy() const override { return process_.running(); }

  private:
    std::string start(std::vector<std::string> args, DialogReply reply);
    DialogProcess process_;
    DialogReply reply_;
};

} // namespace zeb
