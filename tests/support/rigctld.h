#pragma once
// Hamlib's dummy radio behind a real rigctld on a free localhost port, and
// rigctl to read and change it from outside, as another program would.
//
//   zeb::test::Rigctld rig;                 // starts it, waits until it answers
//   ASSERT_TRUE(rig.ok()) << rig.error();
//   rig.ctl({"M", "USB", "2400"});          // the dummy starts in FM
//   rig.address()                           // "127.0.0.1:PORT" for model 2
//   rig.kill(); rig.start();                // gone and back on the same port
//
// Both are killed when the test process dies (parent-death signal).
#include "platform/ports/socket.h"
#include "support/pulse_server.h" // PulseServer::spawn

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace zeb::test {

class Rigctld {
public:
    Rigctld() {
        port_ = free_port();
        start();
    }
    ~Rigctld() { kill(); }
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    void start() {
        error_.clear();
        const std::string port = std::to_string(port_);
        pid_ = PulseServer::spawn({"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port});
        if (pid_ <= 0) {
            error_ = "rigctld could not be started";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (net_->tcp_connect(port_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        error_ = "rigctld did not answer on port " + port;
    }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // rigctl's answer lines to a command list (e.g. {"t"} → {"1"}).
    std::vector<std::string> ctl(const std::vector<std::string>& args) const {
        std::string cmd = "rigctl -m 2 -r " + address();
        for (const auto& a : args) cmd += " '" + a + "'";
        std::vector<std::string> lines;
        FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
        if (!p) return lines;
        std::array<char, 256> buf{};
        while (fgets(buf.data(), static_cast<int>(buf.size()), p)) {
            std::string line = buf.data();
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            lines.push_back(line);
        }
        pclose(p);
        return lines;
    }
    std::string ctl1(const std::vector<std::string>& args) const {
        const auto lines = ctl(args);
        return lines.empty() ? std::string() : lines.front();
    }

private:
    std::uint16_t free_port() {
        auto l = net_->tcp_listener(0);
        return l ? l.value()->port() : 0;
    }
    std::unique_ptr<Sockets> net_ = make_system_sockets();
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

} // namespace zeb::test
