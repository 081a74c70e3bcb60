#pragma once
// An unbounded first-in first-out channel of codes between the GUI thread and
// one keyer thread. Either end may close it; the receiver still gets what was
// sent before the close.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace zeb {

class CodeChannel {
public:
    // False when the channel is closed: the code was not taken.
    bool send(std::uint8_t code) {
        {
            std::lock_guard lock(m_);
            if (closed_)
                return false;
            codes_.push_back(code);
        }
        ready_.notify_one();
        return true;
    }

    // Waits for a code; nothing once the channel is closed and empty.
    std::optional<std::uint8_t> receive() {
        std::unique_lock lock(m_);
        ready_.wait(lock, [&] { return !codes_.empty() || closed_; });
        return take();
    }

    std::optional<std::uint8_t> try_receive() {
        std::lock_guard lock(m_);
        return take();
    }

    void close() {
        {
            std::lock_guard lock(m_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::optional<std::uint8_t> take() {
        if (codes_.empty())
            return std::nullopt;
        const std::uint8_t c = codes_.front();
        codes_.pop_front();
        return c;
    }

    std::mutex m_;
    std::condition_variable ready_;
    std::deque<std::uint8_t> codes_;
    bool closed_ = false;
};

} // namespace zeb
