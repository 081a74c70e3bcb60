#pragma once
// Made-up bands for the band decoder's tests and benchmarks: stations sent
// by the program's own modulator at their Marks, start times and SNRs, over
// one white Gaussian noise.
#include "dsp/modulator.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace zeb::test {

struct Station {
    double mark = 1000;  // lower tone, Hz
    double start_s = 0;  // first sample of its signal (a second of Mark before the text)
    double snr_db = 10;  // tone power over the noise in 2500 Hz
    std::string text;
    double shift = 170;
};

// A station's clean samples at unit amplitude: a second of Mark, two LTRS,
// the text, half a second of Mark; then it is off the air.
inline std::vector<double> station_samples(const Station& s) {
    Modulator m;
    m.mark = s.mark;
    m.shift = s.shift;
    m.diddle = false;
    std::vector<double> out;
    for (unsigned i = 0; i < SAMPLE_RATE; ++i) out.push_back(m.next());
    m.diddle = true;
    m.start();
    m.queue_text(s.text);
    while (!m.bits.empty() || m.level) out.push_back(m.next());
    m.diddle = false;
    for (unsigned i = 0; i < SAMPLE_RATE / 2; ++i) out.push_back(m.next());
    return out;
}

// Seconds from a station's first sample to the start bit of its text.
inline double station_text_offset_s() {
    return 1.0;
}

// Noise of standard deviation sigma has this power in 2500 Hz.
inline double noise_sigma() {
    const double amp = 0.05; // a 0 dB station's amplitude
    return std::sqrt(amp * amp / 2.0 / (2500.0 / (SAMPLE_RATE / 2.0)));
}

inline double station_amplitude(double snr_db) {
    return 0.05 * std::pow(10.0, snr_db / 20.0);
}

// `seconds` of the band: the stations that fall in it plus noise (seed 0:
// no noise). Only the stations in `which` (all when empty) are on the air;
// the noise is the same whichever are.
inline std::vector<float> band_samples(const std::vector<Station>& stations, double seconds, unsigned seed,
                                       const std::vector<std::size_t>& which = {}) {
    const auto n = static_cast<std::size_t>(seconds * SAMPLE_RATE);
    std::vector<double> mix(n, 0.0);
    for (std::size_t k = 0; k < stations.size(); ++k) {
        bool on = which.empty();
        for (std::size_t w : which) on = on || w == k;
        if (!on) continue;
        const std::vector<double> s = station_samples(stations[k]);
        const auto first = static_cast<std::size_t>(stations[k].start_s * SAMPLE_RATE);
        const double a = station_amplitude(stations[k].snr_db);
        for (std::size_t i = 0; i < s.size() && first + i < n; ++i) mix[first + i] += a * s[i];
    }
    std::vector<float> out(n);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(0.0, noise_sigma());
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(mix[i] + (seed ? g(rng) : 0.0));
    return out;
}

} // namespace zeb::test
