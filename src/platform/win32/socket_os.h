/*
 * Wraps Winsock calls in small inline functions with one set of names and types for the socket
 * code. A Session must have started Winsock before the other calls are used. The calls report
 * failure through their return values, and last_error gives the reason, so it has to be read
 * before another Winsock call on the same thread.
 */
#pragma once
// The few places where Winsock differs from BSD sockets, for sockets.cpp.
#include "wide.h"

#include <cstddef>
#include <string>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace zeb::sockos {

using Handle = SOCKET;
constexpr Handle invalid_handle = INVALID_SOCKET;
using Length = int;

inline Handle open_socket(int family, int type) {
    // Not inheritable, so a child process cannot keep the socket open after close_handle.
    return WSASocketW(family, type, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}
inline void close_handle(Handle h) { closesocket(h); }
// SO_REUSEADDR here would let another program take the port over.
inline void reuse_address(Handle) {}
inline bool set_nonblocking(Handle h) {
    u_long on = 1;
    return ioctlsocket(h, FIONBIO, &on) == 0;
}
inline bool set_option(Handle h, int level, int name, int value) {
    return setsockopt(h, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}
inline long recv_some(Handle h, void* into, std::size_t n) {
    return ::recv(h, static_cast<char*>(into), static_cast<int>(n), 0);
}
inline long send_some(Handle h, const void* bytes, std::size_t n) {
    return ::send(h, static_cast<const char*>(bytes), static_cast<int>(n), 0);
}
inline long send_to(Handle h, const void* bytes, std::size_t n, const sockaddr* to, Length len) {
    return ::sendto(h, static_cast<const char*>(bytes), static_cast<int>(n), 0, to, len);
}
inline int last_error() { return WSAGetLastError(); }
// An interrupted call counts as "try again" too.
inline bool would_block(int err) { return err == WSAEWOULDBLOCK || err == WSAEINTR; }
inline std::string error_text(int err) { return win32::error_text(static_cast<unsigned long>(err)); }
inline std::string resolve_error_text(int code) { return error_text(code); }
// Positive when there is something to read or a hang-up or error to collect, 0 on timeout,
// negative on failure.
inline int wait_readable(Handle h, int timeout_ms) {
    WSAPOLLFD p{h, POLLRDNORM, 0};
    return WSAPoll(&p, 1, timeout_ms);
}

// Winsock counts its users: every socket object holds one start.
class Session {
public:
    Session() : rc_(WSAStartup(MAKEWORD(2, 2), &data_)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (rc_ == 0) WSACleanup();
    }
    // WSAStartup returns its error code directly, so rc_ is used rather than last_error.
    std::string error() const { return rc_ == 0 ? std::string() : error_text(rc_); }

private:
    WSADATA data_{};
    // Must stay declared after data_: members initialise in this order, and WSAStartup fills data_
    // while rc_ is being set.
    int rc_;
};

} // namespace zeb::sockos
