#pragma once
// Runs a program of the Windows build under wine, from a Linux test.
//
//   zeb::test::Wine wine;                      // the prefix of make test-windows
//   ASSERT_TRUE(wine.ok()) << wine.error();
//   auto r = wine.run({wine.exe("src/zeb-tty-cli.exe"), "decode", "in.wav"}, dir);
//   EXPECT_EQ(r.status, 0) << r.err;
//
// Where things are (environment first, then the defaults of make test-windows):
// - ZEB_WIN64_BUILD: the Windows build folder (build-win64 of this tree);
// - ZEB_WINEPREFIX, else WINEPREFIX: the wine prefix (~/.cache/zeb-tty/wine),
//   made beforehand by scripts/win64-ready --boot;
// - ZEB_WINE: the wine program (wine64 on the PATH or Debian's /usr/lib/wine/wine64).
// Wine's own chatter is silenced (WINEDEBUG=-all). Programs run in a folder
// of the test's choice, with the test's environment plus the given variables;
// a program still running at the timeout is killed with its process group.
// Give such tests the label "wine".
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zeb::test {

struct WineRan {
    int status = -1; // exit status; -1 when killed at the timeout or not started
    std::string out, err;
};

// A Linux path as the Windows programs under wine name it: its drive Z: is
// the Linux root.
inline std::string windows_path(const std::filesystem::path& p) {
    std::string s = "Z:" + std::filesystem::absolute(p).string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

class Wine {
public:
    Wine() {
        const char* home = std::getenv("HOME");
        prefix_ = from_env("ZEB_WINEPREFIX", from_env("WINEPREFIX", std::string(home ? home : "/tmp") + "/.cache/zeb-tty/wine"));
        check();
    }
    // Another prefix than the shared one (tests/wine/fresh_prefix.h makes them).
    explicit Wine(std::filesystem::path prefix) : prefix_(std::move(prefix)) { check(); }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& prefix() const { return prefix_; }
    const std::filesystem::path& build() const { return build_; }
    const std::string& program() const { return wine_; }
    // The wine program the tests use: ZEB_WINE, else wine64 or wine found.
    static std::string default_program() { return from_env("ZEB_WINE", find_wine()); }
    // The wine server beside a wine program, else Debian's.
    static std::string server_of(const std::string& wine_program) {
        const auto beside = std::filesystem::path(wine_program).parent_path() / "wineserver";
        if (access(beside.c_str(), X_OK) == 0) return beside.string();
        return "/usr/lib/wine/wineserver";
    }

    // A program of the Windows build, by its path in the build folder.
    std::filesystem::path exe(const std::string& relative) const { return build_ / relative; }

    // The Windows user's folders inside the prefix (wine names the user after
    // the Linux one).
    std::filesystem::path user_dir() const { return prefix_ / "drive_c" / "users" / user_name(); }
    std::filesystem::path appdata() const { return user_dir() / "AppData" / "Roaming"; }

    // argv[0] is the Windows program (a Linux path: wine takes those).
    WineRan run(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                const std::vector<std::pair<std::string, std::string>>& env = {}, double timeout_s = 120.0,
                const std::string& input = {}) const {
        std::vector<std::string> args{wine_};
        args.insert(args.end(), argv.begin(), argv.end());
        std::vector<std::pair<std::string, std::string>> all{{"WINEPREFIX", prefix_.string()},
                                                            {"WINEDEBUG", "-all"}};
        all.insert(all.end(), env.begin(), env.end());
        return run_native(args, dir, all, timeout_s, input);
    }

    // Any program, with the same capture and timeout (wineserver, reg, ...).
    static WineRan run_native(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                              const std::vector<std::pair<std::string, std::string>>& env, double timeout_s,
                              const std::string& input = {}) {
        const auto in = dir / ".wine-stdin", out = dir / ".wine-stdout", err = dir / ".wine-stderr";
        { std::ofstream(in, std::ios::binary) << input; }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            setpgid(0, 0);
            if (chdir(dir.c_str()) != 0) _exit(127);
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            redirect(in, O_RDONLY, 0);
            redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
            redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
            execvp(args[0], args.data());
            _exit(127);
        }
        WineRan r;
        if (pid < 0) return r;
        r.status = wait_for(pid, timeout_s);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

private:
    void check() {
        build_ = from_env("ZEB_WIN64_BUILD", ZEB_DEFAULT_WIN64_BUILD);
        wine_ = default_program();
        if (wine_.empty())
            error_ = "wine not found (scripts/setup --windows installs it)";
        else if (!std::filesystem::exists(prefix_ / "system.reg"))
            error_ = "no wine prefix at " + prefix_.string() + " (scripts/win64-ready --boot makes it)";
        else if (!std::filesystem::is_directory(build_))
            error_ = "no Windows build at " + build_.string() + " (make windows)";
    }

    static std::string from_env(const char* name, const std::string& fallback) {
        const char* v = std::getenv(name);
        return v && *v ? std::string(v) : fallback;
    }

    static std::string find_wine() {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/lib/wine"}) {
            for (const char* name : {"wine64", "wine"}) {
                const auto p = std::filesystem::path(dir) / name;
                if (access(p.c_str(), X_OK) == 0) return p.string();
            }
        }
        return {};
    }

    static std::string user_name() {
        const char* u = std::getenv("USER");
        if (u && *u) return u;
        return geteuid() == 0 ? "root" : "user";
    }

    static void redirect(const std::filesystem::path& p, int flags, int target) {
        const int fd = open(p.c_str(), flags, 0644);
        if (fd >= 0) {
            dup2(fd, target);
            if (fd != target) close(fd);
        }
    }

    static int wait_for(pid_t pid, double timeout_s) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (r < 0) return -1;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::filesystem::path build_, prefix_;
    std::string wine_;
    std::string error_;
};

} // namespace zeb::test
