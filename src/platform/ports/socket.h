#pragma once
// Sockets: UDP datagrams to a host (multicast included) and a TCP server on
// the loopback interface, both never waiting unless asked to. The system's
// sockets come from make_system_sockets(); tests use a fake of Sockets.
#include "util/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// "host:port", "1.2.3.4:port" or "[v6 address]:port"; white space around it
// ignored. The error is an Italian sentence naming the text.
Result<HostPort> parse_host_port(const std::string& text);

class UdpSender {
public:
    virtual ~UdpSender() = default;
    // One datagram; empty when it went, otherwise the system's error text.
    virtual std::string send(std::span<const std::uint8_t> bytes) = 0;
};

class UdpReceiver {
public:
    virtual ~UdpReceiver() = default;
    virtual std::uint16_t port() const = 0;
    // The next datagram, waiting up to the timeout; nothing when none came.
    virtual std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout) = 0;
};

// What one read or write on a connection did.
struct IoResult {
    std::size_t bytes = 0; // moved this time (0: nothing waiting, or no room)
    bool closed = false;   // the peer has gone or the connection failed
    std::string error;     // the system's text when it failed
};

class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // Neither waits: what has arrived, and as much as the system takes now.
    virtual IoResult read(std::span<std::uint8_t> into) = 0;
    virtual IoResult write(std::span<const std::uint8_t> bytes) = 0;
};

class TcpListener {
public:
    virtual ~TcpListener() = default;
    virtual std::uint16_t port() const = 0;
    // A client that has connected, or nothing; never waits.
    virtual std::unique_ptr<TcpConnection> accept() = 0;
};

class Sockets {
public:
    virtual ~Sockets() = default;
    // Resolves the host (this may wait on the name service), then aims every
    // datagram at it; ttl is the hop limit of multicast datagrams.
    virtual Result<std::unique_ptr<UdpSender>> udp_sender(const HostPort& to, unsigned ttl) = 0;
    // Bound to 127.0.0.1; port 0 takes a free one.
    virtual Result<std::unique_ptr<UdpReceiver>> udp_receiver(std::uint16_t port) = 0;
    virtual Result<std::unique_ptr<TcpListener>> tcp_listener(std::uint16_t port) = 0;
    // A client of a server on 127.0.0.1, non-blocking once connected.
    virtual Result<std::unique_ptr<TcpConnection>> tcp_connect(std::uint16_t port) = 0;
};

std::unique_ptr<Sockets> make_system_sockets();

} // namespace zeb
