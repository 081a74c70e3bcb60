#pragma once
// Shared helpers of the receive-path tests: an RttyApp on fakes, RTTY signals
// made with the program's own modulator, and readers of the text view.
#include "app/app_env.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zeb::test {

// Quiet settings for receive tests: timestamps and AFC as asked.
// Every character the receiver delivers, in order (in place of the text view).
struct CollectSink final : CharSink {
    std::u32string got;
    void on_char(char32_t c) override { got.push_back(c); }
};

inline Settings rx_settings(bool timestamps = false, bool afc = false) {
    Settings s;
    s.timestamps = timestamps;
    s.demod.afc = afc;
    return s;
}

inline LaunchOptions screenshot_to(const std::filesystem::path& p) {
    LaunchOptions l;
    l.screenshot = p;
    return l;
}

// The caller points the data folder elsewhere first (TempHome).
inline std::unique_ptr<RttyApp> make_app(FakePlatform& fp, Settings s = rx_settings(),
                                         LaunchOptions launch = {}) {
    return std::make_unique<RttyApp>(fp.platform(), launch, s);
}

// Text as AFSK at `mark` (steady Mark, two LTRS, the text, one idle LTRS).
inline std::vector<float> rtty(const std::string& text, double mark = 2125, double amp = 0.5,
                               double shift = 170) {
    Modulator m;
    m.mark = mark;
    m.shift = shift;
    std::vector<float> out;
    // A fifth of a second of steady Mark first, as a station comes on the air.
    m.diddle = false;
    for (int i = 0; i < 2205; ++i) out.push_back(static_cast<float>(amp * m.next()));
    m.diddle = true;
    m.start();
    m.queue_text(text);
    while (!m.bits.empty() || m.level) out.push_back(static_cast<float>(amp * m.next()));
    // One idle character so that the last stop bit is complete.
    for (int i = 0; i < 1820; ++i) out.push_back(static_cast<float>(amp * m.next()));
    return out;
}

// Low white noise (fixed seed) standing for an empty channel.
inline std::vector<float> quiet(double seconds, double sigma = 0.002, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, static_cast<float>(sigma));
    std::vector<float> out(static_cast<std::size_t>(seconds * SAMPLE_RATE));
    for (auto& x : out) x = g(rng);
    return out;
}

inline std::vector<float> tones(double f1, double f2, double seconds, double amp = 0.3) {
    std::vector<float> out(static_cast<std::size_t>(seconds * SAMPLE_RATE));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        out[i] = static_cast<float>(amp * (std::sin(2 * std::numbers::pi * f1 * t) + std::sin(2 * std::numbers::pi * f2 * t)));
    }
    return out;
}

inline void append(std::vector<float>& a, const std::vector<float>& b) { a.insert(a.end(), b.begin(), b.end()); }

inline void feed(RttyApp& app, const std::vector<float>& s) {
    for (std::size_t i = 0; i < s.size(); i += 2048) {
        app.receive_block(std::span<const float>(s.data() + i, std::min<std::size_t>(2048, s.size() - i)));
    }
}

inline std::string all_text(const RttyApp& app) {
    std::string out;
    for (const auto& l : app.rx_text.lines) out += l.text() + "\n";
    return out;
}

// Texts of the segments of one kind across all lines.
inline std::vector<std::string> segments_of(const RttyApp& app, Kind k) {
    std::vector<std::string> out;
    for (const auto& l : app.rx_text.lines)
        for (const auto& s : l.segments)
            if (s.kind == k) out.push_back(s.text);
    return out;
}

// A scratch data folder (APPDATA, XDG_DATA_HOME and HOME) for the test's lifetime.
using TempHome = ScopedDataDir;

} // namespace zeb::test
