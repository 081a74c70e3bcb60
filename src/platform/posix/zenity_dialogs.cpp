#include "platform/posix/zenity_dialogs.h"

#include <cctype>
#include <cerrno>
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
            f += " *." + e;
            if (lower != e) f += " *." + lower;
            if (upper != e && upper != lower) f += " *." + upper;
        }
        args.push_back(std::move(f));
    }
    if (save && !proposed.empty()) args.push_back("--filename=" + proposed);
    return args;
}

std::optional<std::string> run_dialog_program(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls (other threads may hold allocator locks).
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        // The dialog's toolkit warnings must not reach our standard error.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        const int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) dup2(null_in, STDIN_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // The whole answer is the path: a line feed inside it belongs to the name.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::filesystem::path> ZenityDialogs::open_file(const FileFilter& filter) {
    auto r = run_dialog_program(zenity_args(false, filter, {}));
    if (!r) return std::nullopt;
    return std::filesystem::path(*r);
}

std::optional<std::filesystem::path> ZenityDialogs::save_file(const FileFilter& filter,
                                                              const std::string& proposed) {
    auto r = run_dialog_program(zenity_args(true, filter, proposed));
    if (!r) return std::nullopt;
    return std::filesystem::path(*r);
}

} // namespace zeb

namespace zeb {

std::unique_ptr<FileDialogs> make_system_dialogs() { return std::make_unique<ZenityDialogs>(); }

} // namespace zeb
