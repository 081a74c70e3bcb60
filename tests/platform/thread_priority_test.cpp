// The keyer's priority request never fails, and what it reports is what the
// thread got.
#include "platform/ports/thread_priority.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#endif

namespace zeb {
namespace {

// How the system schedules the calling thread.
struct Seen {
    bool real_time = false;
    int share = 0; // larger is a better share of the processor
};

Seen seen() {
#ifdef _WIN32
    const int p = GetThreadPriority(GetCurrentThread());
    return {p == THREAD_PRIORITY_TIME_CRITICAL, p};
#else
    int policy = -1;
    sched_param p{};
    pthread_getschedparam(pthread_self(), &policy, &p);
    return {policy == SCHED_FIFO, -getpriority(PRIO_PROCESS, 0)};
#endif
}

TEST(ThreadPriority, ReportsWhatTheThreadGot) {
    TimingPriority got = TimingPriority::Normal;
    Seen before, after;
    std::thread([&] {
        before = seen();
        got = raise_timing_priority();
        after = seen();
        end_timing_priority();
    }).join();
    EXPECT_FALSE(before.real_time);
    switch (got) {
    case TimingPriority::RealTime:
        EXPECT_TRUE(after.real_time);
        break;
    case TimingPriority::Raised:
        EXPECT_FALSE(after.real_time);
        EXPECT_GT(after.share, before.share);
        break;
    case TimingPriority::Normal:
        EXPECT_FALSE(after.real_time);
        EXPECT_EQ(after.share, before.share);
        break;
    }
    EXPECT_STRNE(priority_name(got), "");
}

} // namespace
} // namespace zeb
