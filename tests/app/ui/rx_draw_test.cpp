/*
 * Pins down the functions that turn receiver readings into bar lengths, colours, opacities and
 * screen positions. The tests call them directly with fixed numbers, need no window and share no
 * state, so their order does not matter. Where NaN is among the inputs it must give the empty or
 * space result.
 */
#include "app/ui/rx_draw.h"

#include <gtest/gtest.h>

#include <limits>

namespace zeb::rxdraw {
namespace {

TEST(RxDraw, SquelchBarAgainstItsCap) {
    struct Case {
        double level;
        float fraction;
    } cases[] = {{0, 0}, {600, 0.5f}, {1200, 1}, {5000, 1}, {-10, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    // The bar is full at 1200, so 600 gives 0.5; levels beyond either end are clamped.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(sq_fraction(c.level), c.fraction) << c.level;
    EXPECT_EQ(sq_colour(true), (Rgb{60, 200, 120}));
    EXPECT_EQ(sq_colour(false), (Rgb{140, 140, 60}));
}

TEST(RxDraw, MarkOrangeOnlyForPositiveDiscriminator) {
    struct Case {
        double disc;
        Rgb colour;
    } cases[] = {
        {0.0, SPACE_GREEN},   {-0.0, SPACE_GREEN}, {1e-12, MARK_ORANGE}, {0.7, MARK_ORANGE},
        {-0.7, SPACE_GREEN},  {5.0, MARK_ORANGE},  {std::numeric_limits<double>::quiet_NaN(), SPACE_GREEN},
    };
    // The comparison is strictly above zero: 1e-12 is already mark, while both zeros are space.
    for (const Case& c : cases) EXPECT_EQ(ms_colour(c.disc), c.colour) << c.disc;
}

TEST(RxDraw, TraceFollowsTheWaterfallGain) {
    // 25 dB above the floor (floor_db - 6) fills half of the range.
    const float floor_db = -80, level = -80 - 6 + 25;
    EXPECT_FLOAT_EQ(trace_fraction(level, floor_db, 0), 0.5f);
    // The range is 50 dB, so a gain of 10 leaves 25 - 10 = 15 dB, or 0.3.
    EXPECT_FLOAT_EQ(trace_fraction(level, floor_db, 10), 0.3f);  // darker: the floor rises
    EXPECT_FLOAT_EQ(trace_fraction(level, floor_db, -10), 0.7f); // brighter
    EXPECT_FLOAT_EQ(trace_fraction(level + 100, floor_db, 0), 1.0f);
    EXPECT_FLOAT_EQ(trace_fraction(level - 100, floor_db, 0), 0.0f);
    EXPECT_FLOAT_EQ(trace_fraction(std::numeric_limits<float>::quiet_NaN(), floor_db, 0), 0.0f);
}

TEST(RxDraw, TrailFadesTowardsTheOldest) {
    const std::size_t n = 1099;
    EXPECT_EQ(trail_alpha(0, n), 30);
    EXPECT_EQ(trail_alpha(n - 1, n), 219); // 30 + floor(190 * 1098 / 1099)
    // 30 + 190 * 1 / 2 = 125.
    EXPECT_EQ(trail_alpha(1, 2), 125);
    for (std::size_t i = 1; i < n; ++i) ASSERT_LE(trail_alpha(i - 1, n), trail_alpha(i, n));
    EXPECT_EQ(trail_alpha(0, 1), 30);
}

TEST(RxDraw, FrequencyMappingRoundTrips) {
    EXPECT_DOUBLE_EQ(freq_at(400, 0, 800), 1500);
    EXPECT_DOUBLE_EQ(freq_at(10, 10, 800), 0);
    EXPECT_DOUBLE_EQ(x_of(3000, 10, 800), 810);
    EXPECT_DOUBLE_EQ(freq_at(x_of(2125, 37, 557), 37, 557), 2125);
}

} // namespace
} // namespace zeb::rxdraw
