// The logger link's thread.
#include "network/logger_link.h"

namespace zeb {

namespace {
// Beyond this many datagrams waiting, the oldest go (a stuck network must
// not grow the queue without end; the log keeps every QSO anyway).
constexpr std::size_t max_waiting = 256;
} // namespace

// thread_ is the last member declared, so the mutex, the queue and the settings that run() uses
// all exist before the thread starts.
LoggerLink::LoggerLink(Sockets& net, std::chrono::milliseconds pulse)
    : net_(net), pulse_(pulse), thread_([this] { run(); }) {}

// Wakes the thread and waits for it to finish. Datagrams still queued are not sent, as run() looks
// at stop_ before it takes the queue.
LoggerLink::~LoggerLink() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
}

void LoggerLink::configure(const LoggerSettings& settings) {
    {
        std::lock_guard lock(m_);
        if (settings == settings_) return;
        settings_ = settings;
        // The thread works on its own copy of the settings and sees by this number that the copy
        // is out of date. What was queued for the old address goes, and with last_status_ empty
        // the next status is sent even if unchanged.
        ++generation_;
        queue_.clear();
        last_status_.reset();
        last_error_.clear();
    }
    cv_.notify_one();
}

void LoggerLink::status(const wsjtx::Status& s) {
    {
        std::lock_guard lock(m_);
        if (!settings_.enabled || last_status_ == s) return;
        last_status_ = s;
    }
    // push() locks m_ itself, and one thread cannot lock a std::mutex twice, so the block above
    // has to end first.
    push(wsjtx::status(id, s));
}

void LoggerLink::qso_logged(const QsoEntry& q, const std::string& my_call) {
    push(wsjtx::qso_logged(id, q, my_call));
    push(wsjtx::logged_adif(id, q));
}

void LoggerLink::push(wsjtx::Datagram d) {
    {
        std::lock_guard lock(m_);
        if (!settings_.enabled) return;
        if (queue_.size() >= max_waiting) queue_.pop_front();
        queue_.push_back(std::move(d));
    }
    cv_.notify_one();
}

std::optional<std::string> LoggerLink::take_error() {
    std::lock_guard lock(m_);
    return std::exchange(error_, std::nullopt);
}

std::uint64_t LoggerLink::sent() const {
    std::lock_guard lock(m_);
    return sent_;
}

void LoggerLink::run() {
    using Clock = std::chrono::steady_clock;
    std::uint64_t generation = 0;
    LoggerSettings settings;
    std::unique_ptr<UdpSender> sender;
    Clock::time_point next_beat = Clock::time_point::max();
    // To be called without m_ held. A failure under settings that were replaced meanwhile is
    // dropped, and so is a repeat of the last text.
    const auto report = [&](const std::string& why) {
        std::lock_guard lock(m_);
        if (why == last_error_ || generation != generation_) return;
        last_error_ = why;
        error_ = "Invio al logger (" + settings.address + ") non riuscito: " + why;
    };
    for (;;) {
        std::deque<wsjtx::Datagram> batch;
        {
            std::unique_lock lock(m_);
            cv_.wait_until(lock, next_beat, [&] { return stop_ || generation != generation_ || !queue_.empty(); });
            if (stop_) break;
            if (generation != generation_) {
                generation = generation_;
                settings = settings_;
                sender.reset();
                // A new address gets a heartbeat at once; while disabled, max() means that none
                // falls due.
                next_beat = settings.enabled ? Clock::now() : Clock::time_point::max();
            }
            // Taken whole under the lock and sent without it, so that a slow name lookup or send
            // does not hold up push().
            batch.swap(queue_);
        }
        if (!settings.enabled) continue;
        if (Clock::now() >= next_beat) {
            batch.push_front(wsjtx::heartbeat(id, ZEB_VERSION, ""));
            next_beat = Clock::now() + pulse_;
        }
        if (!sender) {
            auto to = parse_host_port(settings.address);
            auto opened = to ? net_.udp_sender(to.value(), settings.ttl) : Result<std::unique_ptr<UdpSender>>(Error{to.error()});
            if (!opened) {
                // sender stays null, so the next batch or heartbeat tries to open it again; this
                // batch is gone.
                report(opened.error());
                continue;
            }
            sender = std::move(opened).value();
        }
        for (const auto& d : batch) {
            const std::string why = sender->send(d);
            if (!why.empty()) {
                report(why);
                continue;
            }
            std::lock_guard lock(m_);
            ++sent_;
            // After a send that worked, the same error counts as new and is shown again.
            last_error_.clear();
        }
    }
    // Loggers drop a client that says it closes, instead of waiting for its pulse.
    if (sender) sender->send(wsjtx::close(id));
}

} // namespace zeb
