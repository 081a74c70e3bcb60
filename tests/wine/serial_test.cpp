// The Windows build's serial keying under wine, with COM1 on a pseudo-terminal
// (HKLM\Software\Wine\Ports): the UART keyer's bytes arrive in order and raw,
// and the line changes a pseudo-terminal cannot show (RTS, DTR, the break
// condition) are read from the shim's log of the calls wine made
// (support/ioctl_log.c). What the probe does is in probes/serial.cpp.
#include "support/line_log.h"
#include "support/temp_data.h"
#include "wine/probes/serial_sample.h"
#include "wine/wine_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace zeb::test {
namespace {

// COM1 of the prefix on the pseudo-terminal for the guard's life. Wine reads
// the key when it starts: its server is stopped around each change, and the
// prefix is left as it was found.
class Com1On {
  public:
    Com1On(const Wine& wine, const std::filesystem::path& dir, const std::string& device)
        : wine_(wine), dir_(dir) {
        const auto r = wine_.run({"reg", "add", key, "/v", "COM1", "/d", device, "/f"}, dir_);
        error_ = r.status == 0 ? "" : "reg add: " + r.out + r.err;
        restart();
    }
    ~Com1On() {
        wine_.run({"reg", "delete", key, "/v", "COM1", "/f"}, dir_);
        restart();
    }
    Com1On(const Com1On&) = delete;
    Com1On& operator=(const Com1On&) = delete;

    const std::string& error() const { return error_; }

    // Also run after the probe: the server and services started with the
    // shim loaded do not linger.
    void restart() const {
        const std::vector<std::pair<std::string, std::string>> env{
            {"WINEPREFIX", wine_.prefix().string()}};
        Wine::run_native({server(), "-k"}, dir_, env, 30);
        Wine::run_native({server(), "-w"}, dir_, env, 30);
    }

  private:
    static constexpr const char* key = "HKLM\\Software\\Wine\\Ports";

    std::string server() const {
        const auto beside = std::filesystem::path(wine_.program()).parent_path() / "wineserver";
        return std::filesystem::exists(beside) ? beside.string() : "wineserver";
    }

    const Wine& wine_;
    std::filesystem::path dir_;
    std::string error_;
};

// The probe's fixed sequence as the line shows it.
std::vector<Seen> expected() {
    std::vector<Seen> e{{'D', 0}, {'R', 0}, {'R', 1}};
    for (const auto c : serial_uart_codes)
        e.push_back({'W', c});
    e.push_back({'R', 0});
    e.push_back({'D', 1});
    // Start bit, five data bits (space = break), stop bit, from mark.
    int brk = 0;
    std::vector<int> elements{1};
    for (int i = 0; i < 5; ++i)
        elements.push_back(((serial_soft_code >> i) & 1) ? 0 : 1);
    elements.push_back(0);
    for (const int b : elements) {
        if (b != brk) e.push_back({'B', b});
        brk = b;
    }
    e.push_back({'D', 0});
    return e;
}

// Timing under wine is only reported: edges against the 22 ms schedule.
void report_timing(const std::vector<Call>& calls) {
    std::vector<double> edges, bytes;
    for (const Call& c : calls) {
        if (c.name == "TIOCSBRK" || c.name == "TIOCCBRK") edges.push_back(c.at);
        if (c.name == "WRITE") bytes.push_back(c.at);
    }
    // The keyer's first call is its mark at start; the next seven the character.
    if (edges.size() >= 8) {
        double worst = 0;
        for (std::size_t i = 1; i < 8; ++i)
            worst = std::max(
                worst, std::abs(edges[i] - edges[1] - static_cast<double>(i - 1) / serial_baud));
        std::cout << "[ timing ] software keyer under wine: worst edge " << worst * 1e3
                  << " ms off schedule\n";
    }
    if (bytes.size() >= 2) {
        double shortest = 1e9, longest = 0;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            shortest = std::min(shortest, bytes[i] - bytes[i - 1]);
            longest = std::max(longest, bytes[i] - bytes[i - 1]);
        }
        std::cout << "[ timing ] UART keyer under wine: bytes " << shortest * 1e3 << " to "
                  << longest * 1e3 << " ms apart (one character: " << 7.5e3 / 45 << " ms)\n";
    }
}

TEST(WineComPort, KeyingOnCom1ReachesTheLineInOrder) {
    Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir tmp;
    const auto log = tmp.path / "calls.log";
    WineRan ran;
    {
        Com1On com1(wine, tmp.path, pty.slave());
        ASSERT_TRUE(com1.error().empty()) << com1.error();
        ran = wine.run({wine.exe("tests/wine/probe_serial.exe").string(), "COM1"}, tmp.path,
                       {{"LD_PRELOAD", ZEB_IOCTL_SHIM},
                        {"ZEB_IOCTL_LOG", log.string()},
                        {"ZEB_IOCTL_TTY", pty.slave()}});
        com1.restart();
    }
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    // 45.45 baud is 45 at the UART, with 1.5 stop bits: Windows refuses two
    // with 5-bit words, and the backend does so itself since wine would not.
    EXPECT_EQ(ran.out, "uart char_time 166667 us\n");

    const std::vector<int> want(serial_uart_codes.begin(), serial_uart_codes.end());
    EXPECT_EQ(pty.bytes(want.size()), want) << "in order, and a line feed or return left alone";

    const auto calls = read_log(log);
    ASSERT_FALSE(calls.empty()) << "the shim logged nothing: is it loaded into wine?";
    EXPECT_EQ(changes(calls), expected());
    for (const Call& c : calls)
        EXPECT_GE(c.rc, 0) << c.name << " refused";

    // What a 16550 UART would have been set to before the first byte: wine's
    // custom rate (the base over a divisor, with B38400 as its alias), 5 data
    // bits and the longer stop element.
    bool rate = false, framing = false;
    for (const Call& c : calls) {
        if (c.name == "WRITE") break;
        if (c.name == "TIOCSSERIAL") rate = c.arg == 45;
        if (c.name == "TCSETS")
            framing = (c.arg & CBAUD) == B38400 && (c.arg & CSIZE) == CS5 && (c.arg & CSTOPB) != 0;
        if (framing) break;
    }
    EXPECT_TRUE(rate) << "the UART's rate is 45 baud";
    EXPECT_TRUE(framing) << "5 data bits, 1.5 stop bits, at the custom rate";
    report_timing(calls);
}

} // namespace
} // namespace zeb::test
