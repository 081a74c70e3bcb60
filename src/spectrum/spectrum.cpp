#include "spectrum/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

constexpr std::size_t FLOOR_INDEX = BINS / 4;  // lower quartile of a row
constexpr std::size_t MEDIAN_INDEX = BINS / 2;
constexpr double PAIR_LIMIT_HZ = 2980.0;
constexpr double MIN_MARK_HZ = 100.0;

// Samples far beyond full scale would overflow the power to infinity, and a
// NaN would stay in the smoothed spectrum for good: both are kept finite.
constexpr float SAMPLE_LIMIT = 1.0e6f;

float tame(float x) {
    if (!std::isfinite(x)) return 0.0f;
    return std::clamp(x, -SAMPLE_LIMIT, SAMPLE_LIMIT);
}

} // namespace

struct Spectrum::Fft {
    fftwf_complex* buf = nullptr;
    fftwf_plan plan = nullptr;

    Fft() {
        buf = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * FFT_SIZE));
        // ESTIMATE: quick, deterministic planning that does not touch the buffer.
        plan = fftwf_plan_dft_1d(static_cast<int>(FFT_SIZE), buf, buf, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    ~Fft() {
        fftwf_destroy_plan(plan);
        fftwf_free(buf);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

Spectrum::Spectrum() : fft_(new Fft) {
    const float two_pi = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t n = 0; n < FFT_SIZE; ++n) {
        window[n] = 0.5f - 0.5f * std::cos(two_pi * static_cast<float>(n) / static_cast<float>(FFT_SIZE - 1));
    }
    row_db.fill(-100.0f);
}

Spectrum::~Spectrum() { delete fft_; }

bool Spectrum::push(float x) {
    ring[pos] = tame(x);
    pos = (pos + 1) % FFT_SIZE;
    hop += 1;
    if (hop < FFT_HOP) return false;
    hop = 0;

    fftwf_complex* buf = fft_->buf;
    for (std::size_t i = 0; i < FFT_SIZE; ++i) {
        buf[i][0] = ring[(pos + i) % FFT_SIZE] * window[i];
        buf[i][1] = 0.0f;
    }
    fftwf_execute(fft_->plan);

    constexpr float scale = 1.0f / (1024.0f * 1024.0f);
    for (std::size_t k = 0; k < BINS; ++k) {
        const float re = buf[k][0];
        const float im = buf[k][1];
        const float p = (re * re + im * im) * scale;
        power[k] = 0.6f * power[k] + 0.4f * p;
        row_db[k] = 10.0f * std::log10(p + 1e-12f);
    }

    SpectrumRow sorted = row_db;
    std::nth_element(sorted.begin(), sorted.begin() + FLOOR_INDEX, sorted.end());
    floor_db = 0.9f * floor_db + 0.1f * sorted[FLOOR_INDEX];

    // Fixed ring of rows: when full, the oldest slot is overwritten.
    std::size_t slot;
    if (row_count_ < MAX_ROWS) {
        slot = (row_head_ + row_count_) % MAX_ROWS;
        ++row_count_;
    } else {
        slot = row_head_;
        row_head_ = (row_head_ + 1) % MAX_ROWS;
    }
    rows_[slot] = row_db;
    return true;
}

const SpectrumRow& Spectrum::row(std::size_t i) const {
    assert(i < row_count_);
    return rows_[(row_head_ + i) % MAX_ROWS];
}

float Spectrum::median_power() const {
    std::array<float, BINS> sorted = power;
    std::nth_element(sorted.begin(), sorted.begin() + MEDIAN_INDEX, sorted.end());
    return sorted[MEDIAN_INDEX];
}

std::optional<TonePair> Spectrum::best_pair(double lo, double hi, double shift) const {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(shift)) return std::nullopt;
    const double noise = std::max(static_cast<double>(median_power()), 1e-15);
    const double f0 = std::max(lo, MIN_MARK_HZ);
    if (hi < f0 || f0 + shift >= PAIR_LIMIT_HZ) return std::nullopt;

    auto level = [this](double f) {
        const double h = f / BIN_HZ;
        const double kf = std::floor(h);
        if (kf < 0.0 || kf + 1.0 >= static_cast<double>(BINS)) return 0.0;
        const auto k = static_cast<std::size_t>(kf);
        const double t = h - kf;
        return (1.0 - t) * power[k] + t * power[k + 1];
    };
    auto score = [&](double u) {
        const double a = level(u);
        const double b = level(u + shift);
        return (a + b) * 0.25 + std::min(a, b) * 2.0;
    };

    double best = f0;
    double best_score = score(f0);
    // Integer step count so that 1 Hz steps do not accumulate rounding. The
    // mark limit also ends the scan for a negative shift.
    for (double step = 1.0;; step += 1.0) {
        const double u = f0 + step;
        if (u > hi || u + shift >= PAIR_LIMIT_HZ || u >= PAIR_LIMIT_HZ) break;
        const double s = score(u);
        if (s > best_score) {
            best = u;
            best_score = s;
        }
    }
    return TonePair{best, static_cast<float>(best_score / noise)};
}

Rgba palette(float x) {
    if (std::isnan(x)) return {255, 255, 255, 255};
    struct Stop {
        float at;
        float r, g, b;
    };
    static constexpr Stop stops[] = {
        {0.00f, 8, 10, 30},   {0.25f, 20, 40, 120}, {0.45f, 0, 150, 200},
        {0.65f, 60, 220, 120}, {0.85f, 250, 220, 40}, {1.00f, 255, 255, 255},
    };
    x = std::clamp(x, 0.0f, 1.0f);
    std::size_t seg = 1;
    while (seg + 1 < std::size(stops) && stops[seg].at < x) ++seg;
    const Stop& a = stops[seg - 1];
    const Stop& b = stops[seg];
    const float t = (x - a.at) / (b.at - a.at);
    auto channel = [t](float from, float to) {
        return static_cast<std::uint8_t>(std::clamp(from + (to - from) * t, 0.0f, 255.0f));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

} // namespace zeb
