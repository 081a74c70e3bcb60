#include "platform/ports/thread_priority.h"

#include <windows.h>

// Needs the types of windows.h.
#include <timeapi.h>

namespace zeb {
namespace {

// Each timeBeginPeriod needs its own timeEndPeriod; the flag keeps a thread's
// pair balanced.
thread_local bool timer_raised = false;

} // namespace

TimingPriority raise_timing_priority() {
    // Sleeps otherwise end on the default 15.6 ms tick.
    if (!timer_raised) timer_raised = timeBeginPeriod(1) == TIMERR_NOERROR;
    const HANDLE self = GetCurrentThread();
    if (SetThreadPriority(self, THREAD_PRIORITY_TIME_CRITICAL)) return TimingPriority::RealTime;
    if (SetThreadPriority(self, THREAD_PRIORITY_HIGHEST)) return TimingPriority::Raised;
    return TimingPriority::Normal;
}

void end_timing_priority() {
    if (timer_raised) timeEndPeriod(1);
    timer_raised = false;
}

} // namespace zeb
