#pragma once
// The two-path Watterson channel of ITU-R F.1487 for the receive tests and
// benchmarks: two independent paths of equal mean power, each a complex
// Gaussian tap gain with a Gaussian Doppler spectrum (spread = twice its
// standard deviation), the second delayed. Fixed seeds; the noise is added
// afterwards against the mean received power (cer_noisy).
#include "dsp/baudot.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace zeb::test {

struct Watterson {
    double spread_hz = 0.5; // Doppler spread, 2 sigma
    double delay_ms = 1.0;  // of the second path
    unsigned seed = 1;
};

inline constexpr Watterson WATTERSON_MODERATE{0.5, 1.0, 1};
inline constexpr Watterson WATTERSON_DISTURBED{1.0, 2.0, 1};

// One path's tap gain at SAMPLE_RATE, `n` samples, mean power 1/2: complex
// white noise at 100 Hz through a Gaussian filter, linearly interpolated.
inline std::vector<std::complex<double>> watterson_gain(std::size_t n, double spread_hz, std::uint64_t seed) {
    constexpr double RATE = 100.0;
    const double sigma_f = spread_hz / 2.0;
    const double sigma_t = 1.0 / (2.0 * std::numbers::pi * sigma_f) * RATE; // in samples at RATE
    const auto half = static_cast<std::ptrdiff_t>(std::ceil(4.0 * sigma_t));
    std::vector<double> h;
    double energy = 0;
    for (std::ptrdiff_t k = -half; k <= half; ++k) {
        const double x = static_cast<double>(k) / sigma_t;
        h.push_back(std::exp(-0.5 * x * x));
        energy += h.back() * h.back();
    }
    for (double& v : h) v /= std::sqrt(energy); // unit power gain for white input
    const std::size_t slow = static_cast<std::size_t>(static_cast<double>(n) / SAMPLE_RATE * RATE) + 2;
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(0.0, 0.5); // complex power 1/2
    std::vector<std::complex<double>> w(slow + h.size());
    for (auto& v : w) v = {g(rng), g(rng)};
    std::vector<std::complex<double>> coarse(slow);
    for (std::size_t i = 0; i < slow; ++i) {
        std::complex<double> acc;
        for (std::size_t k = 0; k < h.size(); ++k) acc += h[k] * w[i + k];
        coarse[i] = acc;
    }
    std::vector<std::complex<double>> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE * RATE;
        const auto j = static_cast<std::size_t>(t);
        const double f = t - static_cast<double>(j);
        out[i] = coarse[j] * (1 - f) + coarse[std::min(j + 1, slow - 1)] * f;
    }
    return out;
}

// The real received signal for a complex (analytic) transmitted one.
inline std::vector<double> watterson(const std::vector<std::complex<double>>& tx, const Watterson& ch) {
    const auto g1 = watterson_gain(tx.size(), ch.spread_hz, 2 * std::uint64_t{ch.seed} + 1);
    const auto g2 = watterson_gain(tx.size(), ch.spread_hz, 2 * std::uint64_t{ch.seed} + 2);
    const auto d = static_cast<std::size_t>(std::lround(ch.delay_ms * 1e-3 * SAMPLE_RATE));
    std::vector<double> out(tx.size());
    for (std::size_t i = 0; i < tx.size(); ++i) {
        std::complex<double> y = g1[i] * tx[i];
        if (i >= d) y += g2[i] * tx[i - d];
        out[i] = y.real(); // mean power 1/2, as a unit tone's
    }
    return out;
}

// Phase-continuous AFSK of `codes` (Baudot, LSB first) as a complex tone at
// 45.45 baud, 1.5 stop bits, with `lead` seconds of Mark before and after.
inline std::vector<std::complex<double>> afsk_analytic(const std::vector<std::uint8_t>& codes, double lead = 1.0,
                                                       double mark = 2125, double space = 2295) {
    struct El {
        bool mark;
        double bits;
    };
    std::vector<El> els = {{true, lead * 45.45}};
    for (std::uint8_t c : codes) {
        els.push_back({false, 1});
        for (int b = 0; b < 5; ++b) els.push_back({((c >> b) & 1) != 0, 1});
        els.push_back({true, 1.5});
    }
    els.push_back({true, lead * 45.45});
    std::vector<std::complex<double>> out;
    double phase = 0, end = 0;
    std::size_t n = 0;
    for (const El& e : els) {
        end += e.bits * SAMPLE_RATE / 45.45;
        for (; static_cast<double>(n) < end; ++n) {
            phase += 2 * std::numbers::pi * (e.mark ? mark : space) / SAMPLE_RATE;
            if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;
            out.push_back(std::polar(1.0, phase));
        }
    }
    return out;
}

} // namespace zeb::test
