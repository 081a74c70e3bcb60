#pragma once
// Scheduling for threads that must meet deadlines to a fraction of a millisecond.

namespace zeb {

enum class TimingPriority { RealTime, Raised, Normal };

// Raises the calling thread as far as the system permits: real-time first,
// else a better share of the processor, else nothing. Never fails.
TimingPriority raise_timing_priority();

const char* priority_name(TimingPriority p);

} // namespace zeb
