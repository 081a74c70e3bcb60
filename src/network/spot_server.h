#pragma once
// The spot server loggers connect to as to a skimmer: telnet on 127.0.0.1,
// "login: ", any call logs in, then DX-cluster spot lines. Never waits: a
// client that reads too slowly or has gone is dropped, the others go on.
#include "network/spot_line.h"
#include "platform/ports/socket.h"
#include "util/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeb {

// A call is spotted once per 10 minutes per frequency (within 0.5 kHz).
class SpotRepeats {
public:
    static constexpr std::chrono::minutes WINDOW{10};
    static constexpr double SAME_KHZ = 0.5;
    // True, and remembered, when the spot is not a repeat.
    bool fresh(const Spot& s, std::chrono::system_clock::time_point t);

private:
    struct Seen {
        std::string call;
        double khz;
        std::chrono::system_clock::time_point at;
    };
    std::vector<Seen> seen_; // within the window only
};

class SpotServer {
public:
    static constexpr std::size_t MAX_CLIENTS = 32;
    static constexpr std::size_t MAX_BEHIND = 64 * 1024; // bytes a client may have waiting
    static constexpr std::size_t MAX_LOGIN = 64;         // characters of the login line

    static Result<std::unique_ptr<SpotServer>> open(Sockets& sockets, std::uint16_t port, std::string my_call);
    ~SpotServer();
    std::uint16_t port() const { return listener_->port(); }
    void set_call(std::string my_call) { my_call_ = std::move(my_call); }

    // New clients, their logins, what they are owed.
    void poll();
    // To every logged-in client, unless it repeats an earlier one.
    void spot(const Spot& s, std::chrono::system_clock::time_point t);
    std::size_t clients() const { return clients_.size(); }
    std::size_t logged_in() const;

private:
    struct Client;
    SpotServer(std::unique_ptr<TcpListener> l, std::string my_call);
    void accept_new();
    bool read_from(Client& c); // false: drop it
    bool write_to(Client& c);  // false: drop it

    std::unique_ptr<TcpListener> listener_;
    std::string my_call_;
    std::vector<std::unique_ptr<Client>> clients_;
    SpotRepeats repeats_;
};

} // namespace zeb
