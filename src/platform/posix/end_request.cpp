#include "platform/ports/end_request.h"

#include <atomic>
#include <csignal>

namespace zeb::platform {

namespace {

// A signal handler can reach nothing but a lock-free flag of the process.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_signal(int) { requested.store(true); }

} // namespace

void catch_end_requests() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // Once: the next one has the default effect. No SA_RESTART: a blocking
    // wait comes back, so the loop sees the flag soon.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool end_requested() { return requested.load(); }

void end_done() {}

} // namespace zeb::platform
