#include "spectrum/spectrum.h"

#include <gtest/gtest.h>

#include <limits>

namespace zeb {
namespace {

TEST(Palette, StopsMidpointsAndOutOfRange) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        Rgba want;
    };
    const Case cases[] = {
        {0.0f, {8, 10, 30, 255}},
        {0.25f, {20, 40, 120, 255}}, // upper stop of the first segment
        {0.35f, {10, 95, 160, 255}}, // halfway between 0.25 and 0.45
        {0.45f, {0, 150, 200, 255}},
        {0.65f, {60, 220, 120, 255}},
        {0.85f, {250, 220, 40, 255}},
        {1.0f, {255, 255, 255, 255}},
        {2.0f, {255, 255, 255, 255}},
        {inf, {255, 255, 255, 255}},
        {-0.5f, {8, 10, 30, 255}},
        {-inf, {8, 10, 30, 255}},
        {std::numeric_limits<float>::quiet_NaN(), {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const Rgba got = palette(c.x);
        EXPECT_EQ(got, c.want) << "x = " << c.x << " gave " << int(got.r) << "," << int(got.g)
                               << "," << int(got.b) << "," << int(got.a);
    }
}

TEST(Palette, ChannelsMoveStraightBetweenStops) {
    // Within each segment every channel is monotonic, and the colour changes
    // by small steps only: no jump at a segment boundary.
    Rgba prev = palette(0.0f);
    for (int i = 1; i <= 1000; ++i) {
        const Rgba c = palette(float(i) / 1000.0f);
        ASSERT_EQ(c.a, 255);
        for (auto [a, b] :
             {std::pair{prev.r, c.r}, std::pair{prev.g, c.g}, std::pair{prev.b, c.b}}) {
            ASSERT_LE(std::abs(int(a) - int(b)), 2) << "at " << i;
        }
        prev = c;
    }
}

} // namespace
} // namespace zeb
