// The Windows file dialogs: what they are asked for, and the thread each
// runs on while the frame loop goes on.
#include "platform/win32/dialogs.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using zeb::win32::DialogRequest;
using zeb::win32::ThreadedDialogs;

namespace {

// Each row feeds one filter and proposed name to dialog_request, which opens no dialog, and
// compares the wide strings it builds. SCOPED_TRACE names the failing row by its filter.
TEST(DialogRequest, FiltersAndProposedNamesTable) {
    struct Case {
        bool save;
        zeb::FileFilter filter;
        std::string proposed;
        // The expected results: the filter's name, its patterns, the default extension and the
        // file name the dialog starts with.
        std::wstring name, patterns, extension, wanted_name;
    };
    // Patterns are joined with semicolons and the first extension becomes the default: adi and
    // adif give "*.adi;*.adif" and "adi". A proposed name survives only when saving, so the open
    // row with "ignored for open" expects an empty one. With no extensions the whole filter is
    // dropped, its name included, as the last row shows.
    const Case cases[] = {
        {false, {"Registrazione WAV", {"wav"}}, "", L"Registrazione WAV", L"*.wav", L"wav", L""},
        {true, {"Testo", {"txt"}}, "ricevuto.txt", L"Testo", L"*.txt", L"txt", L"ricevuto.txt"},
        // Names go to the dialog as text: nothing in them is interpreted.
        {true, {"ADIF", {"adi", "adif"}}, "log 2026;$(rm -rf x).adi", L"ADIF", L"*.adi;*.adif", L"adi",
         L"log 2026;$(rm -rf x).adi"},
        // The system matches without regard to case: each extension once, as given.
        {false, {"Misto", {"LOG", "7z", "Wav"}}, "ignored for open", L"Misto", L"*.LOG;*.7z;*.Wav", L"LOG", L""},
        {true, {"Cabrillo", {"log", "cbr", "txt"}}, "contest-IU2ZEB-2026.log", L"Cabrillo", L"*.log;*.cbr;*.txt",
         L"log", L"contest-IU2ZEB-2026.log"},
        {true, {"Registro è", {"adi"}}, "qso-città-€.adi", L"Registro \u00e8", L"*.adi", L"adi",
         L"qso-citt\u00e0-\u20ac.adi"},
        {true, {"Tutto", {}}, "", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.name);
        const DialogRequest r = zeb::win32::dialog_request(c.save, c.filter, c.proposed);
        EXPECT_EQ(r.save, c.save);
        EXPECT_EQ(r.filter_name, c.name);
        EXPECT_EQ(r.patterns, c.patterns);
        EXPECT_EQ(r.default_extension, c.extension);
        EXPECT_EQ(r.proposed, c.wanted_name);
    }
}

// A dialog the test answers: show() waits for answer() or a dismissal.
class FakeDialog {
  public:
    // The returned function runs on the dialog's thread and blocks there, as a modal dialog would.
    // It captures this, so the FakeDialog must outlive the ThreadedDialogs that holds it; the
    // tests declare the fake first for that reason.
    zeb::win32::ShowDialog show() {
        return [this](const DialogRequest& r) {
            std::unique_lock lock(m_);
            requests_.push_back(r);
            thread_ = GetCurrentThreadId();
            // Wakes wait_shown, which waits on the same condition variable from the test's thread.
            changed_.notify_all();
            changed_.wait(lock, [this] { return answer_.has_value() || dismissed_; });
            // A dismissal wins over an answer already given, and answer_ is dereferenced only when
            // the wait ended because it was set.
            std::optional<std::wstring> a = dismissed_ ? std::nullopt : *answer_;
            // Cleared so that the next dialog waits for an answer of its own instead of taking
            // this one again.
            answer_.reset();
            return a;
        };
    }
    zeb::win32::DismissDialogs dismiss() {
        return [this](unsigned long thread) {
            std::lock_guard lock(m_);
            dismissed_by_.push_back(thread);
            // Thread 0 is recorded but ends nothing. Any other id sets dismissed_, which is not
            // reset, so later dialogs of this fake return no path at once.
            if (thread != 0) dismissed_ = true;
            changed_.notify_all();
        };
    }
    // An empty optional stands for the operator's cancel. An answer given before the dialog is
    // shown is kept, and show() then returns without blocking.
    void answer(std::optional<std::wstring> a) {
        std::lock_guard lock(m_);
        answer_ = std::move(a);
        changed_.notify_all();
    }
    // Waits until the n-th dialog is on screen.
    void wait_shown(std::size_t n) {
        // Counts the requests since the fake was made, not the dialogs now open: the second dialog
        // of a test is wait_shown(2), even after the first was answered.
        std::unique_lock lock(m_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= n; }));
    }
    std::vector<DialogRequest> requests() {
        std::lock_guard lock(m_);
        return requests_;
    }
    unsigned long thread() {
        std::lock_guard lock(m_);
        return thread_;
    }
    std::vector<unsigned long> dismissed_by() {
        std::lock_guard lock(m_);
        return dismissed_by_;
    }

  private:
    // Guards the fields below, which the dialog's thread and the test's thread both use. The
    // getters therefore return copies made under the lock.
    std::mutex m_;
    std::condition_variable changed_;
    std::vector<DialogRequest> requests_;
    // The outer optional says whether an answer has been given, the inner one whether it holds a
    // path: empty outside means keep waiting, empty inside means cancelled.
    std::optional<std::optional<std::wstring>> answer_;
    bool dismissed_ = false;
    unsigned long thread_ = 0;
    std::vector<unsigned long> dismissed_by_;
};

// Records each reply and the thread it ran on, at matching indexes. The callback captures this, so
// the object must stay in place for as long as a reply can still come.
struct Replies {
    std::vector<std::optional<std::filesystem::path>> got;
    std::vector<std::thread::id> threads;
    zeb::DialogReply reply() {
        return [this](std::optional<std::filesystem::path> p) {
            got.push_back(std::move(p));
            threads.push_back(std::this_thread::get_id());
        };
    }
};

// Polls as the frame loop does until `n` replies came (or a long deadline).
void poll_until(zeb::FileDialogs& d, const Replies& r, std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The replies are read without a lock because poll() runs them on this thread. On a timeout
    // the function just returns, so callers check the number of replies themselves.
    while (r.got.size() < n && std::chrono::steady_clock::now() < deadline) {
        d.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(ThreadedDialogs, TheAnswerArrivesThroughPollOnTheCallingThread) {
    FakeDialog fake;
    ThreadedDialogs d(fake.show(), fake.dismiss());
    Replies r;
    EXPECT_FALSE(d.busy());
    ASSERT_EQ(d.save_file({"ADIF", {"adi"}}, "registro.adi", r.reply()), "");
    EXPECT_TRUE(d.busy());
    fake.wait_shown(1);
    // On a thread of its own: the caller's frames go on.
    EXPECT_NE(fake.thread(), GetCurrentThreadId());
    // The fake has not been answered yet, so polling must neither deliver a reply nor end the busy
    // state.
    for (int i = 0; i < 5; ++i) d.poll();
    EXPECT_TRUE(r.got.empty());
    EXPECT_TRUE(d.busy());

    fake.answer(L"C:\\QSO\\registro-citt\u00e0.adi");
    poll_until(d, r, 1);
    ASSERT_EQ(r.got.size(), 1u);
    ASSERT_TRUE(r.got[0]);
    EXPECT_EQ(zeb::path_utf8(*r.got[0]), "C:\\QSO\\registro-città.adi");
    // The dialog ran on another thread, yet the reply runs inside poll() on the caller's, so
    // callbacks can touch the caller's state without locking.
    EXPECT_EQ(r.threads[0], std::this_thread::get_id());
    EXPECT_FALSE(d.busy());
    d.poll();
    EXPECT_EQ(r.got.size(), 1u) << "one reply per dialog";

    const auto asked = fake.requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].proposed, L"registro.adi");
}

// While the first dialog is open, further requests of either kind return the error text and leave
// their callback uncalled. The single request seen by the fake at the end shows that they never
// reached the show function.
TEST(ThreadedDialogs, OneAtATimeAndACancelIsNoPath) {
    FakeDialog fake;
    ThreadedDialogs d(fake.show(), fake.dismiss());
    Replies first, second;
    ASSERT_EQ(d.open_file({"Registrazione WAV", {"wav"}}, first.reply()), "");
    EXPECT_EQ(d.open_file({"Registrazione WAV", {"wav"}}, second.reply()), "Una finestra di dialogo è già aperta");
    EXPECT_EQ(d.save_file({"Testo", {"txt"}}, "ricevuto.txt", second.reply()),
              "Una finestra di dialogo è già aperta");
    fake.wait_shown(1);
    fake.answer(std::nullopt);
    poll_until(d, first, 1);
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_FALSE(first.got[0]);
    EXPECT_TRUE(second.got.empty());
    EXPECT_EQ(fake.requests().size(), 1u);
}

// The callback runs inside poll(), so the first dialog must already count as finished when its
// reply is called; otherwise the nested save_file would return the "already open" error instead of
// an empty string.
TEST(ThreadedDialogs, AReplyMayOpenTheNextDialog) {
    FakeDialog fake;
    ThreadedDialogs d(fake.show(), fake.dismiss());
    Replies second;
    // An empty string means success, so the start value has to be something save_file does not
    // return; the loop below polls until it changes.
    std::string again = "not called";
    ASSERT_EQ(d.open_file({"Registrazione WAV", {"wav"}},
                          [&](std::optional<std::filesystem::path>) {
                              again = d.save_file({"WAV", {"wav"}}, "rec.wav", second.reply());
                          }),
              "");
    fake.wait_shown(1);
    fake.answer(L"C:\\a.wav");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (again == "not called" && std::chrono::steady_clock::now() < deadline) d.poll();
    EXPECT_EQ(again, "");
    EXPECT_TRUE(d.busy());
    fake.wait_shown(2);
    fake.answer(L"C:\\rec.wav");
    poll_until(d, second, 1);
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_EQ(zeb::path_utf8(second.got[0].value()), "C:\\rec.wav");
}

TEST(ThreadedDialogs, ClosingWithADialogOpenCancelsItWithoutAReply) {
    FakeDialog fake;
    Replies r;
    unsigned long shown_on = 0;
    {
        // The inner scope destroys the dialogs while the fake and the replies are still alive, so
        // what the destructor did can be checked afterwards.
        ThreadedDialogs d(fake.show(), fake.dismiss());
        ASSERT_EQ(d.open_file({"Registrazione WAV", {"wav"}}, r.reply()), "");
        fake.wait_shown(1);
        shown_on = fake.thread();
    } // the destructor returns only once the dialog's thread has ended
    EXPECT_TRUE(r.got.empty());
    const auto asked = fake.dismissed_by();
    ASSERT_FALSE(asked.empty());
    // Only the last dismissal is compared with the dialog's thread, which leaves room for earlier
    // calls with another value.
    EXPECT_EQ(asked.back(), shown_on);
}

// ---- The system's dialog itself (needs a display: wine in Xvfb) ----

bool windows_can_be_made() {
    // STATIC is a class the system registers itself, and without WS_VISIBLE the probe never shows
    // on screen.
    HWND w = CreateWindowExW(0, L"STATIC", L"probe", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!w) return false;
    DestroyWindow(w);
    return true;
}

// Passed to EnumWindows, with lp pointing to the HWND to fill. #32770 is the system's class for
// dialog boxes; the process check keeps out dialogs of other programs. Returning FALSE stops the
// search at the first match.
BOOL CALLBACK find_dialog(HWND hwnd, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    if (pid == GetCurrentProcessId() && GetClassNameW(hwnd, cls, 16) > 0 && std::wstring(cls) == L"#32770" &&
        IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND open_dialog() {
    HWND found = nullptr;
    // EnumWindows also returns FALSE when the callback stops it, so its result says nothing here;
    // found stays null if there was no match.
    EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The dialog of this process once it is on screen, polling as the frame loop does.
HWND wait_for_dialog(zeb::FileDialogs& d) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    HWND found = nullptr;
    while (!found && std::chrono::steady_clock::now() < deadline) {
        d.poll();
        found = open_dialog();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return found;
}

// EnumChildWindows goes down into nested children too, so the box is found even when it sits
// inside another control.
BOOL CALLBACK find_edit(HWND hwnd, LPARAM lp) {
    wchar_t cls[16] = {};
    if (GetClassNameW(hwnd, cls, 16) > 0 && std::wstring(cls) == L"Edit" && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// What an operator does: types a name into the file name box, then OK.
void type_and_accept(HWND dialog, const std::wstring& name) {
    HWND edit = nullptr;
    EnumChildWindows(dialog, find_edit, reinterpret_cast<LPARAM>(&edit));
    ASSERT_NE(edit, nullptr) << "no file name box";
    // Sent, so the text is in place before the next line; OK is posted instead, so this thread
    // does not wait while the dialog handles it and can go on to poll.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

class SystemDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!windows_can_be_made()) GTEST_SKIP() << "no display here: no window can be created";
        // The accented folder name puts a non-ASCII character in every path the dialogs return.
        // Leftovers of an earlier run are removed first.
        dir_ = std::filesystem::temp_directory_path() / L"zeb-dialog-\u00e8";
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(std::filesystem::create_directories(dir_));
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown also runs after a skip, when dir_ is still empty. The error_code overload keeps
        // a failed removal from throwing.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

TEST_F(SystemDialogs, OpenOnItsOwnThreadAndClosedAtTheEnd) {
    auto dialogs = zeb::make_system_dialogs();
    Replies r;
    ASSERT_EQ(dialogs->open_file({"Registrazione WAV", {"wav"}}, r.reply()), "");
    HWND dialog = wait_for_dialog(*dialogs);
    ASSERT_NE(dialog, nullptr) << "the dialog never appeared";
    EXPECT_NE(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
    EXPECT_TRUE(dialogs->busy());
    EXPECT_TRUE(r.got.empty());
    // Destroying the object must close the dialog and wait for its thread: no reply may come, and
    // the window must be gone as soon as reset() returns.
    dialogs.reset();
    EXPECT_TRUE(r.got.empty());
    EXPECT_EQ(open_dialog(), nullptr) << "the dialog is still open";
}

TEST_F(SystemDialogs, SaveGivesTheTypedNameWithTheFilterExtension) {
    auto dialogs = zeb::make_system_dialogs();
    Replies r;
    ASSERT_EQ(dialogs->save_file({"ADIF", {"adi"}}, "registro.adi", r.reply()), "");
    HWND dialog = wait_for_dialog(*dialogs);
    ASSERT_NE(dialog, nullptr) << "the dialog never appeared";
    // The name is typed without an extension: "qso città" must come back as "qso città.adi",
    // completed from the filter.
    type_and_accept(dialog, (dir_ / L"qso citt\u00e0").wstring());
    poll_until(*dialogs, r, 1);
    ASSERT_EQ(r.got.size(), 1u);
    ASSERT_TRUE(r.got[0]);
    EXPECT_EQ(zeb::path_utf8(*r.got[0]), zeb::path_utf8(dir_ / zeb::utf8_path("qso città.adi")));
    EXPECT_FALSE(dialogs->busy());
}

TEST_F(SystemDialogs, OpenGivesTheChosenFile) {
    const auto wav = dir_ / L"segnale \u00e8.wav";
    // The file must exist before the dialog opens, since equivalent() below needs both paths to
    // exist. It compares the files themselves, so another spelling of the same path passes.
    std::ofstream(wav) << "RIFF";
    auto dialogs = zeb::make_system_dialogs();
    Replies r;
    ASSERT_EQ(dialogs->open_file({"Registrazione WAV", {"wav"}}, r.reply()), "");
    HWND dialog = wait_for_dialog(*dialogs);
    ASSERT_NE(dialog, nullptr) << "the dialog never appeared";
    type_and_accept(dialog, wav.wstring());
    poll_until(*dialogs, r, 1);
    ASSERT_EQ(r.got.size(), 1u);
    ASSERT_TRUE(r.got[0]);
    EXPECT_TRUE(std::filesystem::equivalent(*r.got[0], wav)) << zeb::path_utf8(*r.got[0]);
}

} // namespace
