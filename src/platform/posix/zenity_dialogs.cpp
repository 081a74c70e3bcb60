/*
 * Builds a zenity command line, runs it as a child process and hands the chosen path to a
 * callback. ZenityDialogs starts one child at a time and must then be polled: each poll collects
 * output from a non-blocking pipe and asks whether the child has exited. The callback runs inside
 * the poll that finds the exit, on the polling thread. A second pipe, used only during start,
 * tells a failed exec from a running program.
 */
#include "platform/posix/zenity_dialogs.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeb {

namespace {

std::string recase(std::string s, int (*to)(int)) {
    for (char& c : s) c = static_cast<char>(to(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::vector<std::string> zenity_args(bool save, const FileFilter& filter, const std::string& proposed) {
    std::vector<std::string> args{"zenity", "--file-selection"};
    if (save) {
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
    }
    if (!filter.extensions.empty()) {
        // zenity's patterns are case-sensitive; "REC.WAV" should be offered too.
        std::string f = "--file-filter=" + filter.name + " |";
        for (const auto& e : filter.extensions) {
            const std::string lower = recase(e, std::tolower), upper = recase(e, std::toupper);
            // The extension as given comes first, then the case variants that differ: "wav" yields
            // *.wav *.WAV, "Wav" yields *.Wav *.wav *.WAV, and "7" yields just *.7.
            f += " *." + e;
            if (lower != e) f += " *." + lower;
            if (upper != e && upper != lower) f += " *." + upper;
        }
        args.push_back(std::move(f));
    }
    // A proposed name is used for saving only; when opening it is ignored.
    if (save && !proposed.empty()) args.push_back("--filename=" + proposed);
    return args;
}

namespace {

// In the child after fork: only async-signal-safe calls.
[[noreturn]] void exec_child(char* const* argv, int out, int report) {
    // The copy made by dup2 lacks O_CLOEXEC, so standard output survives the exec while the
    // original pipe ends close.
    dup2(out, STDOUT_FILENO);
    // The dialog's toolkit warnings must not reach our standard error.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, STDIN_FILENO);
    execvp(argv[0], argv);
    const int e = errno;
    (void)!write(report, &e, sizeof e);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
    // and flush a second time.
    _exit(127);
}

} // namespace

std::string DialogProcess::start(const std::vector<std::string>& args) {
    if (running()) return "Una finestra di dialogo è già aperta";
    if (args.empty()) return "nessun programma";
    text_.clear();
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls (other threads may hold allocator locks).
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers refer to the strings in args, which outlive the fork; execvp needs the null
    // entry at the end.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2], report[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::strerror(errno);
    // Closed by a successful exec; carries exec's errno otherwise.
    if (pipe2(report, O_CLOEXEC) != 0) {
        // errno is saved first because close may change it.
        const int e = errno;
        close(out[0]);
        close(out[1]);
        return std::strerror(e);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        const int e = errno;
        for (int fd : {out[0], out[1], report[0], report[1]}) close(fd);
        return std::strerror(e);
    }
    if (pid == 0) exec_child(argv.data(), out[1], report[1]);
    // The parent must drop its write ends: with report[1] still open here, the read below would
    // never see end of file after a successful exec.
    close(out[1]);
    close(report[1]);
    int exec_errno = 0;
    ssize_t n;
    do {
        n = read(report[0], &exec_errno, sizeof exec_errno); // returns at exec or at its failure
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    // A full int means that exec failed; end of file (n == 0) means that the program is running.
    if (n == static_cast<ssize_t>(sizeof exec_errno)) {
        close(out[0]);
        // The failed child is reaped here, since pid_ is not set yet and no later poll would do
        // it.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (exec_errno == ENOENT) return args[0] + " non è installato";
        return args[0] + ": " + std::strerror(exec_errno);
    }
    // Without O_NONBLOCK, drain would hold up the caller for as long as the dialog stays open and
    // silent.
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    out_ = out[0];
    return {};
}

void DialogProcess::drain() {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n > 0) {
            text_.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // EOF, or nothing more for now
        }
    }
}

std::optional<std::optional<std::string>> DialogProcess::poll(bool wait) {
    if (!running()) return std::nullopt;
    // Emptying the pipe on each poll leaves the child room to write.
    drain();
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt; // still open
    // Takes what the child wrote between the first drain and its exit.
    drain();
    close(out_);
    out_ = -1;
    pid_ = -1;
    // The outer optional says that the dialog is over, the inner one that there is no path. A
    // child killed by a signal, or one that waitpid cannot report on, counts as a cancel.
    if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::optional<std::string>();
    std::string out = std::move(text_);
    // The whole answer is the path: a line feed inside it belongs to the name.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (out.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(out));
}

DialogProcess::~DialogProcess() {
    if (!running()) return;
    // The blocking poll after the signal reaps the child and closes the pipe.
    kill(pid_, SIGTERM);
    (void)poll(true);
}

std::optional<std::string> run_dialog_program(const std::vector<std::string>& args) {
    DialogProcess p;
    if (!p.start(args).empty()) return std::nullopt;
    auto r = p.poll(true);
    return r ? *r : std::nullopt;
}

std::string ZenityDialogs::start(std::vector<std::string> args, DialogReply reply) {
    if (process_.running()) return "Una finestra di dialogo è già aperta";
    std::string error = process_.start(args);
    if (!error.empty()) return "Finestra di dialogo non disponibile: " + error;
    // The reply is kept only once the program runs; after a failed start the returned error is the
    // sole answer and the callback is not called.
    reply_ = std::move(reply);
    return {};
}

std::string ZenityDialogs::open_file(const FileFilter& filter, DialogReply reply) {
    return start(zenity_args(false, filter, {}), std::move(reply));
}

std::string ZenityDialogs::save_file(const FileFilter& filter, const std::string& proposed, DialogReply reply) {
    return start(zenity_args(true, filter, proposed), std::move(reply));
}

void ZenityDialogs::poll() {
    auto answer = process_.poll();
    if (!answer) return;
    // reply_ is emptied before the call, so a reply that starts another dialog can store its own
    // callback without having it wiped afterwards.
    DialogReply reply = std::move(reply_);
    reply_ = nullptr;
    std::optional<std::filesystem::path> path;
    if (*answer) path = std::filesystem::path(**answer);
    if (reply) reply(std::move(path));
}

} // namespace zeb

namespace zeb {

std::unique_ptr<FileDialogs> make_system_dialogs() { return std::make_unique<ZenityDialogs>(); }

} // namespace zeb
