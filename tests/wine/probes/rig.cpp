// Windows side of rig_test.cpp: the radio link of the Windows build, through
// Hamlib's network model (2) to the rigctld at argv[1] (host:port); prints
// the first reading as "{Hz} {mode}", then keys the PTT and releases it,
// printing "ptt on" and "ptt off" as the radio confirms each.
#include "platform/ports/console.h"
#include "radio/radio_link.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

template <class P> bool wait_for(const zeb::RadioLink& link, P pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred(link.state())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    zeb::platform::binary_standard_streams();
    if (argc < 2) {
        std::fprintf(stderr, "usage: probe_rig host:port\n");
        return 2;
    }
    auto driver = zeb::make_hamlib_driver();
    zeb::RadioLink link(*driver, {std::chrono::milliseconds(100), std::chrono::milliseconds(300)});
    link.connect({2, argv[1], 0});
    if (!wait_for(link, [](const zeb::RadioState& s) { return s.readings > 0; })) {
        std::fprintf(stderr, "no reading: %s\n", link.state().message.c_str());
        return 1;
    }
    const zeb::RadioState s = link.state();
    std::printf("%.0f %s\n", *s.freq_hz, s.mode.c_str());
    link.set_ptt(true);
    if (!wait_for(link, [](const zeb::RadioState& st) { return st.ptt; })) return 1;
    std::printf("ptt on\n");
    std::fflush(stdout);
    link.set_ptt(false);
    if (!wait_for(link, [](const zeb::RadioState& st) { return !st.ptt; })) return 1;
    std::printf("ptt off\n");
    return 0;
}
