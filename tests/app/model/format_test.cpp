/*
 * Pins how numbers become text for display: trimmed decimals, whole numbers, the shortest form and
 * unsigned integers, each checked against a table or a few direct calls.
 */
#include "app/model/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zeb {
namespace {

// Rounding comes before the trimming of zeros: 1.999 becomes 2.00 and then "2", and 0.004 becomes
// "0".
TEST(Format, TrimNumKeepsTwoDecimalsAtMost) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {45.45, "45.45"}, {22.5, "22.5"}, {100, "100"}, {45, "45"},  {300, "300"}, {0, "0"},
        {0.5, "0.5"},     {600, "600"},   {0.004, "0"}, {1.999, "2"}, {-2.5, "-2.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(trim_num(c.v), c.text) << c.v;
}

// Halves go outwards, so 2.5 gives 3 and -2.5 gives -3; -0.4 must give "0" without a minus sign.
TEST(Format, WholeRoundsHalvesAwayFromZero) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {1500, "1500"}, {1500.4, "1500"}, {1500.5, "1501"}, {2.5, "3"}, {-2.5, "-3"},
        {-0.4, "0"},    {0, "0"},         {2294.9, "2295"},
    };
    for (const Case& c : cases) EXPECT_EQ(whole(c.v), c.text) << c.v;
    // Not numbers still give some text rather than garbage or a crash.
    EXPECT_FALSE(whole(std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_FALSE(whole(std::numeric_limits<double>::infinity()).empty());
}

TEST(Format, ShortestAndUnsigned) {
    EXPECT_EQ(shortest(1), "1");
    EXPECT_EQ(shortest(1.5), "1.5");
    EXPECT_EQ(shortest(2), "2");
    EXPECT_EQ(uint_text(0), "0");
    // The largest 64-bit value, which a conversion through double or a signed type would spoil.
    EXPECT_EQ(uint_text(18446744073709551615ull), "18446744073709551615");
}

} // namespace
} // namespace zeb
