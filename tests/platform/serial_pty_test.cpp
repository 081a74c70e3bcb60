// The termios backend on a pseudo-terminal: raw, no hang-up on close, the
// UART keyer's bytes arriving in order. (A pseudo-terminal has no RTS or DTR:
// the line levels are tested on the fake port.)
#include "platform/ports/serial.h"
#include "ptt/ptt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace zeb {
namespace {

struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = ptsname(master);
    }
    ~Pty() {
        if (master >= 0)
            close(master);
    }
    // The terminal settings as another opener of the slave sees them.
    termios settings() const {
        termios t{};
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        return t;
    }
    // Whatever the master gets within the time limit (a hang guard only).
    std::vector<int> read_bytes(std::size_t n) const {
        std::vector<int> got;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (got.size() < n && std::chrono::steady_clock::now() < limit) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            unsigned char buf[64];
            const ssize_t r = read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < r; ++i)
                got.push_back(buf[i]);
        }
        return got;
    }
};

TEST(SerialBackend, OpensRawWithoutHangUpOnClose) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    {
        auto port = open_serial_port("  " + pty.slave + "\n");
        ASSERT_TRUE(port.ok()) << port.error();
        const termios t = pty.settings();
        EXPECT_EQ(t.c_cflag & HUPCL, 0u) << "closing must not drop RTS and DTR";
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << "a code 10 must not grow a carriage return";
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    }
    EXPECT_EQ(pty.settings().c_cflag & HUPCL, 0u) << "still off after close";
}

// A user who may not use the port is told what to do about it. Run in a child
// as an unprivileged user, since root may open anything.
TEST(SerialBackend, PermissionDeniedTellsAboutTheDialoutGroup) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    ASSERT_EQ(chmod(pty.slave.c_str(), 0), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(2);
        auto port = open_serial_port(pty.slave);
        const std::string text = port.ok() ? "opened" : port.error();
        const ssize_t w = write(fds[1], text.data(), text.size());
        _exit(w < 0 ? 3 : 0);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(r));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string denied = std::error_code(EACCES, std::system_category()).message();
    EXPECT_EQ(text.substr(0, denied.size()), denied);
    EXPECT_NE(text.find("dialout"), std::string::npos) << text;
    EXPECT_NE(text.find("porte seriali"), std::string::npos) << text;
}

// The kernel keeps a pseudo-terminal at 8-bit words: the backend must see
// that the driver did not take 5 bits, and say so.
TEST(SerialBackend, FramingThatTheDriverAltersIsRefused) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    auto port = open_serial_port(pty.slave);
    ASSERT_TRUE(port.ok()) << port.error();
    const bool five_bits = port.value()->set_framing(45, StopBits::OneAndHalf, false);
    EXPECT_EQ(five_bits, (pty.settings().c_cflag & CSIZE) == CS5);
    EXPECT_FALSE(port.value()->set_framing(45, StopBits::Two, false)) << "5-bit words have 1.5 stop bits here";
}

// The real backend, but taking the framing as given (see above).
class EightBitPty final : public SerialPort {
public:
    explicit EightBitPty(std::unique_ptr<SerialPort> real) : real_(std::move(real)) {}
    void set_rts(bool on) override { real_->set_rts(on); }
    void set_dtr(bool on) override { real_->set_dtr(on); }
    void set_break(bool on) override { real_->set_break(on); }
    bool write(std::span<const std::uint8_t> bytes) override { return real_->write(bytes); }
    void purge(Purge what) override { real_->purge(what); }
    bool set_framing(unsigned baud, StopBits stop, bool lines_on) override {
        real_->set_framing(baud, stop, lines_on);
        return stop == StopBits::OneAndHalf;
    }
    void set_write_timeout(std::chrono::milliseconds t) override { real_->set_write_timeout(t); }
    std::optional<std::size_t> output_queued() override { return real_->output_queued(); }

private:
    std::unique_ptr<SerialPort> real_;
};

TEST(SerialBackend, UartKeyerBytesArriveInOrder) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    PttEnv env = system_ptt_env();
    env.open_port = [](const std::string& name) -> Result<std::unique_ptr<SerialPort>> {
        auto real = open_serial_port(name);
        if (!real)
            return Error{real.error()};
        return std::unique_ptr<SerialPort>(std::make_unique<EightBitPty>(std::move(real).value()));
    };
    auto opened = Ptt::open(pty.slave, PttLine::Rts, false, env);
    ASSERT_TRUE(opened.ok()) << opened.error();
    Ptt ptt = std::move(opened).value();
    ASSERT_FALSE(ptt.start_fsk(45.45));
    EXPECT_NEAR(ptt.char_time(), 7.5 / 45, 1e-9);
    const std::vector<int> codes{31, 31, 14, 23, 4, 8, 2, 10};
    for (int c : codes)
        ptt.send_code(static_cast<std::uint8_t>(c));
    EXPECT_EQ(pty.read_bytes(codes.size()), codes);
}

} // namespace
} // namespace zeb
