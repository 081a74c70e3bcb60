#pragma once
// A private Xvfb server for tests that need a display.
//
//   zeb::test::Xvfb x;                          // starts it, waits for its display number
//   ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
//   ... run the program with DISPLAY=x.display() ...
//
// It picks the first free display number itself and tells it through
// -displayfd; local connections only, one screen of 1600x1000 unless the
// test asks for another size ("2400x1600"). Stopped when
// destroyed, and killed when the test process dies, so a crashed test
// leaves nothing running. Give such tests a label other than "unit".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace zeb::test {

class Xvfb {
public:
    explicit Xvfb(const std::string& size = "1600x1000") {
        const std::string screen = size + "x24";
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // The number comes on one line once the server is ready.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string num;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            num += c;
        }
        close(fds[0]);
        if (!num.empty()) display_ = ":" + num;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace zeb::test
