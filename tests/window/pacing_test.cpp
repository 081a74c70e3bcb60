#include "platform/window/frame_pacing.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(FramePacing, SleepsOnlyWhenTheDisplayDidNotWait) {
    struct Case {
        std::chrono::nanoseconds took;
        std::chrono::nanoseconds sleep;
    };
    const Case cases[] = {
        {0ns, 16'666'667ns},        // swap returned at once: a whole period
        {1ms, 15'666'667ns},        // the rest of the period
        {13'999'999ns, 2'666'668ns}, // just under the threshold
        {14ms, 0ns},                // a vsynced frame on a fast display
        {16'666'667ns, 0ns},        // a 60 Hz vsync
        {40ms, 0ns},                // a slow frame never waits more
        {-5ms, 16'666'667ns},       // a clock that went backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.took.count());
        EXPECT_EQ(zeb::pacing_sleep(c.took), c.sleep);
        // Whatever happens, no frame is shorter than the threshold: no spinning.
        if (c.took >= 0ns) {
            EXPECT_GE(c.took + zeb::pacing_sleep(c.took), zeb::NO_VSYNC_BELOW);
        }
    }
}

} // namespace
