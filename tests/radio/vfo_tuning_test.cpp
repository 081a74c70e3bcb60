// Which way the VFO moves when a signal is clicked in the waterfall.
#include "radio/vfo_tuning.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(VfoTuning, SidebandDecidesTheSign) {
    struct Case {
        const char* mode;
        bool flip;
        double expected; // VFO 14 080 000 Hz, clicked 2200 Hz, target 2125 Hz
    };
    // The click is 2200 - 2125 = 75 Hz above the target. Upper sideband adds it to the VFO
    // (14080075), lower sideband subtracts it (14079925), and flip swaps the two. RTTY counts as
    // lower and RTTYR as upper.
    const Case cases[] = {
        {"USB", false, 14080075.0},    {"RTTYR", false, 14080075.0}, {"PKTUSB", false, 14080075.0},
        {"LSB", false, 14079925.0},    {"RTTY", false, 14079925.0},  {"PKTLSB", false, 14079925.0},
        {"USB", true, 14079925.0},     {"RTTY", true, 14080075.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.flip ? " flipped" : ""));
        const auto r = tuned_vfo(14080000.0, c.mode, 2200.0, 2125.0, c.flip);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r.value(), c.expected);
    }
}

TEST(VfoTuning, ClickOnTheTargetMovesNothingAndBelowMovesBack) {
    // Whole hertz are exact in a double, so plain equality is enough. The clicks below give 1000 -
    // 2295 = -1295 Hz: USB goes down to 7038705, LSB up to 7041295.
    EXPECT_EQ(tuned_vfo(7040000.0, "USB", 2125.0, 2125.0, false).value(), 7040000.0);
    EXPECT_EQ(tuned_vfo(7040000.0, "USB", 1000.0, 2295.0, false).value(), 7038705.0);
    EXPECT_EQ(tuned_vfo(7040000.0, "LSB", 1000.0, 2295.0, false).value(), 7041295.0);
}

TEST(VfoTuning, NoSidebandIsRefusedWithTheMode) {
    // "usb" is here because mode names match in upper case only.
    for (const char* mode : {"FM", "AM", "CW", "CWR", "WFM", "PKTFM", "usb", ""}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(sideband_of(mode), Sideband::None);
        const auto r = tuned_vfo(14080000.0, mode, 2200.0, 2125.0, false);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("senza banda laterale"), std::string::npos) << r.error();
        // An empty text is found in every string, so for the empty mode this check would say
        // nothing.
        if (*mode) {
            EXPECT_NE(r.error().find(mode), std::string::npos) << r.error();
        }
    }
}

} // namespace
} // namespace zeb
