// The keyer's wait: sleeps end 2 ms early whatever the sleep's own lateness,
// and the busy wait takes it to the instant.
#include "ptt/keyer_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeb {
namespace {

using namespace std::chrono_literals;

// Sleeps overshoot by a set amount, as a loaded system's do.
struct ScriptedTiming final : KeyerTiming {
    time_point t{std::chrono::seconds(5)};
    duration oversleep{};
    duration pause_step = 1us;
    std::vector<std::pair<time_point, duration>> sleeps;
    int pauses = 0;

    void prepare_thread() override {}
    void finish_thread() override {}
    time_point now() override { return t; }
    void sleep_for(duration d) override {
        sleeps.emplace_back(t, d);
        t += d + oversleep;
    }
    void pause() override {
        ++pauses;
        t += pause_step;
    }
};

TEST(KeyerWait, SleepsShortOfTheEdgeThenSpinsToIt) {
    struct Case {
        KeyerTiming::duration ahead, oversleep;
        bool sleeps;
    };
    const Case cases[] = {
        {22ms, 0ms, true},  {22ms, 900us, true}, {22ms, 1900us, true}, {1s, 500us, true},
        {3ms, 0ms, false},  {2500us, 0ms, false}, {0ms, 0ms, false},   {-5ms, 0ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ahead " << c.ahead.count() << " ns, oversleep " << c.oversleep.count());
        ScriptedTiming t;
        t.oversleep = c.oversleep;
        const auto start = t.t;
        const auto when = start + c.ahead;
        wait_until(t, when);
        EXPECT_GE(t.t, when);
        EXPECT_LT(t.t, std::max(when, start) + t.pause_step) << "within one busy-wait step";
        EXPECT_EQ(!t.sleeps.empty(), c.sleeps);
        for (const auto& [at, d] : t.sleeps)
            EXPECT_EQ(when - (at + d), 2ms) << "every sleep aims 2 ms short";
    }
}

} // namespace
} // namespace zeb
