#include "band/pair_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zeb {

namespace {

constexpr double SIDEBAND_REACH = 0.8; // shifts
constexpr float SIDEBAND_RATIO = 20.0f;

double level(const Spectrum& sp, double f) {
    const double h = f / BIN_HZ;
    const double kf = std::floor(h);
    if (kf < 0 || kf + 1 >= static_cast<double>(BINS)) return 0;
    const auto k = static_cast<std::size_t>(kf);
    const double t = h - kf;
    return (1 - t) * sp.power[k] + t * sp.power[k + 1];
}

// Runs of peaks a shift apart: keep the ends' parity.
std::vector<PairPeak> drop_cross_pairs(const std::vector<PairPeak>& peaks, double shift) {
    std::vector<PairPeak> out;
    std::size_t i = 0;
    while (i < peaks.size()) {
        std::size_t j = i + 1;
        while (j < peaks.size() && linked(peaks[j - 1].mark, peaks[j].mark, shift)) ++j;
        std::vector<double> weight;
        for (std::size_t k = i; k < j; ++k) weight.push_back(peaks[k].score);
        const std::vector<bool> keep = keep_in_run(weight);
        for (std::size_t k = i; k < j; ++k)
            if (keep[k - i]) out.push_back(peaks[k]);
        i = j;
    }
    return out;
}

// A strong station's keying sidebands pair up as weak peaks beside it.
std::vector<PairPeak> drop_sidebands(const std::vector<PairPeak>& peaks, double shift) {
    std::vector<PairPeak> out;
    for (const PairPeak& p : peaks) {
        const bool beside_strong = std::any_of(peaks.begin(), peaks.end(), [&](const PairPeak& q) {
            return std::abs(q.mark - p.mark) < SIDEBAND_REACH * shift && q.score > SIDEBAND_RATIO * p.score;
        });
        if (!beside_strong) out.push_back(p);
    }
    return out;
}

} // namespace

std::vector<bool> keep_in_run(const std::vector<double>& weight) {
    const std::size_t n = weight.size();
    std::size_t parity = 0;
    if (n % 2 == 0) {
        double even = 0, odd = 0;
        for (std::size_t k = 0; k < n; ++k) (k % 2 ? odd : even) += weight[k];
        parity = odd > even ? 1 : 0;
    }
    std::vector<bool> keep(n, false);
    for (std::size_t k = parity; k < n; k += 2) keep[k] = true;
    return keep;
}

double noise_per_bin(const Spectrum& sp) {
    // The lowest twentieth: a crowded band lifts the median and even the
    // lower quartile (eight keyed stations by 3 dB), hardly the quietest
    // bins. For noise alone it is 0.302 of the mean (measured: the smoothed
    // power of white noise, 60 s).
    std::array<float, BINS> p = sp.power;
    std::nth_element(p.begin(), p.begin() + BINS / 20, p.end());
    return std::max(static_cast<double>(p[BINS / 20]) / 0.302, 1e-15);
}

std::vector<PairPeak> find_pairs(const Spectrum& sp, double lo, double hi, double shift) {
    std::vector<PairPeak> peaks;
    const double noise = noise_per_bin(sp);
    lo = std::max(lo, 100.0);
    hi = std::min(hi, 2979.0 - shift);
    if (!(hi >= lo)) return peaks;
    const auto n = static_cast<std::size_t>(hi - lo) + 1;
    std::vector<float> score(n), both(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = lo + static_cast<double>(i);
        const double a = level(sp, u) / noise, b = level(sp, u + shift) / noise;
        score[i] = static_cast<float>((a + b) * 0.25 + std::min(a, b) * 2);
        both[i] = static_cast<float>(std::min(a, b));
    }
    const auto r = static_cast<std::size_t>(PEAK_RADIUS_HZ);
    for (std::size_t i = 0; i < n; ++i) {
        if (both[i] < PAIR_BOTH_MIN) continue;
        const std::size_t from = i > r ? i - r : 0, to = std::min(n, i + r + 1);
        bool best = true;
        // Ties keep the lower frequency.
        for (std::size_t j = from; j < to && best; ++j)
            best = j < i ? score[j] < score[i] : (j == i || score[j] <= score[i]);
        if (best) peaks.push_back({lo + static_cast<double>(i), both[i], score[i]});
    }
    return drop_cross_pairs(drop_sidebands(peaks, shift), shift);
}

double pair_snr_db(const Spectrum& sp, double mark, double shift) {
    const double noise = noise_per_bin(sp);
    double sum = 0;
    for (double tone : {mark, mark + shift}) {
        const double c = tone / BIN_HZ;
        // The keyed tone's sidebands too: 6 bins (32 Hz) either side.
        const auto k0 = static_cast<long>(std::floor(c)) - 6;
        for (long k = k0; k <= k0 + 13; ++k) {
            if (k < 0 || k >= static_cast<long>(BINS)) continue;
            sum += sp.power[static_cast<std::size_t>(k)] - noise;
        }
    }
    // A sine of power P sums to 0.75 P over its bins (Hann window, 2048
    // points, the 2^-20 scale); white noise of power N in 2500 Hz gives
    // 1.614e-3 N per bin: SNR = sum / noise per bin x 2.152e-3.
    return 10 * std::log10(std::max(sum / noise, 1e-3) * 2.152e-3);
}

} // namespace zeb
