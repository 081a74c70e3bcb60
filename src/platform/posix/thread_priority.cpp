#include "platform/ports/thread_priority.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace zeb {
namespace {

// Above ordinary real-time work, below the kernel's interrupt threads (50).
constexpr int wanted_rt_priority = 40;

bool try_fifo(int priority) {
    if (priority < sched_get_priority_min(SCHED_FIFO))
        return false;
    sched_param p{};
    p.sched_priority = std::min(priority, sched_get_priority_max(SCHED_FIFO));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

bool try_real_time() {
    if (try_fifo(wanted_rt_priority))
        return true;
    // An unprivileged user may have a real-time allowance (RLIMIT_RTPRIO).
    rlimit lim{};
    if (getrlimit(RLIMIT_RTPRIO, &lim) != 0 || lim.rlim_cur == 0)
        return false;
    const auto allowed = std::min<rlim_t>(lim.rlim_cur, static_cast<rlim_t>(wanted_rt_priority));
    return try_fifo(static_cast<int>(allowed));
}

// On Linux the nice value of PRIO_PROCESS 0 belongs to the calling thread.
bool try_lower_nice() {
    if (setpriority(PRIO_PROCESS, 0, -20) == 0)
        return true;
    rlimit lim{};
    if (getrlimit(RLIMIT_NICE, &lim) != 0 || lim.rlim_cur <= 20)
        return false;
    const int best = 20 - static_cast<int>(std::min<rlim_t>(lim.rlim_cur, 40));
    return setpriority(PRIO_PROCESS, 0, best) == 0;
}

} // namespace

TimingPriority raise_timing_priority() {
#if defined(__linux__)
    // Sleeps end as close to their deadline as the timer allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    if (try_real_time())
        return TimingPriority::RealTime;
    if (try_lower_nice())
        return TimingPriority::Raised;
    return TimingPriority::Normal;
}

// Scheduling belongs to the thread and ends with it.
void end_timing_priority() {}

} // namespace zeb
