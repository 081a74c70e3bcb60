#pragma once
// A serial port that writes down every line change and byte with the time it
// happened, and a keyer time that moves only when allowed.
#include "ptt/keyer_timing.h"
#include "platform/ports/serial_port.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zeb::test {

using namespace std::chrono_literals;

// Time moves only when allowed. Frozen: sleeps and busy waits block until the
// test moves time on. Running (up to a limit, or without one): they move time
// on by themselves, so that every wait lands exactly on its instant.
class FakeTiming final : public KeyerTiming {
public:
    duration pause_step = std::chrono::microseconds(10);
    // Keyer threads that set up their timing, and that gave it back.
    std::atomic<int> prepared{0};
    std::atomic<int> finished{0};

    void prepare_thread() override { ++prepared; }
    void finish_thread() override { ++finished; }
    time_point now() override {
        std::lock_guard lock(m_);
        return t_;
    }
    void sleep_for(duration d) override {
        std::unique_lock lock(m_);
        const time_point until = t_ + d;
        block_until(lock, [&] { return t_ >= until || limit_ >= until; });
        move_to(until);
    }
    void pause() override {
        std::unique_lock lock(m_);
        const time_point seen = t_;
        block_until(lock, [&] { return t_ != seen || limit_ >= seen + pause_step; });
        if (t_ == seen)
            move_to(seen + pause_step);
    }
    void advance(duration d) {
        std::lock_guard lock(m_);
        move_to(t_ + d);
    }
    void advance_to(time_point at) {
        std::lock_guard lock(m_);
        move_to(at);
    }
    // The keyer's own waits may take time up to this instant.
    void run_until(time_point at) {
        std::lock_guard lock(m_);
        limit_ = at;
        changed_.notify_all();
    }
    void run(bool on) { run_until(on ? time_point::max() : time_point::min()); }
    // Waits until the keyer is held at the limit (a hang guard only).
    bool wait_blocked() {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, 20s, [&] { return blocked_ > 0; });
    }

private:
    template <class Ready> void block_until(std::unique_lock<std::mutex>& lock, Ready ready) {
        while (!ready()) {
            ++blocked_;
            changed_.notify_all();
            changed_.wait(lock);
            --blocked_;
        }
    }
    void move_to(time_point at) {
        if (at > t_)
            t_ = at;
        changed_.notify_all();
    }

    std::mutex m_;
    std::condition_variable changed_;
    time_point t_{std::chrono::seconds(1000)};
    time_point limit_ = time_point::min();
    int blocked_ = 0;
};

enum class PortOp { Rts, Dtr, Break, Write, Purge, Framing };

struct PortEvent {
    KeyerTiming::time_point at;
    PortOp op;
    int value; // level 0/1, the byte written, the purge kind, the stop bits asked
};

// Shared by the test and the port; outlives the port, which the keyer thread
// may be the last to let go of.
class PortLog {
public:
    explicit PortLog(std::function<KeyerTiming::time_point()> clock) : clock_(std::move(clock)) {}

    // How the port answers.
    bool accept_two_stop = true;
    bool accept_one_and_half = true;
    std::size_t queued = 0; // bytes the driver still holds; one leaves per query
    int framing_lines = -1; // lines_on of the last framing call

    void record(PortOp op, int value) {
        const auto at = clock_();
        std::lock_guard lock(m_);
        events_.push_back({at, op, value});
        changed_.notify_all();
    }
    std::vector<PortEvent> events() {
        std::lock_guard lock(m_);
        return events_;
    }
    std::vector<PortEvent> events(PortOp op) {
        std::vector<PortEvent> out;
        for (const auto& e : events())
            if (e.op == op)
                out.push_back(e);
        return out;
    }
    // The last level driven on a line; the system raises RTS and DTR at open.
    bool level(PortOp op) {
        const auto e = events(op);
        return e.empty() ? op != PortOp::Break : e.back().value != 0;
    }
    std::size_t take_queued() {
        std::lock_guard lock(m_);
        const std::size_t q = queued;
        if (queued > 0)
            --queued;
        return q;
    }
    void close() {
        std::lock_guard lock(m_);
        closed_ = true;
        changed_.notify_all();
    }
    bool closed() {
        std::lock_guard lock(m_);
        return closed_;
    }
    // Guards against a hang only: a working keyer gets there in milliseconds.
    bool wait_closed() {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, 20s, [&] { return closed_; });
    }
    bool wait_events(PortOp op, std::size_t n) {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, 20s, [&] {
            return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(),
                                                          [&](const PortEvent& e) { return e.op == op; })) >= n;
        });
    }

private:
    std::function<KeyerTiming::time_point()> clock_;
    std::mutex m_;
    std::condition_variable changed_;
    std::vector<PortEvent> events_;
    bool closed_ = false;
};

class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<PortLog> log) : log_(std::move(log)) {}
    ~FakeSerialPort() override { log_->close(); }

    void set_rts(bool on) override { log_->record(PortOp::Rts, on); }
    void set_dtr(bool on) override { log_->record(PortOp::Dtr, on); }
    void set_break(bool on) override { log_->record(PortOp::Break, on); }
    bool write(std::span<const std::uint8_t> bytes) override {
        for (auto b : bytes)
            log_->record(PortOp::Write, b);
        return true;
    }
    void purge(Purge what) override { log_->record(PortOp::Purge, what == Purge::All ? 2 : 1); }
    bool set_framing(unsigned, StopBits stop, bool lines_on) override {
        log_->record(PortOp::Framing, stop == StopBits::Two ? 2 : 1);
        log_->framing_lines = lines_on;
        return stop == StopBits::Two ? log_->accept_two_stop : log_->accept_one_and_half;
    }
    void set_write_timeout(std::chrono::milliseconds) override {}
    std::optional<std::size_t> output_queued() override { return log_->take_queued(); }

private:
    std::shared_ptr<PortLog> log_;
};

// Polls a condition the keyer thread makes true; the limit only ends a hang.
template <class Pred> bool eventually(Pred pred) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace zeb::test
