// The system's sockets; socket_os.h (one per system) covers where Winsock and
// BSD sockets differ.
#include "platform/ports/socket.h"
#include "socket_os.h"

#include <cstring>
#include <utility>

namespace zeb {
namespace {

using sockos::Handle;

// One open socket, closed with its owner.
class Socket {
public:
    Socket() = default;
    // Copying is ruled out because two owners would close the same handle twice. That leaves no
    // move either, so the classes holding a Socket are made on the heap and passed on by
    // unique_ptr.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (h_ != sockos::invalid_handle) sockos::close_handle(h_);
    }
    // Empty when the socket is open; otherwise why not.
    std::string open(int family, int type) {
        // A failed session stops here with h_ still invalid, so the destructor has nothing to
        // close.
        if (std::string e = session_.error(); !e.empty()) return e;
        h_ = sockos::open_socket(family, type);
        return h_ == sockos::invalid_handle ? last_error_text() : std::string();
    }
    // Takes ownership of a handle that accept returned. The old value is overwritten without being
    // closed, so call this only on a Socket that has none yet.
    void adopt(Handle h) { h_ = h; }
    Handle get() const { return h_; }
    static std::string last_error_text() { return sockos::error_text(sockos::last_error()); }

private:
    sockos::Session session_; // before the handle: Winsock starts first, ends last
    Handle h_ = sockos::invalid_handle;
};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Asks the system instead of remembering the requested number: after a bind to port 0 this gives
// the port the system picked. 0 means the query failed.
std::uint16_t bound_port(Handle h) {
    sockaddr_in a{};
    sockos::Length len = sizeof a;
    if (getsockname(h, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

// Opens a socket bound to 127.0.0.1:port.
std::string open_bound(Socket& s, int type, std::uint16_t port) {
    if (std::string e = s.open(AF_INET, type); !e.empty()) return e;
    // This has to come before bind, which is where the system checks whether the address is in
    // use.
    if (type == SOCK_STREAM) sockos::reuse_address(s.get());
    const sockaddr_in a = loopback(port);
    if (bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return Socket::last_error_text();
    return {};
}

bool is_multicast(const sockaddr_storage& to) {
    if (to.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(to);
        return (ntohl(a.sin_addr.s_addr) >> 28) == 0xE; // 224.0.0.0/4
    }
    const auto& a = reinterpret_cast<const sockaddr_in6&>(to);
    return a.sin6_addr.s6_addr[0] == 0xFF;
}

class SystemUdpSender final : public UdpSender {
public:
    std::string open(const sockaddr* to, std::size_t len, unsigned ttl) {
        // The address is copied because udp_sender frees the resolver's list once a sender is
        // open. `len` must not exceed the size of sockaddr_storage.
        std::memcpy(&to_, to, len);
        len_ = static_cast<sockos::Length>(len);
        if (std::string e = s_.open(to->sa_family, SOCK_DGRAM); !e.empty()) return e;
        if (is_multicast(to_)) {
            const bool v4 = to->sa_family == AF_INET;
            // The hop limit goes up to 255, so a ttl of 300 becomes 255. It is set for multicast
            // only; unicast keeps the system's default.
            const int hops = static_cast<int>(ttl > 255 ? 255 : ttl);
            if (!sockos::set_option(s_.get(), v4 ? IPPROTO_IP : IPPROTO_IPV6,
                                    v4 ? IP_MULTICAST_TTL : IPV6_MULTICAST_HOPS, hops))
                return Socket::last_error_text();
        }
        return {};
    }
    // Not connected: a port where nobody listens is no error to report.
    std::string send(std::span<const std::uint8_t> bytes) override {
        const long n = sockos::send_to(s_.get(), bytes.data(), bytes.size(), reinterpret_cast<const sockaddr*>(&to_), len_);
        if (n < 0) return Socket::last_error_text();
        return {};
    }

private:
    Socket s_;
    sockaddr_storage to_{};
    sockos::Length len_ = 0;
};

class SystemUdpReceiver final : public UdpReceiver {
public:
    std::string open(std::uint16_t port) { return open_bound(s_, SOCK_DGRAM, port); }
    std::uint16_t port() const override { return bound_port(s_.get()); }
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout) override {
        // A timeout and a failed wait look the same to the caller: no datagram.
        if (sockos::wait_readable(s_.get(), static_cast<int>(timeout.count())) <= 0) return std::nullopt;
        // Larger than any UDP payload over IPv4 (65507 bytes), so none is cut short. An empty
        // datagram comes back as an empty vector, distinct from nullopt.
        std::vector<std::uint8_t> datagram(65536);
        const long n = sockos::recv_some(s_.get(), datagram.data(), datagram.size());
        if (n < 0) return std::nullopt;
        datagram.resize(static_cast<std::size_t>(n));
        return datagram;
    }

private:
    Socket s_;
};

class SystemTcpConnection final : public TcpConnection {
public:
    // Lets accept and tcp_connect put a handle in place before the object is handed out as a plain
    // TcpConnection.
    Socket& socket() { return s_; }
    IoResult read(std::span<std::uint8_t> into) override {
        // With an empty buffer recv could return 0, which the check below would take for the
        // peer's close.
        if (into.empty()) return {};
        const long n = sockos::recv_some(s_.get(), into.data(), into.size());
        if (n == 0) return {0, true, {}};
        return outcome(n);
    }
    IoResult write(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {};
        return outcome(sockos::send_some(s_.get(), bytes.data(), bytes.size()));
    }

private:
    // Sorts the result of a read or write. Would-block gives zero bytes without the end flag, so
    // the caller can try again later; other errors set the flag and carry the system's text. It
    // must run straight after the call, before anything else changes the last error.
    static IoResult outcome(long n) {
        if (n > 0) return {static_cast<std::size_t>(n), false, {}};
        const int err = sockos::last_error();
        if (sockos::would_block(err)) return {};
        return {0, true, sockos::error_text(err)};
    }
    Socket s_;
};

class SystemTcpListener final : public TcpListener {
public:
    std::string open(std::uint16_t port) {
        if (std::string e = open_bound(s_, SOCK_STREAM, port); !e.empty()) return e;
        // Non-blocking, so that accept returns at once when no client is waiting.
        if (listen(s_.get(), 16) != 0 || !sockos::set_nonblocking(s_.get())) return Socket::last_error_text();
        return {};
    }
    std::uint16_t port() const override { return bound_port(s_.get()); }
    std::unique_ptr<TcpConnection> accept() override {
        const Handle h = ::accept(s_.get(), nullptr, nullptr);
        // Null covers both nobody waiting and a failed accept.
        if (h == sockos::invalid_handle) return nullptr;
        auto c = std::make_unique<SystemTcpConnection>();
        // Adopted before the next step can fail, so that an early return closes the handle along
        // with `c`.
        c->socket().adopt(h);
        if (!sockos::set_nonblocking(h)) return nullptr;
        return c;
    }

private:
    Socket s_;
};

// Builds a T, runs its open with the given arguments and hands it out as its Base. On failure `p`
// goes out of scope, which closes whatever open had obtained.
template <class Base, class T, class... Args> Result<std::unique_ptr<Base>> opened(Args&&... args) {
    auto p = std::make_unique<T>();
    if (std::string e = p->open(std::forward<Args>(args)...); !e.empty()) return Error{e};
    return std::unique_ptr<Base>(std::move(p));
}

class SystemSockets final : public Sockets {
public:
    Result<std::unique_ptr<UdpSender>> udp_sender(const HostPort& to, unsigned ttl) override;
    Result<std::unique_ptr<UdpReceiver>> udp_receiver(std::uint16_t port) override {
        return opened<UdpReceiver, SystemUdpReceiver>(port);
    }
    Result<std::unique_ptr<TcpListener>> tcp_listener(std::uint16_t port) override {
        return opened<TcpListener, SystemTcpListener>(port);
    }
    Result<std::unique_ptr<TcpConnection>> tcp_connect(std::uint16_t port) override;
};

Result<std::unique_ptr<UdpSender>> SystemSockets::udp_sender(const HostPort& to, unsigned ttl) {
    sockos::Session session; // the name service needs Winsock too
    if (std::string e = session.error(); !e.empty()) return Error{e};
    addrinfo hints{};
    // Accepts IPv4 and IPv6 addresses alike; each sender then opens a socket of its address's own
    // family.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(to.port);
    if (const int rc = getaddrinfo(to.host.c_str(), service.c_str(), &hints, &found); rc != 0)
        return Error{to.host + ": " + sockos::resolve_error_text(rc)};
    std::string why = to.host + ": nessun indirizzo";
    std::unique_ptr<UdpSender> sender;
    // Tries the addresses in the resolver's order and keeps the first that opens. Opening sends
    // nothing, so this does not show that anyone listens there. `why` ends up with the last
    // failure, and its initial text survives only if the list is empty.
    for (const addrinfo* a = found; a && !sender; a = a->ai_next) {
        auto s = std::make_unique<SystemUdpSender>();
        if (std::string e = s->open(a->ai_addr, a->ai_addrlen, ttl); e.empty())
            sender = std::move(s);
        else
            why = e;
    }
    freeaddrinfo(found);
    if (!sender) return Error{why};
    return sender;
}

Result<std::unique_ptr<TcpConnection>> SystemSockets::tcp_connect(std::uint16_t port) {
    auto c = std::make_unique<SystemTcpConnection>();
    Socket& s = c->socket();
    if (std::string e = s.open(AF_INET, SOCK_STREAM); !e.empty()) return Error{e};
    const sockaddr_in a = loopback(port);
    // The connect runs while the socket still blocks, so its outcome is known on return. Made
    // non-blocking first, it could report a connection still in progress as a failure.
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || !sockos::set_nonblocking(s.get()))
        return Error{Socket::last_error_text()};
    return std::unique_ptr<TcpConnection>(std::move(c));
}

} // namespace

// The object holds no state: each socket belongs to the sender, receiver, listener or connection
// returned, which may outlive it.
std::unique_ptr<Sockets> make_system_sockets() { return std::make_unique<SystemSockets>(); }

} // namespace zeb
