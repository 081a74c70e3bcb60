// The stores shared between stream callbacks and the frame loop.
#include "audio/buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace zeb {
namespace {

TEST(CaptureBound, AcceptsWhileAtMostTheLimit) {
    struct Case {
        std::size_t held;
        bool accepted;
    };
    const std::vector<Case> cases{
        {0, true},
        {CAPTURE_LIMIT - 1, true},
        {CAPTURE_LIMIT, true}, // checked before appending: may end past the limit
        {CAPTURE_LIMIT + 1, false},
        {CAPTURE_LIMIT + 500, false},
    };
    const std::vector<float> callback(512, 0.25f);
    for (const Case& c : cases) {
        std::vector<float> buffer(c.held, -1.0f);
        EXPECT_EQ(append_bounded(buffer, callback), c.accepted) << c.held;
        ASSERT_EQ(buffer.size(), c.held + (c.accepted ? callback.size() : 0)) << c.held;
        if (!buffer.empty()) {
            EXPECT_EQ(buffer.back(), c.accepted ? 0.25f : -1.0f) << c.held;
        }
    }
}

TEST(CaptureBound, UndrainedBufferStopsGrowingAndResumesAfterTake) {
    std::vector<float> buffer;
    const std::vector<float> callback(441, 0.5f);
    for (int i = 0; i < 1000; ++i) append_bounded(buffer, callback); // ~40 s of audio
    EXPECT_GT(buffer.size(), CAPTURE_LIMIT);
    EXPECT_LE(buffer.size(), CAPTURE_LIMIT + callback.size());
    std::vector<float> taken;
    taken.swap(buffer); // what take does
    EXPECT_TRUE(append_bounded(buffer, callback));
    EXPECT_EQ(buffer.size(), callback.size());
}

TEST(SampleFifo, KeepsOrderThroughWrapAndGrowth) {
    // Random pushes and pops against a reference queue; small start capacity
    // so that the ring wraps and grows many times.
    for (std::size_t capacity : {0u, 1u, 7u, 64u}) {
        SampleFifo fifo(capacity);
        std::deque<float> ref;
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> len(0, 40);
        float next = 1.0f;
        for (int round = 0; round < 2000; ++round) {
            std::vector<float> chunk(static_cast<std::size_t>(len(rng)));
            for (float& v : chunk) v = next++;
            fifo.push(chunk);
            ref.insert(ref.end(), chunk.begin(), chunk.end());
            int pops = len(rng);
            for (int p = 0; p < pops; ++p) {
                float want = 0.0f;
                if (!ref.empty()) {
                    want = ref.front();
                    ref.pop_front();
                }
                ASSERT_EQ(fifo.pop(), want) << "capacity " << capacity << " round " << round;
            }
            ASSERT_EQ(fifo.size(), ref.size());
        }
    }
}

TEST(SampleFifo, EmptyGivesSilenceAndClearEmpties) {
    SampleFifo fifo(16);
    EXPECT_EQ(fifo.pop(), 0.0f);
    const std::vector<float> s{0.1f, 0.2f, 0.3f};
    fifo.push(s);
    EXPECT_EQ(fifo.size(), 3u);
    fifo.clear();
    EXPECT_EQ(fifo.size(), 0u);
    EXPECT_EQ(fifo.pop(), 0.0f);
    fifo.push(s); // usable again, from the front
    EXPECT_EQ(fifo.pop(), 0.1f);
    fifo.push(std::vector<float>{}); // nothing to add, nothing changes
    EXPECT_EQ(fifo.size(), 2u);
}

} // namespace
} // namespace zeb
