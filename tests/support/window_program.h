#pragma once
// The window program run from a test under a private Xvfb: waiting on a
// condition, the program with its environment, xdotool, and the frames it
// has drawn (counted by frame_count_preload.c, preloaded with the
// environment of frame_count_env).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zeb::test {

// Waits until `done` holds, at most `limit`; whether it came.
inline bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// The program with this process's environment, `env` replacing or adding
// variables; ended when the object goes.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (!env.count(kv.substr(0, kv.find('=')))) vars_.push_back(kv);
        }
        for (const auto& [k, v] : env) vars_.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& v : vars_) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = args;
        std::vector<char*> argv;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!wait_for([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The caller waited for its end itself: nothing left to stop.
    void reaped() { pid_ = -1; }

private:
    std::vector<std::string> vars_;
    pid_t pid_ = -1;
};

inline std::string xdotool(const std::string& display, const std::string& args) {
    std::string out;
    FILE* p = ::popen(("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The frames the program has drawn, as the preloaded counter keeps them.
struct Frames {
    std::filesystem::path file;

    // What the program's environment needs for the counter (`library` is the
    // preloaded one's path).
    std::map<std::string, std::string> env(const std::string& library) const {
        return {{"LD_PRELOAD", library}, {"ZEB_FRAME_COUNT", file.string()}};
    }
    std::uint64_t count() const {
        std::uint64_t n = 0;
        std::ifstream f(file, std::ios::binary);
        f.read(reinterpret_cast<char*>(&n), sizeof n);
        return f ? n : 0;
    }
    // Until `n` more frames than now are drawn (the program draws a few after
    // every input, and the clock's second anyway).
    bool wait(std::uint64_t n) const {
        const std::uint64_t from = count();
        return wait_for([&] { return count() >= from + n; }, std::chrono::seconds(60));
    }
    // After an action, the frames that saw it whole: the one under way may
    // have read its input before, the next reads the action, the one after
    // sees a button released again. A loaded machine only takes longer.
    bool settle() const { return wait(3); }
};

} // namespace zeb::test
