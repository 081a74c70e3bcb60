// Addresses as the operator writes them.
#include "platform/ports/socket.h"

#include <charconv>

namespace zeb {

Result<HostPort> parse_host_port(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    // Blank text has no first character to start from; it becomes an empty string, which the
    // missing colon below rejects.
    const std::string t = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const Error bad{"indirizzo «" + t + "» non valido: scrivi host:porta, per esempio 127.0.0.1:2237"};
    // The last colon splits the text, so "[::1]:2237" gives host "[::1]" and port 2237.
    const auto colon = t.rfind(':');
    if (colon == std::string::npos || colon == 0) return bad;
    std::string host = t.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return bad;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return bad; // a v6 address needs its brackets
    }
    if (host.find_first_of(" \t[]") != std::string::npos) return bad;
    const char* p = t.data() + colon + 1;
    const char* end = t.data() + t.size();
    unsigned port = 0;
    const auto [stop, ec] = std::from_chars(p, end, port);
    // The whole rest must be digits: "2237x" stops early and "-1" does not parse. The range is
    // checked before the cast, which would turn 65537 into 1.
    if (p == end || ec != std::errc() || stop != end || port == 0 || port > 65535) return bad;
    return HostPort{host, static_cast<std::uint16_t>(port)};
}

} // namespace zeb
