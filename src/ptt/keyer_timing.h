#pragma once
// Time as the keyer threads see it: the monotonic clock and the thread's
// scheduling, or a test's own time.
#include <chrono>
#include <memory>

namespace zeb {

class KeyerTiming {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;
    virtual ~KeyerTiming() = default;
    // Called once by a keyer thread before it sends anything.
    virtual void prepare_thread() = 0;
    // Called once by the same thread when it has finished sending.
    virtual void finish_thread() = 0;
    virtual time_point now() = 0;
    virtual void sleep_for(duration d) = 0;
    // One step of a busy wait.
    virtual void pause() = 0;
};

// The monotonic clock; threads get real-time priority where permitted.
std::shared_ptr<KeyerTiming> system_keyer_timing();

// Sleeps until about 2 ms before the instant, then spins on the clock: the
// sleep alone wakes too late by up to a scheduler tick.
void wait_until(KeyerTiming& timing, KeyerTiming::time_point when);

} // namespace zeb
