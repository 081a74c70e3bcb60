#include "spectrum/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace zeb {
namespace {

constexpr double kPi = std::numbers::pi;

// Power of bins 0..BINS-1 of the Hann-windowed last FFT_SIZE samples of
// `history` (zeros before the first sample), by a plain DFT in double.
std::vector<double> reference_power(const std::vector<float>& history) {
    std::vector<double> frame(FFT_SIZE, 0.0);
    const std::size_t have = std::min(history.size(), FFT_SIZE);
    for (std::size_t i = 0; i < have; ++i) {
        frame[FFT_SIZE - have + i] = history[history.size() - have + i];
    }
    std::vector<double> cosv(FFT_SIZE), sinv(FFT_SIZE);
    for (std::size_t n = 0; n < FFT_SIZE; ++n) {
        cosv[n] = std::cos(2 * kPi * double(n) / double(FFT_SIZE));
        sinv[n] = std::sin(2 * kPi * double(n) / double(FFT_SIZE));
        frame[n] *= 0.5 - 0.5 * std::cos(2 * kPi * double(n) / double(FFT_SIZE - 1));
    }
    std::vector<double> p(BINS);
    for (std::size_t k = 0; k < BINS; ++k) {
        double re = 0, im = 0;
        for (std::size_t n = 0; n < FFT_SIZE; ++n) {
            const std::size_t idx = (n * k) % FFT_SIZE;
            re += frame[n] * cosv[idx];
            im -= frame[n] * sinv[idx];
        }
        p[k] = (re * re + im * im) / (1024.0 * 1024.0);
    }
    return p;
}

struct Tone {
    double hz;
    double amp;
};

// Steady tones plus Gaussian noise, fixed seed.
std::vector<float> signal(std::size_t n, std::vector<Tone> tones, double noise, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, noise);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = noise > 0 ? g(rng) : 0.0;
        for (const auto& t : tones)
            v += t.amp * std::sin(2 * kPi * t.hz * double(i) / 11025.0 + 0.3);
        out[i] = float(v);
    }
    return out;
}

std::unique_ptr<Spectrum> fed(const std::vector<float>& x) {
    auto s = std::make_unique<Spectrum>();
    for (float v : x)
        s->push(v);
    return s;
}

TEST(Spectrum, StartsEmptyWithItsInitialLevels) {
    Spectrum s;
    EXPECT_EQ(s.row_count(), 0u);
    EXPECT_EQ(s.floor_db, -80.0f);
    for (float v : s.row_db)
        ASSERT_EQ(v, -100.0f);
    for (float v : s.power)
        ASSERT_EQ(v, 0.0f);
    // Hann over 2047: zero at both ends, symmetric, peak in the middle.
    EXPECT_NEAR(s.window[0], 0.0f, 1e-7f);
    EXPECT_NEAR(s.window[FFT_SIZE - 1], 0.0f, 1e-6f);
    EXPECT_NEAR(s.window[1023], 1.0f, 1e-5f);
    for (std::size_t n = 0; n < FFT_SIZE; ++n)
        ASSERT_NEAR(s.window[n], s.window[FFT_SIZE - 1 - n], 1e-6f);
}

// Every 512th sample makes a row over the most recent 2048 samples, oldest
// first; the first row sees 1536 zeros and then the 512 samples received.
// Checked through the ring's wrap-around against an independent transform,
// together with the smoothing of `power` and of `floor_db`.
TEST(Spectrum, RowsAreTheTransformOfTheLatestSamples) {
    const auto x = signal(5 * FFT_HOP, {{700.0, 0.4}, {2300.0, 0.05}}, 0.02);
    Spectrum s;
    std::vector<float> history;
    std::vector<double> smoothed(BINS, 0.0);
    float floor = -80.0f;
    int rows = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        history.push_back(x[i]);
        const bool made = s.push(x[i]);
        ASSERT_EQ(made, (i + 1) % FFT_HOP == 0) << "sample " << i;
        if (!made) continue;
        ++rows;
        const auto p = reference_power(history);
        const double peak = *std::max_element(p.begin(), p.end());
        for (std::size_t k = 0; k < BINS; ++k) {
            smoothed[k] = 0.6 * smoothed[k] + 0.4 * p[k];
            if (p[k] > peak * 1e-6) {
                ASSERT_NEAR(s.row_db[k], 10 * std::log10(p[k] + 1e-12), 0.05)
                    << "row " << rows << " bin " << k;
            }
            ASSERT_NEAR(s.power[k], smoothed[k], smoothed[k] * 1e-3 + peak * 1e-7)
                << "row " << rows << " bin " << k;
        }
        std::vector<float> sorted(s.row_db.begin(), s.row_db.end());
        std::sort(sorted.begin(), sorted.end());
        floor = 0.9f * floor + 0.1f * sorted[139];
        ASSERT_FLOAT_EQ(s.floor_db, floor);
        ASSERT_EQ(s.row_count(), std::size_t(rows));
        ASSERT_TRUE(std::equal(s.row_db.begin(), s.row_db.end(), s.row(s.row_count() - 1).begin()));
    }
    EXPECT_EQ(rows, 5);
}

// Rows use their own logarithm; it must agree with the library's to within
// a few units in the last place over the whole range of bin powers.
TEST(Spectrum, PowerInDecibelsMatchesTheLibrary) {
    for (double p = 0; p < 1e18; p = p * 1.0137 + 1e-15) {
        const double want = 10 * std::log10(static_cast<double>(static_cast<float>(p) + 1e-12f));
        ASSERT_NEAR(power_db(static_cast<float>(p)), want, 1e-6 * std::max(1.0, std::abs(want))) << p;
    }
}

TEST(Spectrum, SilenceGivesTheFloorOfTheLogarithm) {
    Spectrum s;
    for (std::size_t i = 0; i < FFT_HOP; ++i)
        s.push(0.0f);
    for (float v : s.row_db)
        ASSERT_FLOAT_EQ(v, -120.0f);
    EXPECT_FLOAT_EQ(s.floor_db, 0.9f * -80.0f + 0.1f * -120.0f);
}

TEST(Spectrum, SixtyFifthPendingRowPushesOutTheOldest) {
    // Each row louder than the last, so that rows are told apart.
    Spectrum s;
    std::vector<SpectrumRow> made;
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (std::size_t r = 0; r < MAX_ROWS + 1; ++r) {
        const float amp = 0.001f * float(r + 1);
        for (std::size_t i = 0; i < FFT_HOP; ++i)
            s.push(amp * g(rng));
        made.push_back(s.row_db);
    }
    ASSERT_EQ(s.row_count(), MAX_ROWS);
    for (std::size_t i = 0; i < MAX_ROWS; ++i)
        ASSERT_EQ(s.row(i), made[i + 1]) << "pending row " << i;

    // Taking the rows empties the list; the next row is then the only one.
    s.clear_rows();
    EXPECT_EQ(s.row_count(), 0u);
    for (std::size_t i = 0; i < FFT_HOP; ++i)
        s.push(0.5f * g(rng));
    ASSERT_EQ(s.row_count(), 1u);
    EXPECT_EQ(s.row(0), s.row_db);
}

TEST(Spectrum, NoiseFloorSettlesOnTheLowerQuartileOfTheNoise) {
    // White noise of deviation sigma gives bin powers that are exponentially
    // distributed with mean sigma^2 * sum(w^2) / 2^20; their lower quartile is
    // -ln(0.75) times the mean. A strong tone covers only a few bins and does
    // not move the floor.
    double wsum = 0;
    for (std::size_t n = 0; n < FFT_SIZE; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(n) / double(FFT_SIZE - 1));
        wsum += w * w;
    }
    for (double sigma : {0.001, 0.01, 0.1}) {
        const double expect =
            10 * std::log10(-std::log(0.75) * sigma * sigma * wsum / (1024.0 * 1024.0));
        EXPECT_NEAR(fed(signal(120 * FFT_HOP, {}, sigma))->floor_db, expect, 1.0) << sigma;
        EXPECT_NEAR(fed(signal(120 * FFT_HOP, {{1500.0, 0.5}}, sigma))->floor_db, expect, 1.0)
            << sigma;
    }
}

TEST(Spectrum, BadSamplesDoNotSpoilTheSpectrum) {
    Spectrum s;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3e38f, -3e38f};
    for (float b : bad)
        s.push(b);
    for (float v : signal(40 * FFT_HOP, {{2125.0, 0.3}, {2295.0, 0.3}}, 0.01))
        s.push(v);
    for (std::size_t k = 0; k < BINS; ++k) {
        ASSERT_TRUE(std::isfinite(s.power[k])) << k;
        ASSERT_TRUE(std::isfinite(s.row_db[k])) << k;
    }
    ASSERT_TRUE(std::isfinite(s.floor_db));
    const auto pair = s.best_pair(2075, 2175, 170);
    ASSERT_TRUE(pair);
    EXPECT_NEAR(pair->mark, 2125.0, BIN_HZ);
}

TEST(Spectrum, MedianPowerIsTheMiddleOfTheSortedPower) {
    Spectrum s;
    std::vector<float> v(BINS);
    std::iota(v.begin(), v.end(), 0.0f);
    std::shuffle(v.begin(), v.end(), std::mt19937(11));
    for (float scale : {1.0f, 2.0f, 1e-9f}) {
        for (std::size_t k = 0; k < BINS; ++k)
            s.power[k] = v[k] * scale;
        EXPECT_FLOAT_EQ(s.median_power(), 278.0f * scale);
    }
}

// The median is selected through coarse buckets of the values; it must be
// the exact middle element whatever the spread: noise-like powers over many
// decades, many equal values, zeros, and values that share one bucket.
TEST(Spectrum, MedianPowerIsExactForAnySpread) {
    std::mt19937 rng(5);
    std::exponential_distribution<float> expo(1.0f);
    std::uniform_int_distribution<int> pick(0, 3);
    Spectrum s;
    for (int trial = 0; trial < 200; ++trial) {
        for (auto& p : s.power) {
            switch (trial % 4) {
            case 0: p = expo(rng) * 1e-6f; break;                          // noise
            case 1: p = std::pow(10.0f, -12.0f + 14.0f * expo(rng) / 4); break; // decades
            case 2: p = static_cast<float>(pick(rng)) * 0.25f; break;       // ties and zeros
            default: p = 1.0f + expo(rng) * 1e-6f; break;                   // one bucket
            }
        }
        std::vector<float> sorted(s.power.begin(), s.power.end());
        std::nth_element(sorted.begin(), sorted.begin() + BINS / 2, sorted.end());
        ASSERT_EQ(s.median_power(), sorted[BINS / 2]) << "trial " << trial;
    }
}

// Range rules on a flat power spectrum, where every candidate scores alike
// and the scan keeps the lowest frequency it looked at.
TEST(BestPair, RangeRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lo, hi, shift;
        std::optional<double> mark;
    };
    const Case cases[] = {
        {50, 120, 170, 100.0},                                   // never below 100 Hz
        {2075.5, 2175, 170, 2075.5},     {120, 120, 170, 120.0}, // a single candidate
        {2809, 2900, 170, 2809.0},                               // 2809 + 170 < 2980
        {2810, 2900, 170, std::nullopt}, {2900, 2950, 100, std::nullopt},
        {300, 200, 170, std::nullopt},   {50, 99, 170, std::nullopt},
        {nan, 2200, 170, std::nullopt},  {2000, nan, 170, std::nullopt},
        {2000, 2200, nan, std::nullopt},
    };
    Spectrum s;
    s.power.fill(1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " shift " << c.shift);
        const auto got = s.best_pair(c.lo, c.hi, c.shift);
        ASSERT_EQ(got.has_value(), c.mark.has_value());
        if (got) {
            EXPECT_EQ(got->mark, *c.mark);
        }
    }
}

// On a power spectrum rising with frequency the best candidate is the last
// one the scan may reach: in 1 Hz steps from the start, up to `hi` and
// short of a Space tone at 2980 Hz.
TEST(BestPair, ScanStepsAndLimits) {
    struct Case {
        double lo, hi, shift, mark;
    };
    const Case cases[] = {
        {2700, 2900, 170, 2809},         {2700, 2750, 170, 2750},  {2700.5, 2900, 170, 2809.5},
        {2700.25, 2750.9, 170, 2750.25}, {1000, 5000, 1000, 1979},
    };
    Spectrum s;
    for (std::size_t k = 0; k < BINS; ++k)
        s.power[k] = float(k + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " shift " << c.shift);
        const auto got = s.best_pair(c.lo, c.hi, c.shift);
        ASSERT_TRUE(got);
        EXPECT_DOUBLE_EQ(got->mark, c.mark);
    }
}

TEST(BestPair, ScoreIsARatioToTheMedianPower) {
    // Flat power c: score (c + c) * 0.25 + 2c = 2.5c, over a median of c.
    Spectrum s;
    for (float c : {1e-6f, 1.0f, 1000.0f}) {
        s.power.fill(c);
        const auto got = s.best_pair(1000, 1100, 170);
        ASSERT_TRUE(got);
        EXPECT_FLOAT_EQ(got->score, 2.5f) << c;
    }
    s.power.fill(0.0f);
    const auto silent = s.best_pair(1000, 1100, 170);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->score, 0.0f);
}

TEST(BestPair, FindsTwoEqualTones) {
    struct Case {
        double mark, shift;
    };
    const Case cases[] = {{2125, 170}, {1275, 170}, {1500.7, 425}, {915, 850}, {2400.3, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " + " << c.shift);
        auto s = fed(signal(20 * FFT_HOP, {{c.mark, 0.3}, {c.mark + c.shift, 0.3}}, 0.05));
        const auto got = s->best_pair(c.mark - 50, c.mark + 50, c.shift);
        ASSERT_TRUE(got);
        EXPECT_NEAR(got->mark, c.mark, BIN_HZ);
        EXPECT_GT(got->score, 1000.0f);
    }
}

TEST(BestPair, OneToneAloneScoresFarLower) {
    const auto pair =
        fed(signal(20 * FFT_HOP, {{2125, 0.3}, {2295, 0.3}}, 0.05))->best_pair(2075, 2175, 170);
    const auto mark_only =
        fed(signal(20 * FFT_HOP, {{2125, 0.3}}, 0.05))->best_pair(2075, 2175, 170);
    const auto space_only =
        fed(signal(20 * FFT_HOP, {{2295, 0.3}}, 0.05))->best_pair(2075, 2175, 170);
    ASSERT_TRUE(pair && mark_only && space_only);
    EXPECT_LT(mark_only->score, pair->score / 5);
    EXPECT_LT(space_only->score, pair->score / 5);
}

TEST(BestPair, ScoreDoesNotDependOnTheInputLevel) {
    const auto base = signal(20 * FFT_HOP, {{1445, 0.3}, {1615, 0.3}}, 0.05);
    std::vector<float> louder(base.size());
    std::transform(base.begin(), base.end(), louder.begin(), [](float v) { return v * 10.0f; });
    const auto a = fed(base)->best_pair(1400, 1500, 170);
    const auto b = fed(louder)->best_pair(1400, 1500, 170);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mark, b->mark);
    EXPECT_NEAR(a->score, b->score, a->score * 1e-3);
}

} // namespace
} // namespace zeb
