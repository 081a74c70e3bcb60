/*
 * Gives keyer threads the system's monotonic clock, sleep and priority calls, plus a precise wait.
 * The wait reads time and sleeps through the interface alone, so a test's clock can drive it.
 */
#include "ptt/keyer_timing.h"

#include "platform/ports/thread_priority.h"

#include <thread>

namespace zeb {
namespace {

class SystemKeyerTiming final : public KeyerTiming {
public:
    void prepare_thread() override { raise_timing_priority(); }
    void finish_thread() override { end_timing_priority(); }
    time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(duration d) override { std::this_thread::sleep_for(d); }
    void pause() override {}
};

} // namespace

std::shared_ptr<KeyerTiming> system_keyer_timing() { return std::make_shared<SystemKeyerTiming>(); }

void wait_until(KeyerTiming& timing, KeyerTiming::time_point when) {
    using namespace std::chrono_literals;
    for (;;) {
        const auto left = when - timing.now();
        if (left <= KeyerTiming::duration::zero())
            return;
        // With 10 ms left it sleeps 8 and then reads the clock again.
        if (left > 3ms)
            timing.sleep_for(left - 2ms);
        else
            timing.pause();
    }
}

} // namespace zeb
