// Serial ports on termios.
#include "framing.h"
#include "platform/ports/serial.h"

#include <cerrno>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>

namespace zeb {
namespace {

std::string system_text(int err) { return std::error_code(err, std::system_category()).message(); }

class PosixSerialPort final : public SerialPort {
public:
    explicit PosixSerialPort(int fd) : fd_(fd) {}
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;
    ~PosixSerialPort() override {
        // Whatever is still queued would hold close() until it has gone out.
        tcflush(fd_, TCOFLUSH);
        ::close(fd_);
    }

    void set_rts(bool on) override { modem_line(TIOCM_RTS, on); }
    void set_dtr(bool on) override { modem_line(TIOCM_DTR, on); }
    void set_break(bool on) override { ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }

    bool write(std::span<const std::uint8_t> bytes) override;

    void purge(Purge what) override { tcflush(fd_, what == Purge::All ? TCIOFLUSH : TCOFLUSH); }

    bool set_framing(unsigned baud, StopBits stop, bool lines_on) override {
        // With 5-bit words the longer stop element of termios is 1.5 bits:
        // two whole stop bits cannot be had here.
        const bool ok = stop == StopBits::OneAndHalf && posix::apply_framing(fd_, baud, true);
        set_rts(lines_on);
        set_dtr(lines_on);
        return ok;
    }

    void set_write_timeout(std::chrono::milliseconds timeout) override { write_timeout_ = timeout; }

    std::optional<std::size_t> output_queued() override {
        int n = 0;
        if (ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0)
            return std::nullopt;
        return static_cast<std::size_t>(n);
    }

private:
    // One line at a time, with no read-modify-write: the PTT (GUI thread) and
    // the FSK line (keyer thread) never undo each other's change.
    void modem_line(int bit, bool on) { ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit); }

    int fd_;
    std::chrono::milliseconds write_timeout_{20000};
};

bool PosixSerialPort::write(std::span<const std::uint8_t> bytes) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + write_timeout_;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

std::string open_error(int err) {
    std::string text = system_text(err);
    if (err == EACCES || err == EPERM)
        text += " (l'utente non ha il permesso di usare le porte seriali: su Debian aggiungilo al "
                "gruppo dialout, con «sudo adduser $USER dialout», e rientra nella sessione)";
    return text;
}

// Raw bytes, no modem control waits, no hang-up on close, reads return at once.
bool make_raw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    t.c_iflag = IGNBRK | IGNPAR;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS | PARENB);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

Result<std::unique_ptr<SerialPort>> open_serial_port(const std::string& name) {
    std::string path = trimmed_port_name(name);
    if (path.find('/') == std::string::npos)
        path = "/dev/" + path;
    // Non-blocking so that the open does not wait for a carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Error{open_error(errno)};
    int err = 0;
    if (!isatty(fd))
        err = ENOTTY;
    else if (!make_raw(fd))
        err = errno;
    if (err != 0) {
        ::close(fd);
        return Error{system_text(err)};
    }
    return std::unique_ptr<SerialPort>(std::make_unique<PosixSerialPort>(fd));
}

} // namespace zeb
