#pragma once
// A private PulseAudio server with one null sink, for tests that need real
// sound-card streams without a sound card.
//
//   #include "support/pulse_server.h"
//
//   zeb::test::PulseServer pulse;              // starts it, waits until it answers
//   ASSERT_TRUE(pulse.ok()) << pulse.error();
//   // PortAudio's default devices now lead to the server: playback into the
//   // null sink, capture from the sink's monitor, so what is played (by
//   // AudioOutput or by paplay) comes back on the capture side.
//   auto in = zeb::AudioInput::open(std::nullopt);
//   pid_t player = pulse.spawn({"paplay", "--device=" + pulse.sink(), wav.string()});
//   ... in.value()->take() every few milliseconds ...
//   pulse.wait(player, 30.0);                  // exit status, or -1 after killing it on timeout
//   // leaving the scope stops the server, deletes its folder and restores the
//   // environment, also when an assertion failed on the way.
//
// Notes:
// - Give such tests a label other than "unit" (e.g. "e2e"): they need the
//   pulseaudio program (scripts/setup installs it) and take real time.
// - One server at a time per process: it sets process-wide environment
//   variables (HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, PULSE_SERVER, ...).
// - Open streams after the server is up and destroy them before it goes.
//   PortAudio reads the device list when it is initialised, so do not keep a
//   PortAudio host or stream alive from one server to the next.
// - The sink runs at 48000 Hz stereo. Through ALSA's pulse plugin PortAudio
//   sees two devices, "default" and "pulse", both leading to this server.
// - kill() ends the server abruptly (SIGKILL) under running streams; the
//   destructor copes with a server that is already gone. The server is also
//   killed when the test process dies (parent-death signal), so a crashed
//   test leaves nothing running.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zeb::test {

class PulseServer {
public:
    PulseServer() { start(); }
    ~PulseServer() {
        stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        restore_env();
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string sink() const { return "zeb_sink"; }
    std::string monitor() const { return "zeb_sink.monitor"; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // The server's own log, for failure messages.
    std::string log() const {
        std::ifstream f(dir_ / "pulse.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    // Starts a program with the server's environment (stdout and stderr
    // thrown away unless `quiet` is false); -1 when it cannot be started.
    static pid_t spawn(const std::vector<std::string>& argv, bool quiet = true) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, 0);
                if (quiet) {
                    dup2(null_fd, 1);
                    dup2(null_fd, 2);
                }
                if (null_fd > 2) close(null_fd);
            }
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for a spawned program: its exit status (128 + signal when it was
    // killed), or -1 when it had to be killed after `timeout_s` seconds.
    static int wait(pid_t pid, double timeout_s) {
        if (pid <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (r < 0) return -1;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Runs a program to its end (e.g. {"pactl", "list", "short", "sinks"}).
    static int run(const std::vector<std::string>& argv, double timeout_s = 10.0) {
        return wait(spawn(argv), timeout_s);
    }

    // Ends the server at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Ends the server politely (SIGTERM), forcing it after a few seconds.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (wait(pid_, 5.0) < 0) { /* killed by wait */ }
        pid_ = -1;
    }

private:
    void start() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        // The socket path must fit in sockaddr_un.
        if (ec || base.string().size() > 60) base = "/tmp";
        std::string templ = (base / "zeb-pulse-XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            error_ = "cannot create a temporary folder";
            return;
        }
        dir_ = templ;
        const auto home = dir_ / "home";
        const auto run_dir = dir_ / "run";
        std::filesystem::create_directories(home / ".config", ec);
        std::filesystem::create_directories(run_dir, ec);

        // ALSA's pulse plugin as the default device, hence PortAudio's default.
        write(home / ".asoundrc", "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
        // A client must never start a server of its own, above all after kill().
        write(dir_ / "client.conf", "autospawn = no\n");
        write(dir_ / "server.pa",
              "load-module module-null-sink sink_name=zeb_sink rate=48000 channels=2\n"
              "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                  (run_dir / "native").string() +
                  "\n"
                  "set-default-sink zeb_sink\n"
                  "set-default-source zeb_sink.monitor\n");

        set_env("HOME", home.string());
        set_env("XDG_CONFIG_HOME", (home / ".config").string());
        set_env("XDG_RUNTIME_DIR", run_dir.string());
        set_env("PULSE_RUNTIME_PATH", run_dir.string());
        set_env("PULSE_STATE_PATH", (dir_ / "state").string());
        set_env("PULSE_SERVER", "unix:" + (run_dir / "native").string());
        set_env("PULSE_CLIENTCONFIG", (dir_ / "client.conf").string());
        set_env("ALSA_CONFIG_PATH", std::nullopt);
        set_env("PULSE_SINK", std::nullopt);
        set_env("PULSE_SOURCE", std::nullopt);

        // Running as root (CI) only earns a warning; no session bus, no
        // realtime scheduling, nothing daemonised.
        pid_ = spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                      "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-level=warn",
                      "--log-target=file:" + (dir_ / "pulse.log").string(), "-F",
                      (dir_ / "server.pa").string()});
        if (pid_ <= 0) {
            error_ = "cannot start pulseaudio";
            pid_ = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                error_ = "pulseaudio ended at start (is it installed?): " + log();
                return;
            }
            if (run({"pactl", "info"}, 5.0) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "pulseaudio did not answer: " + log();
        stop();
    }

    static void write(const std::filesystem::path& p, const std::string& text) {
        std::ofstream f(p);
        f << text;
    }

    void set_env(const char* name, const std::optional<std::string>& value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    void restore_env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        saved_.clear();
    }

    std::filesystem::path dir_;
    std::string error_;
    pid_t pid_ = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace zeb::test
