#pragma once
// The noisy recordings of zeb-cer (bench/zeb_cer.cpp): a fixed-seed exchange
// text, its clean AFSK and the same in white Gaussian noise. The golden
// decode test reads the very same files.
#include "dsp/modulator.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zeb::test {

// Words as a contest or rag-chew exchange has them: plain words, numbers,
// call signs, a little punctuation; lines of about 60 characters.
inline std::string cer_text(std::size_t chars, unsigned seed) {
    std::mt19937 gen(seed);
    auto rng = [&gen] { return static_cast<unsigned>(gen()); };
    auto pick = [&](const char* set) { return set[rng() % std::strlen(set)]; };
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* digits = "0123456789";
    std::string text, line;
    while (text.size() + line.size() < chars) {
        std::string w;
        const unsigned kind = rng() % 20;
        if (kind < 14) {
            const unsigned n = 1 + rng() % 7;
            for (unsigned i = 0; i < n; ++i) w += pick(letters);
        } else if (kind < 17) {
            const unsigned n = 1 + rng() % 4;
            for (unsigned i = 0; i < n; ++i) w += pick(digits);
        } else if (kind < 19) {
            w += pick(letters), w += pick(letters), w += pick(digits);
            for (unsigned i = 0, n = 1 + rng() % 3; i < n; ++i) w += pick(letters);
        } else {
            w += pick(letters), w += pick(letters), w += pick(".,?/-");
        }
        if (!line.empty() && line.size() + 1 + w.size() > 60) {
            text += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += w;
    }
    return text + line + "\n";
}

// Clean AFSK samples of `text`: a second of Mark, two LTRS, the text, a second of idle.
inline std::vector<double> cer_modulate(const std::string& text) {
    Modulator m;
    std::vector<double> out;
    m.diddle = false;
    for (unsigned i = 0; i < SAMPLE_RATE; ++i) out.push_back(m.next());
    m.diddle = true;
    m.start();
    m.queue_text(text);
    while (!m.bits.empty() || m.level) out.push_back(m.next());
    for (unsigned i = 0; i < SAMPLE_RATE; ++i) out.push_back(m.next());
    return out;
}

// Tone amplitude 0.05 plus white noise whose power in 2500 Hz (of the
// 5512.5 Hz band) stands `snr_db` below the tone's power amp^2 / 2.
// The noise is libstdc++'s normal_distribution: other libraries draw other values.
inline std::vector<float> cer_noisy(const std::vector<double>& clean, double snr_db, unsigned seed) {
    const double amp = 0.05;
    const double in_band = 2500.0 / (SAMPLE_RATE / 2.0);
    const double sigma = std::sqrt(amp * amp / 2.0 / std::pow(10.0, snr_db / 10.0) / in_band);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(0.0, sigma);
    std::vector<float> s(clean.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amp * clean[i] + g(rng));
    return s;
}

// zeb-cer's recordings: these SNRs, the text of cer_text(4000, 2024), and
// the seed 1000 + the SNR's index.
inline constexpr double CER_SNRS[] = {-10, -8, -6, -4};
inline constexpr unsigned CER_TEXT_SEED = 2024;
inline constexpr unsigned CER_NOISE_SEED = 1000;

} // namespace zeb::test
