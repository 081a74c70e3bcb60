// The keyer's priority request never fails, and what it reports is what the
// thread got.
#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace zeb {
namespace {

// Checks the reported grade against the scheduler's own answer, so any grade passes if it is true,
// whatever rights the test runs with.
TEST(ThreadPriority, ReportsWhatTheThreadGot) {
    TimingPriority got = TimingPriority::Normal;
    int policy = -1;
    int nice_before = 0, nice_after = 0;
    // A thread of its own keeps the raised priority away from the other tests; on Linux the nice
    // value read here belongs to the calling thread.
    std::thread([&] {
        nice_before = getpriority(PRIO_PROCESS, 0);
        got = raise_timing_priority();
        sched_param p{};
        pthread_getschedparam(pthread_self(), &policy, &p);
        nice_after = getpriority(PRIO_PROCESS, 0);
    }).join();
    switch (got) {
    case TimingPriority::RealTime: EXPECT_EQ(policy, SCHED_FIFO); break;
    case TimingPriority::Raised:
        EXPECT_NE(policy, SCHED_FIFO);
        // A lower nice value means a higher priority.
        EXPECT_LT(nice_after, nice_before);
        break;
    case TimingPriority::Normal:
        EXPECT_NE(policy, SCHED_FIFO);
        EXPECT_EQ(nice_after, nice_before);
        break;
    }
    EXPECT_STRNE(priority_name(got), "");
}

} // namespace
} // namespace zeb
