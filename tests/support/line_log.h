#pragma once
// A serial cable's far end for tests: a pseudo-terminal to open as the port,
// and the log that support/ioctl_log.c (loaded with LD_PRELOAD into the
// program under test) keeps of the calls made on it, read back as the
// changes the far end would see. A pseudo-terminal has no modem lines of
// its own: only the log shows RTS, DTR and the break condition.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zeb::test {

// A pseudo-terminal whose master collects what the slave is sent.
class Pty {
  public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = ptsname(master_);
        // Held open, so that the master reads data rather than a hang-up
        // between wine's opens.
        hold_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        reader_ = std::thread([this] { collect(); });
    }
    ~Pty() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (hold_ >= 0) close(hold_);
        if (master_ >= 0) close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return hold_ >= 0; }
    const std::string& slave() const { return slave_; }
    // Whatever has arrived once `n` bytes are in, or after a hang guard.
    std::vector<int> bytes(std::size_t n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count_.load() < n && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        return got_;
    }

  private:
    void collect() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            unsigned char buf[64];
            const ssize_t r = read(master_, buf, sizeof buf);
            for (ssize_t i = 0; i < r; ++i)
                got_.push_back(buf[i]);
            count_ = got_.size();
        }
    }

    int master_ = -1, hold_ = -1;
    std::string slave_;
    std::vector<int> got_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

struct Call {
    double at = 0;
    std::string name;
    unsigned long arg = 0;
    long rc = 0;
};

inline std::vector<Call> read_log(const std::filesystem::path& p) {
    std::vector<Call> calls;
    std::ifstream f(p);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        Call c;
        std::string arg;
        if (in >> c.at >> c.name >> arg >> c.rc) c.arg = std::stoul(arg, nullptr, 0);
        calls.push_back(c);
    }
    return calls;
}

// What the far end of the cable sees: a line changing level, or a byte.
struct Seen {
    char what; // 'R' RTS, 'D' DTR, 'B' break, 'W' byte written
    int value;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.what << s.value;
}

// Calls to changes: a line's first known level is where it starts, later
// calls that leave it where it is are no change.
inline std::vector<Seen> changes(const std::vector<Call>& calls) {
    std::vector<Seen> out;
    std::optional<int> rts, dtr, brk;
    const auto level = [&](char what, std::optional<int>& known, int v) {
        if (known && *known != v) out.push_back({what, v});
        known = v;
    };
    for (const Call& c : calls) {
        const int bits = static_cast<int>(c.arg);
        int r = rts.value_or(0) * TIOCM_RTS | dtr.value_or(0) * TIOCM_DTR;
        if (c.name == "TIOCMGET" || c.name == "TIOCMSET")
            r = bits;
        else if (c.name == "TIOCMBIS")
            r |= bits;
        else if (c.name == "TIOCMBIC")
            r &= ~bits;
        else if (c.name == "TIOCSBRK" || c.name == "TIOCCBRK")
            level('B', brk, c.name == "TIOCSBRK");
        else if (c.name == "WRITE")
            out.push_back({'W', bits});
        else
            continue;
        if (c.name.rfind("TIOCM", 0) == 0) {
            level('R', rts, (r & TIOCM_RTS) != 0);
            level('D', dtr, (r & TIOCM_DTR) != 0);
        }
    }
    return out;
}

} // namespace zeb::test
