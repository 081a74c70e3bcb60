#pragma once
// The few places where BSD sockets differ between systems, for sockets.cpp.
#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace zeb::sockos {

using Handle = int;
constexpr Handle invalid_handle = -1;
using Length = socklen_t;

// Not inherited by the programs this one starts (dialogs, test peers).
inline Handle open_socket(int family, int type) { return ::socket(family, type | SOCK_CLOEXEC, 0); }
inline void close_handle(Handle h) { ::close(h); }
// A server restarted at once may bind its port again.
inline void reuse_address(Handle h) {
    const int on = 1;
    setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
inline bool set_nonblocking(Handle h) {
    const int flags = fcntl(h, F_GETFL);
    return flags >= 0 && fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
}
inline bool set_option(Handle h, int level, int name, int value) {
    return setsockopt(h, level, name, &value, sizeof value) == 0;
}
// Byte counts, or -1 with the error in last_error().
inline long recv_some(Handle h, void* into, std::size_t n) { return ::recv(h, into, n, 0); }
// A peer that has gone must not end the program with SIGPIPE.
inline long send_some(Handle h, const void* bytes, std::size_t n) { return ::send(h, bytes, n, MSG_NOSIGNAL); }
inline long send_to(Handle h, const void* bytes, std::size_t n, const sockaddr* to, Length len) {
    return ::sendto(h, bytes, n, MSG_NOSIGNAL, to, len);
}
inline int last_error() { return errno; }
inline bool would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }
inline std::string error_text(int err) { return std::error_code(err, std::system_category()).message(); }
inline std::string resolve_error_text(int code) {
    return code == EAI_SYSTEM ? error_text(errno) : std::string(gai_strerror(code));
}
// > 0 when readable, 0 on timeout, < 0 on error.
inline int wait_readable(Handle h, int timeout_ms) {
    pollfd p{h, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms);
}

// Nothing to start on this system.
class Session {
public:
    std::string error() const { return {}; }
};

} // namespace zeb::sockos
