/*
 * Samples are fed to a BandRunner, which decodes them on a thread of its own, and the results are
 * read back as snapshots and taken calls. Each test keeps the same order: feed, wait_idle, then
 * read, because before that the snapshot may cover only part of the input.
 */
#include "band/band_runner.h"
#include "support/band_signal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeb {
namespace {

const std::vector<test::Station> TWO = {
    {700, 0.3, 10, "CQ CQ DE IK2ABC IK2ABC K\n"},
    {1500, 1.1, 10, "QRZ DE OK1RR K\n"},
};

TEST(BandRunner, DecodesBesideTheFeederAndShowsSnapshots) {
    BandRunner runner{BandConfig{}};
    const std::vector<float> s = test::band_samples(TWO, 9, 4);
    // In the frame's steps.
    for (std::size_t i = 0; i < s.size(); i += 183)
        runner.feed(std::span<const float>(s.data() + i, std::min<std::size_t>(183, s.size() - i)));
    ASSERT_TRUE(runner.wait_idle(120));
    const auto snap = runner.snapshot();
    ASSERT_EQ(snap->channels.size(), 2u);
    EXPECT_NEAR(snap->channels[0].mark, 700, 4);
    EXPECT_EQ(snap->channels[0].call, "IK2ABC");
    EXPECT_EQ(snap->channels[1].call, "OK1RR");
    // The clock counts samples decoded, not time passed: 9 s of signal read as 9 s however fast
    // the thread ran.
    EXPECT_NEAR(snap->now_s, 9.0, 0.01);
    EXPECT_EQ(runner.dropped(), 0u);

    const std::vector<BandCall> calls = runner.take_calls();
    // Call and CQ flag must match in the same entry, so a CQ credited to the other station does
    // not count.
    auto heard = [&](const char* call, bool cq) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const BandCall& c) { return c.call == call && c.cq == cq; });
    };
    EXPECT_TRUE(heard("IK2ABC", true));
    EXPECT_TRUE(heard("OK1RR", false));
    EXPECT_TRUE(runner.take_calls().empty()); // taken once
}

TEST(BandRunner, AFullQueueDropsWhatDoesNotFitAndCountsIt) {
    BandRunner runner{BandConfig{}};
    const std::vector<float> silence(BandRunner::QUEUE + 1000, 0.0f);
    runner.feed(silence);
    // Exactly 1000 requires the whole feed to be measured against an empty queue at once.
    EXPECT_EQ(runner.dropped(), 1000u);
    ASSERT_TRUE(runner.wait_idle(120));
    // Dropped samples do not move the clock, as 1000 more would exceed the tolerance.
    EXPECT_NEAR(runner.snapshot()->now_s, static_cast<double>(BandRunner::QUEUE) / SAMPLE_RATE, 1e-6);
}

TEST(BandRunner, ANewShiftReachesTheThread) {
    BandRunner runner{BandConfig{}};
    const std::vector<float> s = test::band_samples(TWO, 6, 4);
    runner.feed(s);
    ASSERT_TRUE(runner.wait_idle(120));
    ASSERT_EQ(runner.snapshot()->channels.size(), 2u);
    BandConfig c;
    c.demod.shift = 850;
    runner.configure(c);
    // Gives the thread input after the new configuration. So short a silence cannot close channels
    // by itself, so an empty list comes from the shift.
    runner.feed(std::vector<float>(512, 0.0f));
    ASSERT_TRUE(runner.wait_idle(120));
    EXPECT_TRUE(runner.snapshot()->channels.empty());
}

} // namespace
} // namespace zeb
