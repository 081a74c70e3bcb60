#pragma once
// The band decoder on a thread of its own. The frame hands it the same
// samples as the main receiver (a copy into a fixed ring, under a lock held
// only for that copy) and reads what it shows from snapshots; the frame's
// time does not grow with the number of channels.
#include "band/band_decoder.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace zeb {

struct BandSnapshot {
    std::vector<ChannelView> channels; // by Mark, lowest first
    double now_s = 0;                  // audio decoded so far
};

class BandRunner {
public:
    static constexpr std::size_t QUEUE = 1u << 17; // samples waiting at most (about 12 s)
    static constexpr std::size_t MAX_CALLS = 256;  // calls heard and not yet taken

    explicit BandRunner(const BandConfig& config);
    ~BandRunner(); // stops and joins the thread
    BandRunner(const BandRunner&) = delete;
    BandRunner& operator=(const BandRunner&) = delete;

    // From the frame: never waits for the decoding. Samples that find the
    // queue full are dropped and counted.
    void feed(std::span<const float> samples);
    // Taken by the thread before its next block.
    void configure(const BandConfig& config);
    std::shared_ptr<const BandSnapshot> snapshot() const;
    // The calls heard since the last take, oldest first.
    std::vector<BandCall> take_calls();
    std::uint64_t dropped() const;
    // Waits until every sample fed so far has been decoded and a snapshot
    // made of it (for tests and the end of a file); false on timeout.
    bool wait_idle(double timeout_s);

private:
    struct Collector;
    void loop();
    std::size_t take(std::vector<float>& out);
    void publish(const BandDecoder& band);

    mutable std::mutex mu_;
    std::condition_variable wake_, idle_;
    std::vector<float> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t fed_ = 0, done_ = 0, dropped_ = 0;
    std::optional<BandConfig> pending_;
    std::shared_ptr<const BandSnapshot> snapshot_;
    std::vector<BandCall> calls_;
    bool stop_ = false;
    std::unique_ptr<BandDecoder> band_; // the thread's alone
    std::thread thread_;
};

} // namespace zeb
