// Windows side of serial_test.cpp: drives the port named on the command line
// through Ptt as a transmission does, in a fixed sequence the Linux side
// checks on the line: first the UART keyer with PTT on RTS, then the
// software keyer on TxD with PTT on DTR. Prints what each step answered.
#include "platform/ports/serial.h"
#include "platform/ports/console.h"
#include "ptt/ptt.h"
#include "wine/probes/serial_sample.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool drained(const zeb::Ptt& ptt) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!ptt.drained()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

int uart(const std::string& port) {
    auto opened = zeb::Ptt::open(port, zeb::PttLine::Rts, false);
    if (!opened) {
        std::printf("open: %s\n", opened.error().c_str());
        return 1;
    }
    zeb::Ptt ptt = std::move(opened).value();
    if (const auto e = ptt.start_fsk(zeb::test::serial_baud)) {
        std::printf("start_fsk: %s\n", e->text.c_str());
        return 1;
    }
    std::printf("uart char_time %lld us\n", std::llround(ptt.char_time() * 1e6));
    ptt.set(true);
    for (const auto c : zeb::test::serial_uart_codes)
        ptt.send_code(c);
    const bool done = drained(ptt);
    ptt.set(false);
    return done ? 0 : 1;
}

int soft(const std::string& port) {
    auto opened = zeb::Ptt::open(port, zeb::PttLine::Dtr, false);
    if (!opened) {
        std::printf("open: %s\n", opened.error().c_str());
        return 1;
    }
    zeb::Ptt ptt = std::move(opened).value();
    // Keyed before the keyer starts, so that the line log has one order.
    ptt.set(true);
    if (const auto e = ptt.start_soft_fsk(zeb::test::serial_baud, 1.5, zeb::FskLine::TxD, false)) {
        std::printf("start_soft_fsk: %s\n", e->text.c_str());
        return 1;
    }
    ptt.send_code(zeb::test::serial_soft_code);
    const bool done = drained(ptt);
    ptt.set(false);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    zeb::platform::binary_standard_streams();
    const auto args = zeb::platform::utf8_arguments(argc, argv);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: probe_serial PORT\n");
        return 2;
    }
    const int a = uart(args[1]);
    const int b = soft(args[1]);
    std::fflush(stdout);
    return a != 0 ? 10 + a : b != 0 ? 20 + b : 0;
}
