// The time from a frequency change at the radio to the program's dial:
// Hamlib's dummy behind a real rigctld, changed 100 times through a second
// Hamlib connection; RttyApp runs frames of 1/60 s with the link's own
// timing (a reading about once a second) and notes when `dial_khz` follows;
// each change waits 0-60 frames (fixed seed) after the last one was seen.
// Prints the median and the 99th percentile. Run by hand (README).
#include "app/model/rtty_app.h"
#include "radio/radio_link.h"
#include "support/data_env.h"
#include "support/fakes.h"
#include "support/rigctld.h"
#include "support/temp_data.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace zeb;
using Steady = std::chrono::steady_clock;

int main() {
    test::Rigctld rig;
    if (!rig.ok()) {
        std::fprintf(stderr, "%s\n", rig.error().c_str());
        return 1;
    }
    test::ScopedDataDir dir;
    test::FakePlatform fake;
    const std::unique_ptr<RigDriver> driver = make_hamlib_driver();
    Platform p = fake.platform();
    p.rigs = driver.get();
    Settings s;
    s.rig_model = 2;
    s.rig_port = rig.address();
    RttyApp app(p, LaunchOptions{}, s);
    auto changer = driver->open({2, rig.address(), 0});
    if (!changer) {
        std::fprintf(stderr, "%s\n", changer.error().c_str());
        return 1;
    }
    const auto frame = [&] {
        fake.clock.advance(1.0 / 60.0);
        app.frame_io();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    };
    while (!app.radio.connected()) frame();
    std::vector<double> ms;
    // Changes come at any moment of the link's reading cycle, as an operator's do.
    std::mt19937 rng(20240501);
    std::uniform_int_distribution<int> idle_frames(0, 60);
    for (int i = 0; i < 100; ++i) {
        for (int n = idle_frames(rng); n > 0; --n) frame();
        const double khz = 14000.0 + 1.0 + i;
        if (!changer.value()->set_frequency(khz * 1000.0).empty()) return 1;
        const auto changed = Steady::now();
        while (app.settings.dial_khz != khz) frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - changed).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("frequency change to dial_khz over %zu changes: median %.0f ms, p99 %.0f ms, max %.0f ms\n", ms.size(),
                ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
    return 0;
}
