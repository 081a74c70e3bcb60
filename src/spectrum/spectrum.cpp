#include "spectrum/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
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

// ln(x) for finite x >= 1e-12 (never 0, negative, subnormal or infinite
// here), within one unit in the last place of std::log. The library call was
// the largest cost of a row; this is plain arithmetic on the bits, which the
// compiler runs four or eight bins at a time. x = 2^e * m with m in
// [sqrt(1/2), sqrt(2)), ln(m) = ln(1 + f) by Cephes' minimax polynomial,
// ln 2 in two parts so that e * ln 2 adds no rounding of its own.
inline float ln_positive(float x) {
    constexpr std::int32_t sqrt_half = 0x3F3504F3; // the bits of sqrt(1/2)
    const std::int32_t ix = std::bit_cast<std::int32_t>(x) - sqrt_half;
    const std::int32_t e = ix >> 23;
    const float f = std::bit_cast<float>((ix & 0x007FFFFF) + sqrt_half) - 1.0f;
    const float z = f * f;
    float y = f * 7.0376836292e-2f - 1.1514610310e-1f;
    y = y * f + 1.1676998740e-1f;
    y = y * f - 1.2420140846e-1f;
    y = y * f + 1.4249322787e-1f;
    y = y * f - 1.6668057665e-1f;
    y = y * f + 2.0000714765e-1f;
    y = y * f - 2.4999993993e-1f;
    y = y * f + 3.3333331174e-1f;
    y = y * f * z;
    const float fe = static_cast<float>(e);
    y += fe * -2.12194440e-4f;
    y += z * -0.5f;
    return (f + y) + fe * 0.693359375f;
}

// 10 * log10(p + 1e-12) as a multiple of the natural logarithm.
inline float db_of_power(float p) {
    constexpr float db_per_neper = 4.342944819032518f;
    return ln_positive(p + 1e-12f) * db_per_neper;
}

// Monotonic map of a float to an unsigned key: negative values reversed
// below the positive ones.
inline std::uint32_t order_key(float x) {
    const auto u = std::bit_cast<std::uint32_t>(x);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Element `rank` of v in ascending order, exactly, without ordering all of
// v: buckets of the top bits of order_key (1/8 of an octave each), counted
// in two levels so that finding the bucket of the rank is a short scan; only
// the values in that bucket are then selected. For powers, which spread over
// many octaves; a row's decibels crowd into a few octaves, so lower_quartile
// buckets them by 1/8 dB instead.
float select_rank(const std::array<float, BINS>& v, std::size_t rank) {
    constexpr int fine_shift = 20, coarse_shift = 26; // 4096 fine, 64 coarse buckets
    std::array<std::uint16_t, 4096> fine{};
    std::array<std::uint16_t, 64> coarse{};
    for (float x : v) {
        const std::uint32_t k = order_key(x);
        ++fine[k >> fine_shift];
        ++coarse[k >> coarse_shift];
    }
    std::size_t below = 0;
    std::size_t c = 0;
    while (below + coarse[c] <= rank)
        below += coarse[c++];
    std::size_t b = c << (coarse_shift - fine_shift);
    while (below + fine[b] <= rank)
        below += fine[b++];
    std::array<float, BINS> same;
    std::size_t n = 0;
    for (float x : v) {
        if ((order_key(x) >> fine_shift) == b) same[n++] = x;
    }
    const std::size_t r = rank - below;
    std::nth_element(same.begin(), same.begin() + r, same.begin() + n);
    return same[r];
}

} // namespace

float power_db(float p) {
    return db_of_power(p);
}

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

std::size_t Spectrum::push_some(std::span<const float> x, bool& row) {
    const std::size_t m = std::min(x.size(), FFT_HOP - hop);
    for (std::size_t j = 0; j < m; ++j) {
        ring[pos] = tame(x[j]);
        pos = (pos + 1) % FFT_SIZE;
    }
    hop += m;
    row = hop == FFT_HOP;
    if (row) {
        hop = 0;
        make_row();
    }
    return m;
}

void Spectrum::make_row() {
    // The 2048 most recent samples, oldest first: from pos to the end of the
    // ring, then from its start up to pos. Windowed in a local array, which
    // nothing else can point into, so that the compiler may run the products
    // as vectors.
    std::array<float, FFT_SIZE> x;
    const std::size_t tail = FFT_SIZE - pos;
    std::copy_n(ring.data() + pos, tail, x.data());
    std::copy_n(ring.data(), pos, x.data() + tail);
    for (std::size_t i = 0; i < FFT_SIZE; ++i)
        x[i] *= window[i];
    std::copy(x.begin(), x.end(), fft_->in);
    fftwf_execute(fft_->plan);

    constexpr float scale = 1.0f / (1024.0f * 1024.0f);
    const fftwf_complex* out = fft_->out;
    for (std::size_t k = 0; k < BINS; ++k) {
        const float re = out[k][0];
        const float im = out[k][1];
        const float p = (re * re + im * im) * scale;
        power[k] = 0.6f * power[k] + 0.4f * p;
        row_db[k] = p; // to decibels below, in a loop of its own that vectorises
    }
    // A main loop of a whole number of vector widths and a short tail: the
    // shape the compiler vectorises at every optimisation level it vectorises.
    float* db = row_db.data();
    constexpr std::size_t whole = BINS - BINS % 8;
    for (std::size_t k = 0; k < whole; ++k)
        db[k] = db_of_power(db[k]);
    for (std::size_t k = whole; k < BINS; ++k)
        db[k] = db_of_power(db[k]);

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
    return select_rank(power, MEDIAN_INDEX);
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
