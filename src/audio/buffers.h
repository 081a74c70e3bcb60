#pragma once
// The sample stores shared between a stream callback and the GUI thread. They
// do no locking themselves: the stream holds its mutex around every call.
#include "audio/audio.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace zeb {

// Capture side: a callback's samples go in only while the buffer holds at
// most CAPTURE_LIMIT, so an undrained buffer stops growing (by at most one
// callback's worth past the limit). Returns whether they went in.
inline bool append_bounded(std::vector<float>& buffer, std::span<const float> samples) {
    if (buffer.size() > CAPTURE_LIMIT) return false;
    buffer.insert(buffer.end(), samples.begin(), samples.end());
    return true;
}

// Playback side: first-in first-out ring. Only push allocates (on the GUI
// thread); pop and clear never touch the heap, so the callback stays free of it.
class SampleFifo {
public:
    explicit SampleFifo(std::size_t capacity = 0) : ring_(capacity) {}

    void push(std::span<const float> s) {
        if (s.empty()) return;
        if (count_ + s.size() > ring_.size()) grow(count_ + s.size());
        std::size_t tail = (head_ + count_) % ring_.size();
        for (float v : s) {
            ring_[tail] = v;
            if (++tail == ring_.size()) tail = 0;
        }
        count_ += s.size();
    }

    // The front sample, or 0.0 (silence) when the queue is empty.
    float pop() {
        if (count_ == 0) return 0.0f;
        float v = ring_[head_];
        if (++head_ == ring_.size()) head_ = 0;
        --count_;
        return v;
    }

    void clear() {
        head_ = 0;
        count_ = 0;
    }
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return ring_.size(); }

private:
    void grow(std::size_t needed) {
        std::vector<float> grown(std::max(needed, ring_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ring_.size()];
        ring_ = std::move(grown);
        head_ = 0;
    }

    std::vector<float> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace zeb
