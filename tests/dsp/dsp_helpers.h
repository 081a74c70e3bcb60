#pragma once
// Signal makers and text comparison shared by the dsp tests. The tone maker
// is deliberately not the Modulator: it places element boundaries by absolute
// time, so the demodulator tests do not lean on the code under test.
#include "dsp/baudot.h"
#include "dsp/demodulator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

namespace zeb::test {

struct Tone {
    bool mark;
    double bits; // length in bit periods
};

// Phase-continuous two-tone signal at SAMPLE_RATE.
inline std::vector<double> fsk(const std::vector<Tone>& elements, double baud,
                               double mark_hz = 2125, double space_hz = 2295,
                               double amplitude = 0.5) {
    std::vector<double> out;
    double phase = 0;
    double end_bits = 0;
    std::size_t n = 0;
    for (const Tone& e : elements) {
        end_bits += e.bits;
        const double end_sample = end_bits * SAMPLE_RATE / baud;
        const double f = e.mark ? mark_hz : space_hz;
        for (; static_cast<double>(n) < end_sample; ++n) {
            phase += 2 * std::numbers::pi * f / SAMPLE_RATE;
            out.push_back(amplitude * std::sin(phase));
        }
    }
    return out;
}

// One character frame: start bit, five data bits (bit 0 first), stop element.
inline void frame(std::vector<Tone>& v, unsigned code, double stop_bits = 1.5,
                  bool stop_mark = true) {
    v.push_back({false, 1});
    for (int i = 0; i < 5; ++i)
        v.push_back({((code >> i) & 1u) != 0, 1});
    v.push_back({stop_mark, stop_bits});
}

inline std::vector<char32_t> run(Demodulator& d, const std::vector<double>& samples) {
    std::vector<char32_t> out;
    for (double x : samples)
        d.process(x, out);
    return out;
}

inline std::u32string to_u32(const std::vector<char32_t>& v) {
    return {v.begin(), v.end()};
}

// Levenshtein distance: characters lost, added or changed.
inline std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, change});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

inline std::u32string u32(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

} // namespace zeb::test
