// The AFC decision: steps only for a pair that a signal explains.
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

namespace zeb {
namespace {

// Feeds the same pair for `rows` rows from a fresh state; the last step.
AfcStep repeat(std::optional<TonePair> pair, unsigned rows, double mark = 2125, double shift = 170,
               double afc_time = 8) {
    AfcState st;
    AfcStep r;
    for (unsigned i = 0; i < rows; ++i) {
        r = afc_step(st, pair, mark, shift, afc_time);
        st = r.state;
    }
    return r;
}

TEST(AfcStep, MovesOnlyForAStrongPairThatHoldsStill) {
    struct Case {
        const char* what;
        std::optional<TonePair> pair;
        unsigned rows;
        double mark, shift, afc_time;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"no pair", std::nullopt, 5, 2125, 170, 8, std::nullopt},
        {"noise-like score", TonePair{2135, 17.0f}, 10, 2125, 170, 8, std::nullopt},
        {"score at the threshold", TonePair{2135, AFC_SIGNAL_SCORE}, 10, 2125, 170, 8, std::nullopt},
        {"strong but too new", TonePair{2135, 40.0f}, AFC_ROWS - 1, 2125, 170, 8, std::nullopt},
        {"strong and held", TonePair{2135, 40.0f}, AFC_ROWS, 2125, 170, 8, 2126.0},   // floor(1.25 + 0.5)
        {"held, error below 2 Hz", TonePair{2126.5, 40.0f}, AFC_ROWS, 2125, 170, 8, std::nullopt},
        {"afc_time below 1 is 1", TonePair{2135, 40.0f}, AFC_ROWS, 2125, 170, 0.2, 2135.0},
        {"clamped below", TonePair{60, 40.0f}, AFC_ROWS, 110, 170, 1, 100.0},
        {"clamped above", TonePair{2600, 40.0f}, AFC_ROWS, 2500, 170, 1, 2530.0},
        {"shift above 2600: no range", TonePair{200, 40.0f}, AFC_ROWS, 110, 2650, 1, std::nullopt},
        {"NaN score", TonePair{2135, NAN}, AFC_ROWS, 2125, 170, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        const AfcStep r = repeat(c.pair, c.rows, c.mark, c.shift, c.afc_time);
        EXPECT_EQ(r.mark, c.want) << c.what;
    }
}

TEST(AfcStep, AWanderingOrWeakRowStartsTheCountAgain) {
    AfcState st;
    const TonePair a{2135, 40.0f}, far{2135 + AFC_AGREE_HZ + 1, 40.0f}, weak{2135, 5.0f};
    st = afc_step(st, a, 2125, 170, 8).state;
    st = afc_step(st, far, 2125, 170, 8).state; // moved: a new candidate
    EXPECT_EQ(st.rows, 1u);
    st = afc_step(st, weak, 2125, 170, 8).state; // no signal: forget it
    EXPECT_EQ(st.rows, 0u);
    AfcStep r;
    for (unsigned i = 0; i < AFC_ROWS; ++i) {
        r = afc_step(st, TonePair{2135 + 0.5 * i, 40.0f}, 2125, 170, 8); // within the agreement
        st = r.state;
    }
    EXPECT_TRUE(r.mark.has_value());
}

// Ten minutes of white noise (fixed seed) through the spectrum: the Mark must
// not move at all; the former rule (score above 6) walks it away.
TEST(AfcStep, TenMinutesOfNoiseLeaveTheMarkAlone) {
    Spectrum sp;
    std::mt19937_64 rng(2026);
    std::normal_distribution<float> g(0.0f, 0.05f);
    double mark = 2125, old_mark = 2125;
    AfcState st;
    unsigned old_moves = 0;
    for (unsigned i = 0; i < 600u * 11025u; ++i) {
        if (!sp.push(g(rng))) continue;
        const auto r = afc_step(st, sp.best_pair(mark - 50, mark + 50, 170), mark, 170, 8);
        st = r.state;
        if (r.mark) mark = *r.mark;
        const auto old = sp.best_pair(old_mark - 50, old_mark + 50, 170);
        if (old && old->score > 6.0f && std::abs(old->mark - old_mark) >= 2.0) {
            old_mark = std::floor(old_mark + (old->mark - old_mark) / 8 + 0.5);
            ++old_moves;
        }
    }
    EXPECT_LE(std::abs(mark - 2125), 2.0);
    EXPECT_GT(old_moves, 100u); // the fixture is one the old rule fails on
}

} // namespace
} // namespace zeb
