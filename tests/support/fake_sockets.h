/*
 * Test code gets senders, receivers, listeners and connections from one object, and their traffic
 * stays in the process. A UDP send is recorded first, then copied to the inbox registered for the
 * destination port, where a receiver waits for it. A TCP connect builds a shared pipe, queues the
 * server end in the listener's backlog and returns the client end at once, without waiting for an
 * accept. Senders refer back to the object and must not be used after it is destroyed; the other
 * endpoints share ownership of their queues.
 */
#pragma once
// Sockets in memory: datagrams are written down (and reach a fake receiver
// on their port), TCP clients meet the fake listener on their port through a
// pair of byte queues. Safe to use from several threads.
#include "platform/ports/socket.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

namespace zeb::test {

class FakeSockets final : public Sockets {
public:
    struct Datagram {
        HostPort to;
        unsigned ttl = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Set by the test: a non-empty text makes that step fail with it.
    void fail_open(std::string why) { with_lock([&] { fail_open_ = std::move(why); }); }
    void fail_send(std::string why) { with_lock([&] { fail_send_ = std::move(why); }); }
    // The most one TCP write takes (a slow peer).
    void limit_writes(std::size_t bytes) { with_lock([&] { write_limit_ = bytes; }); }

    std::vector<Datagram> sent() const {
        std::lock_guard lock(m_);
        return sent_;
    }
    int senders_opened() const {
        std::lock_guard lock(m_);
        return senders_opened_;
    }
    // Waits (up to the timeout) until at least n datagrams have gone.
    bool wait_sent(std::size_t n, std::chrono::milliseconds timeout) const {
        // The predicate looks at the whole record, so datagrams sent before the call count too.
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, timeout, [&] { return sent_.size() >= n; });
    }

    Result<std::unique_ptr<UdpSender>> udp_sender(const HostPort& to, unsigned ttl) override {
        std::lock_guard lock(m_);
        // Only opening a sender looks at this text; receivers, listeners and connections still
        // open. A failed attempt isn't counted in senders_opened_.
        if (!fail_open_.empty()) return Error{fail_open_};
        ++senders_opened_;
        return std::unique_ptr<UdpSender>(std::make_unique<Sender>(*this, to, ttl));
    }
    Result<std::unique_ptr<UdpReceiver>> udp_receiver(std::uint16_t port) override {
        std::lock_guard lock(m_);
        // Port 0 asks for a free port. UDP and TCP draw from the same counter, so the first such
        // request gets 40000 and the next 40001, whichever kind it is.
        const std::uint16_t p = port ? port : next_port_++;
        auto& box = inboxes_[p];
        // An existing inbox is reused: two receivers on one port compete for the same queue, and a
        // receiver opened later finds whatever an earlier one left unread.
        if (!box) box = std::make_shared<Inbox>();
        return std::unique_ptr<UdpReceiver>(std::make_unique<Receiver>(p, box));
    }
    Result<std::unique_ptr<TcpListener>> tcp_listener(std::uint16_t port) override {
        std::lock_guard lock(m_);
        const std::uint16_t p = port ? port : next_port_++;
        // An expired entry means the former listener is gone, so its port can be taken again.
        if (listeners_.count(p) && !listeners_[p].expired()) return Error{"Address already in use"};
        auto backlog = std::make_shared<Backlog>();
        listeners_[p] = backlog;
        return std::unique_ptr<TcpListener>(std::make_unique<Listener>(p, backlog));
    }
    Result<std::unique_ptr<TcpConnection>> tcp_connect(std::uint16_t port) override {
        std::shared_ptr<Backlog> backlog;
        auto pipe = std::make_shared<Pipe>();
        {
            std::lock_guard lock(m_);
            auto it = listeners_.find(port);
            if (it != listeners_.end()) backlog = it->second.lock();
            // The limit is copied at connect time, so a later limit_writes affects new connections
            // only.
            pipe->write_limit = write_limit_;
        }
        if (!backlog) return Error{"Connection refused"};
        backlog->push(std::make_unique<End>(pipe, 1));
        return std::unique_ptr<TcpConnection>(std::make_unique<End>(pipe, 0));
    }

private:
    struct Inbox {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::vector<std::uint8_t>> q;
    };
    class Sender final : public UdpSender {
    public:
        Sender(FakeSockets& f, HostPort to, unsigned ttl) : f_(f), to_(std::move(to)), ttl_(ttl) {}
        std::string send(std::span<const std::uint8_t> bytes) override { return f_.deliver(to_, ttl_, bytes); }

    private:
        FakeSockets& f_;
        HostPort to_;
        unsigned ttl_;
    };
    class Receiver final : public UdpReceiver {
    public:
        Receiver(std::uint16_t port, std::shared_ptr<Inbox> box) : port_(port), box_(std::move(box)) {}
        std::uint16_t port() const override { return port_; }
        std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout) override {
            std::unique_lock lock(box_->m);
            // Running out of time gives nullopt, whereas an empty datagram comes back as an empty
            // vector.
            if (!box_->cv.wait_for(lock, timeout, [&] { return !box_->q.empty(); })) return std::nullopt;
            auto d = std::move(box_->q.front());
            box_->q.pop_front();
            return d;
        }

    private:
        std::uint16_t port_;
        std::shared_ptr<Inbox> box_;
    };
    // Two byte queues, one per direction; side 0 is the client.
    struct Pipe {
        std::mutex m;
        // Indexed by the side that reads: to[0] holds bytes for the client, to[1] bytes for the
        // server.
        std::deque<std::uint8_t> to[2];
        bool gone[2] = {false, false};
        std::size_t write_limit = std::numeric_limits<std::size_t>::max();
    };
    class End final : public TcpConnection {
    public:
        End(std::shared_ptr<Pipe> p, int side) : p_(std::move(p)), side_(side) {}
        ~End() override {
            std::lock_guard lock(p_->m);
            // Bytes already written stay queued, so the peer can still read them after this end is
            // gone.
            p_->gone[side_] = true;
        }
        IoResult read(std::span<std::uint8_t> into) override {
            std::lock_guard lock(p_->m);
            auto& q = p_->to[side_];
            const std::size_t n = std::min(into.size(), q.size());
            std::copy_n(q.begin(), n, into.begin());
            q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
            // Never blocks: an empty queue gives 0 bytes. The end is reported only once the queue
            // is drained and the peer gone. With 5 bytes left and a buffer of 3, reads give 3,
            // then 2, then 0 with the flag set. An empty buffer also reads 0 bytes, so it is
            // excluded.
            return {n, n == 0 && p_->gone[1 - side_] && !into.empty(), {}};
        }
        IoResult write(std::span<const std::uint8_t> bytes) override {
            std::lock_guard lock(p_->m);
            if (p_->gone[1 - side_]) return {0, true, "Broken pipe"};
            // The limit applies per call, not to the queue. With a limit of 4, writing 10 bytes
            // returns 4 and the caller must offer the other 6 again.
            const std::size_t n = std::min(bytes.size(), p_->write_limit);
            p_->to[1 - side_].insert(p_->to[1 - side_].end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            return {n, false, {}};
        }

    private:
        std::shared_ptr<Pipe> p_;
        int side_;
    };
    struct Backlog {
        std::mutex m;
        std::deque<std::unique_ptr<TcpConnection>> q;
        void push(std::unique_ptr<TcpConnection> c) {
            std::lock_guard lock(m);
            q.push_back(std::move(c));
        }
    };
    class Listener final : public TcpListener {
    public:
        Listener(std::uint16_t port, std::shared_ptr<Backlog> b) : port_(port), b_(std::move(b)) {}
        std::uint16_t port() const override { return port_; }
        std::unique_ptr<TcpConnection> accept() override {
            std::lock_guard lock(b_->m);
            // Returns null at once when no client is waiting, so callers have to poll.
            if (b_->q.empty()) return nullptr;
            auto c = std::move(b_->q.front());
            b_->q.pop_front();
            return c;
        }

    private:
        std::uint16_t port_;
        std::shared_ptr<Backlog> b_;
    };

    std::string deliver(const HostPort& to, unsigned ttl, std::span<const std::uint8_t> bytes) {
        std::shared_ptr<Inbox> box;
        {
            std::lock_guard lock(m_);
            if (!fail_send_.empty()) return fail_send_;
            sent_.push_back({to, ttl, {bytes.begin(), bytes.end()}});
            // Matched by port alone; the host is only recorded. Without an inbox the datagram
            // still counts as sent, but a receiver opened later won't see it.
            if (auto it = inboxes_.find(to.port); it != inboxes_.end()) box = it->second;
        }
        // m_ is released before the inbox lock is taken, so the two are never held together here.
        cv_.notify_all();
        if (box) {
            std::lock_guard lock(box->m);
            box->q.emplace_back(bytes.begin(), bytes.end());
            box->cv.notify_all();
        }
        return {};
    }
    template <class F> void with_lock(F f) {
        std::lock_guard lock(m_);
        f();
    }

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::string fail_open_, fail_send_;
    std::size_t write_limit_ = std::numeric_limits<std::size_t>::max();
    std::vector<Datagram> sent_;
    int senders_opened_ = 0;
    std::uint16_t next_port_ = 40000;
    std::map<std::uint16_t, std::shared_ptr<Inbox>> inboxes_;
    // Weak, so that the listener decides how long its backlog lives. Once it goes, connects are
    // refused and clients not yet accepted see their peer gone.
    std::map<std::uint16_t, std::weak_ptr<Backlog>> listeners_;
};

} // namespace zeb::test
