#pragma once
// Scheduling for threads that must meet deadlines to a fraction of a millisecond.

namespace zeb {

enum class TimingPriority { RealTime, Raised, Normal };

// Raises the calling thread as far as the system permits: real-time first,
// else a better share of the processor, else nothing. Never fails. On
// Windows it also sets the system timer to 1 ms, which end_timing_priority
// gives back.
TimingPriority raise_timing_priority();

// Called by the same thread when its timed work is over: undoes what
// raise_timing_priority changed beyond the thread (the timer resolution on
// Windows; nothing on Linux). Harmless without a raise before it.
void end_timing_priority();

const char* priority_name(TimingPriority p);

} // namespace zeb
