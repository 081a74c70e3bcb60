/*
 * Decodes audio on a worker thread, so that feeding costs no more than a copy. feed() fills a ring
 * and wakes loop(), which takes up to 2048 samples at a time, runs the decoder with the lock
 * released and publishes snapshots as it goes. mu_ guards the ring, counters, pending settings,
 * calls and snapshot; once the thread runs, the decoder is used there alone. wake_ tells the
 * worker of work, idle_ tells wait_idle() of progress.
 */
#include "band/band_runner.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zeb {

// The calls the decoder reports, kept for the spot server and the like.
struct BandRunner::Collector final : BandEvents {
    explicit Collector(BandRunner& r) : runner(r) {}
    void on_call(const BandCall& c) override {
        // mu_ is not recursive, so the decoder must run with it released, as loop() does.
        std::lock_guard lock(runner.mu_);
        if (runner.calls_.size() >= MAX_CALLS) runner.calls_.erase(runner.calls_.begin());
        runner.calls_.push_back(c);
    }
    BandRunner& runner;
};

BandRunner::BandRunner(const BandConfig& config)
    : ring_(QUEUE), snapshot_(std::make_shared<BandSnapshot>()), band_(std::make_unique<BandDecoder>(config)) {
    // Started in the body, once the ring, snapshot and decoder that loop() uses exist.
    thread_ = std::thread([this] { loop(); });
}

BandRunner::~BandRunner() {
    {
        std::lock_guard lock(mu_);
        // Set under the lock: otherwise the worker could test it, miss the notify and sleep on,
        // and join() would hang.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BandRunner::feed(std::span<const float> samples) {
    {
        std::lock_guard lock(mu_);
        const std::size_t room = QUEUE - count_;
        const std::size_t n = std::min(room, samples.size());
        dropped_ += samples.size() - n;
        for (std::size_t i = 0; i < n;) {
            // At most two runs: with head_ + count_ at 131000 and 200 samples, 72 fill the ring's
            // end and 128 go to its start.
            const std::size_t at = (head_ + count_) % QUEUE;
            const std::size_t run = std::min(n - i, QUEUE - at);
            std::copy_n(samples.data() + i, run, ring_.data() + at);
            count_ += run;
            i += run;
        }
        // Dropped samples are left out, or done_ could never catch up and wait_idle() would time
        // out.
        fed_ += n;
    }
    wake_.notify_one();
}

void BandRunner::configure(const BandConfig& config) {
    {
        std::lock_guard lock(mu_);
        pending_ = config;
    }
    wake_.notify_one();
}

std::shared_ptr<const BandSnapshot> BandRunner::snapshot() const {
    std::lock_guard lock(mu_);
    return snapshot_;
}

std::vector<BandCall> BandRunner::take_calls() {
    std::lock_guard lock(mu_);
    return std::exchange(calls_, {});
}

std::uint64_t BandRunner::dropped() const {
    std::lock_guard lock(mu_);
    return dropped_;
}

bool BandRunner::wait_idle(double timeout_s) {
    std::unique_lock lock(mu_);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeout_s), [this] { return done_ == fed_; });
}

// Up to one block of waiting samples (the lock held for the copy only).
std::size_t BandRunner::take(std::vector<float>& out) {
    const std::size_t n = std::min(count_, out.size());
    for (std::size_t i = 0; i < n; ++i) out[i] = ring_[(head_ + i) % QUEUE];
    head_ = (head_ + n) % QUEUE;
    count_ -= n;
    return n;
}

void BandRunner::publish(const BandDecoder& band) {
    // Built before locking, so readers wait only for the pointer's swap and may keep an older
    // snapshot.
    auto s = std::make_shared<BandSnapshot>();
    s->channels = band.channels();
    s->now_s = band.now_s();
    std::lock_guard lock(mu_);
    snapshot_ = std::move(s);
}

void BandRunner::loop() {
    Collector collector(*this);
    band_->events = &collector;
    std::vector<float> block(2048);
    double published_at = -1;
    for (;;) {
        std::size_t n = 0;
        std::optional<BandConfig> config;
        {
            std::unique_lock lock(mu_);
            wake_.wait(lock, [this] { return stop_ || count_ > 0 || pending_; });
            // Samples still queued at this point are not decoded.
            if (stop_) return;
            config = std::exchange(pending_, std::nullopt);
            n = take(block);
        }
        if (config) band_->configure(*config);
        band_->process(std::span<const float>(block.data(), n));
        bool caught_up = false;
        {
            std::lock_guard lock(mu_);
            caught_up = count_ == 0;
        }
        // A tenth of a second of audio between snapshots, and one whenever
        // the queue runs dry.
        if (caught_up || band_->now_s() - published_at >= 0.1 || config) {
            publish(*band_);
            published_at = band_->now_s();
        }
        {
            std::lock_guard lock(mu_);
            // Counted after publish(), so a true wait_idle() means the snapshot already covers
            // these samples.
            done_ += n;
        }
        idle_.notify_all();
    }
}

} // namespace zeb
