#include "ptt/keyers.h"

#include <algorithm>
#include <array>

namespace zeb {
namespace {

using namespace std::chrono_literals;
using Duration = KeyerTiming::duration;
using TimePoint = KeyerTiming::time_point;

// A character waiting when the previous one ends follows on its stop element
// unless the keyer is this late already (it was held up): then it restarts.
constexpr Duration follow_on_slack = 1ms;

// The receiver closes its end when it goes, so that later codes are refused.
struct CloseOnExit {
    CodeChannel& channel;
    ~CloseOnExit() { channel.close(); }
};

// The thread's timing set-up lasts as long as the keyer runs.
struct TimedThread {
    KeyerTiming& timing;
    explicit TimedThread(KeyerTiming& t) : timing(t) { timing.prepare_thread(); }
    TimedThread(const TimedThread&) = delete;
    TimedThread& operator=(const TimedThread&) = delete;
    ~TimedThread() { timing.finish_thread(); }
};

// Edges are kept as bit counts from an origin, so that adding 22.0022 ms
// durations never drifts.
struct Schedule {
    TimePoint origin;
    double offset_bits = 0;
    double bit_seconds = 0;

    TimePoint edge() const {
        return origin + std::chrono::round<Duration>(std::chrono::duration<double>(offset_bits * bit_seconds));
    }
    void restart(TimePoint at) { origin = at, offset_bits = 0; }
};

// Mark is the line's rest, the cleared level unless inverted.
void drive(const SoftKeyerJob& job, bool mark) {
    const bool on = mark == job.invert;
    switch (job.line) {
    case FskLine::TxD: job.port->set_break(on); break;
    case FskLine::Rts: job.port->set_rts(on); break;
    case FskLine::Dtr: job.port->set_dtr(on); break;
    }
}

struct Element {
    bool mark;
    double bits;
};

std::array<Element, 7> elements(std::uint8_t code, double stop_bits) {
    std::array<Element, 7> e{};
    e[0] = {false, 1.0};
    for (int i = 0; i < 5; ++i)
        e[static_cast<std::size_t>(i) + 1] = {((code >> i) & 1) != 0, 1.0};
    e[6] = {true, stop_bits};
    return e;
}

// A cancel stops the character at its next edge, with the line at mark.
// True when the whole character went out.
bool send_character(const SoftKeyerJob& job, Schedule& s, std::uint8_t code) {
    KeyerTiming& t = *job.timing;
    for (const Element& e : elements(code, job.stop_bits)) {
        wait_until(t, s.edge());
        if (job.link->cancel.load()) {
            drive(job, true);
            return false;
        }
        drive(job, e.mark);
        s.offset_bits += e.bits;
    }
    // The stop element is held in full before the next code is taken.
    wait_until(t, std::min(s.edge(), t.now() + 1s));
    return true;
}

} // namespace

void run_soft_keyer(const SoftKeyerJob& job) {
    CloseOnExit closer{job.link->channel};
    KeyerTiming& t = *job.timing;
    const TimedThread timed{t};
    drive(job, true);
    Schedule s{t.now(), 0, job.bit_seconds};
    const Duration slack = std::min(follow_on_slack, std::chrono::round<Duration>(
                                                         std::chrono::duration<double>(job.bit_seconds)));
    bool sent_whole = false;
    for (;;) {
        auto code = job.link->channel.try_receive();
        const bool waiting = code.has_value();
        if (!waiting)
            code = job.link->channel.receive();
        if (!code)
            break;
        if (job.link->cancel.load()) {
            sent_whole = false;
        } else {
            // Straight on from the last stop element, or afresh after a pause
            // or a hold-up (never rushing edges to catch up).
            const TimePoint now = t.now();
            if (!(sent_whole && waiting) || s.edge() + slack < now)
                s.restart(now);
            sent_whole = send_character(job, s, *code);
        }
        job.link->backlog.fetch_sub(1);
    }
    drive(job, true);
}

void run_uart_keyer(const UartKeyerJob& job) {
    CloseOnExit closer{job.link->channel};
    KeyerTiming& t = *job.timing;
    std::optional<TimePoint> last;
    while (const auto code = job.link->channel.receive()) {
        const auto cancelled = [&] { return job.link->cancel.load(); };
        // One character at a time: wait until the driver has let the last one go.
        for (int i = 0; i < 2000 && !cancelled(); ++i) {
            const auto queued = job.port->output_queued();
            if (!queued || *queued == 0)
                break;
            t.sleep_for(1ms);
        }
        if (last && !cancelled()) {
            const TimePoint due = *last + job.char_time;
            const TimePoint now = t.now();
            if (now < due)
                t.sleep_for(due - now);
        }
        if (!cancelled()) {
            const std::uint8_t byte = *code & 0x1F;
            job.port->write(std::span(&byte, 1));
            last = t.now();
        }
        job.link->backlog.fetch_sub(1);
    }
}

} // namespace zeb
