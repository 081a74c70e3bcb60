#pragma once
// The link to the operator's logger: WSJT-X's UDP messages sent from a thread
// of their own, so that neither a slow name service nor a failing network
// holds up the caller. The log itself never depends on a datagram.
#include "network/wsjtx.h"
#include "platform/ports/socket.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zeb {

struct LoggerSettings {
    bool enabled = false;
    std::string address = "127.0.0.1:2237";
    unsigned ttl = 1;
    bool operator==(const LoggerSettings&) const = default;
};

class LoggerLink {
public:
    static constexpr const char* id = "ZEB-TTY";

    explicit LoggerLink(Sockets& net, std::chrono::milliseconds pulse = std::chrono::seconds(15));
    LoggerLink(const LoggerLink&) = delete;
    LoggerLink& operator=(const LoggerLink&) = delete;
    ~LoggerLink();

    // Cheap to call every frame: only a change reaches the thread.
    void configure(const LoggerSettings& settings);
    // Sent when it differs from the last one sent (and after a new address).
    void status(const wsjtx::Status& s);
    // QSO Logged and Logged ADIF of a saved entry.
    void qso_logged(const QsoEntry& q, const std::string& my_call);

    // A failure not shown yet (each one once, until a send succeeds again).
    std::optional<std::string> take_error();
    // Datagrams handed to the system so far.
    std::uint64_t sent() const;

private:
    void run();
    void push(wsjtx::Datagram d);

    Sockets& net_;
    std::chrono::milliseconds pulse_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    LoggerSettings settings_;
    std::uint64_t generation_ = 0;
    std::optional<wsjtx::Status> last_status_;
    std::deque<wsjtx::Datagram> queue_;
    std::optional<std::string> error_;
    std::string last_error_;
    std::uint64_t sent_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace zeb
