#include "spectrum/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

constexpr std::size_t FLOOR_INDEX = BINS / 4; // lower quartile of a row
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

// Element FLOOR_INDEX of the row in ascending order. A plain selection over
// 557 values was the largest cost of a row; buckets of 1/8 dB (a monotonic
// map of the level) find the few values around that rank, and only those
// are selected, so the result is still the exact element.
float lower_quartile(const SpectrumRow& row) {
    constexpr int buckets = 2048;
    constexpr float bottom_db = -130.0f;
    constexpr float per_db = 8.0f;
    auto bucket = [](float x) {
        const float b = (x - bottom_db) * per_db;
        if (!(b > 0.0f)) return 0;
        if (b >= float(buckets - 1)) return buckets - 1;
        return static_cast<int>(b);
    };
    std::array<std::uint16_t, buckets> count{};
    for (float x : row)
        ++count[bucket(x)];
    std::size_t below = 0;
    int b = 0;
    while (below + count[b] <= FLOOR_INDEX)
        below += count[b++];
    std::array<float, BINS> same;
    std::size_t n = 0;
    for (float x : row) {
        if (bucket(x) == b) same[n++] = x;
    }
    const std::size_t rank = FLOOR_INDEX - below;
    std::nth_element(same.begin(), same.begin() + rank, same.begin() + n);
    return same[rank];
}

} // namespace

// The input is real, so a real-to-complex transform gives the same bins as
// the complex one at about half the work.
struct Spectrum::Fft {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    Fft() {
        in = static_cast<float*>(fftwf_malloc(sizeof(float) * FFT_SIZE));
        out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (FFT_SIZE / 2 + 1)));
        // ESTIMATE: quick, deterministic planning that does not touch the buffers.
        plan = fftwf_plan_dft_r2c_1d(static_cast<int>(FFT_SIZE), in, out, FFTW_ESTIMATE);
    }
    ~Fft() {
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

Spectrum::Spectrum() : fft_(new Fft) {
    const float two_pi = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t n = 0; n < FFT_SIZE; ++n) {
        window[n] = 0.5f - 0.5f * std::cos(two_pi * static_cast<float>(n) /
                                           static_cast<float>(FFT_SIZE - 1));
    }
    row_db.fill(-100.0f);
}

Spectrum::~Spectrum() {
    delete fft_;
}

bool Spectrum::push(float x) {
    ring[pos] = tame(x);
    pos = (pos + 1) % FFT_SIZE;
    hop += 1;
    if (hop < FFT_HOP) return false;
    hop = 0;
    make_row();
    return true;
}

void Spectrum::make_row() {
    // The 2048 most recent samples, oldest first: from pos to the end of the
    // ring, then from its start up to pos.
    float* __restrict in = fft_->in;
    const std::size_t tail = FFT_SIZE - pos;
    std::copy_n(ring.data() + pos, tail, in);
    std::copy_n(ring.data(), pos, in + tail);
    const float* __restrict w = window.data();
    for (std::size_t i = 0; i < FFT_SIZE; ++i)
        in[i] *= w[i];
    fftwf_execute(fft_->plan);

    constexpr float scale = 1.0f / (1024.0f * 1024.0f);
    // 10 * log10(v) as a multiple of the natural logarithm, which is cheaper.
    constexpr float db_per_neper = 4.342944819032518f;
    const fftwf_complex* out = fft_->out;
    for (std::size_t k = 0; k < BINS; ++k) {
        const float re = out[k][0];
        const float im = out[k][1];
        const float p = (re * re + im * im) * scale;
        power[k] = 0.6f * power[k] + 0.4f * p;
        row_db[k] = db_per_neper * std::log(p + 1e-12f);
    }

    floor_db = 0.9f * floor_db + 0.1f * lower_quartile(row_db);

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
        {0.00f, 8, 10, 30},    {0.25f, 20, 40, 120},  {0.45f, 0, 150, 200},
        {0.65f, 60, 220, 120}, {0.85f, 250, 220, 40}, {1.00f, 255, 255, 255},
    };
    x = std::clamp(x, 0.0f, 1.0f);
    std::size_t seg = 1;
    while (seg + 1 < std::size(stops) && stops[seg].at < x)
        ++seg;
    const Stop& a = stops[seg - 1];
    const Stop& b = stops[seg];
    const float t = (x - a.at) / (b.at - a.at);
    auto channel = [t](float from, float to) {
        return static_cast<std::uint8_t>(std::clamp(from + (to - from) * t, 0.0f, 255.0f));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

} // namespace zeb
