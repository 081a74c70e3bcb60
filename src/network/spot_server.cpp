/*
 * Serves spot lines to telnet clients from repeated short turns: each poll() takes in new
 * connections, then reads from and writes to the clients, and drops those that have closed or
 * fallen too far behind. Output is not written where it arises but appended to the client's
 * pending text, which write_to() drains as far as the connection takes it. Nothing here locks, so
 * the calls must not overlap between threads.
 */
#include "network/spot_server.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zeb {

bool SpotRepeats::fresh(const Spot& s, std::chrono::system_clock::time_point t) {
    // Entries from the future go too, or a clock set back would keep a call silent for longer than
    // the window. A repeat does not renew its entry: a call spotted at 12:00 and heard again at
    // 12:06 is fresh at 12:10.
    std::erase_if(seen_, [&](const Seen& x) { return t - x.at >= WINDOW || x.at > t; });
    for (const Seen& x : seen_)
        if (x.call == s.call && std::abs(x.khz - s.khz) <= SAME_KHZ) return false;
    seen_.push_back({s.call, s.khz, t});
    return true;
}

struct SpotServer::Client {
    std::unique_ptr<TcpConnection> conn;
    std::string line;    // the login line so far
    std::string pending; // owed to the client
    std::size_t sent = 0; // of pending
    bool logged_in = false;
    // Telnet commands in the input are skipped: IAC and what follows it.
    enum class Iac { None, Command, Option, Sub, SubIac } iac = Iac::None;
};

SpotServer::SpotServer(std::unique_ptr<TcpListener> l, std::string my_call)
    : listener_(std::move(l)), my_call_(std::move(my_call)) {}

// Defined here because the header only declares Client, and destroying the vector of unique_ptr
// needs the complete type.
SpotServer::~SpotServer() = default;

Result<std::unique_ptr<SpotServer>> SpotServer::open(Sockets& sockets, std::uint16_t port, std::string my_call) {
    auto l = sockets.tcp_listener(port);
    if (!l) return Error{"porta " + std::to_string(port) + " non disponibile: " + l.error()};
    return std::unique_ptr<SpotServer>(new SpotServer(std::move(l.value()), std::move(my_call)));
}

std::size_t SpotServer::logged_in() const {
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->logged_in; }));
}

void SpotServer::accept_new() {
    while (auto conn = listener_->accept()) {
        if (clients_.size() >= MAX_CLIENTS) continue; // closed at once
        auto c = std::make_unique<Client>();
        c->conn = std::move(conn);
        c->pending = "login: ";
        clients_.push_back(std::move(c));
    }
}

namespace {

// The call as given, in the characters a call is written with.
std::string login_call(const std::string& line) {
    std::string out;
    for (char ch : line) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '/' || ch == '-') out += ch;
    }
    return out.substr(0, 16);
}

} // namespace

// The login line, then nothing more is wanted from the client: read and
// dropped, so that its sending never blocks.
bool SpotServer::read_from(Client& c) {
    std::array<std::uint8_t, 512> buf;
    // At most 8 * 512 = 4096 bytes a turn, so that a client that keeps sending cannot hold up the
    // others; the rest waits for the next poll().
    for (int rounds = 0; rounds < 8; ++rounds) {
        const IoResult r = c.conn->read(buf);
        if (r.closed) return false;
        if (r.bytes == 0) return true;
        for (std::size_t i = 0; i < r.bytes; ++i) {
            const std::uint8_t b = buf[i];
            using I = Client::Iac;
            // The state lives in the client, so a command split between two reads is still skipped
            // whole. 255 253 1 passes through Command and Option back to None; 255 250 opens a
            // subnegotiation that runs until 255 240.
            switch (c.iac) {
            case I::None: break;
            case I::Command: c.iac = b == 250 ? I::Sub : (b >= 251 && b <= 254 ? I::Option : I::None); continue;
            case I::Option: c.iac = I::None; continue;
            case I::Sub: c.iac = b == 255 ? I::SubIac : I::Sub; continue;
            case I::SubIac: c.iac = b == 240 ? I::None : I::Sub; continue;
            }
            if (b == 255) {
                c.iac = I::Command;
                continue;
            }
            if (c.logged_in) continue;
            if (b == '\r' || b == '\n') {
                const std::string call = login_call(c.line);
                c.line.clear();
                // A blank line, or one without any call character, is no login: the client may go
                // on and try again.
                if (call.empty()) continue;
                c.logged_in = true;
                c.pending += "Hello " + call + "\r\n";
                continue;
            }
            if (b >= 0x20 && b < 0x7f) c.line += static_cast<char>(b);
            if (c.line.size() > MAX_LOGIN) return false;
        }
    }
    return true;
}

bool SpotServer::write_to(Client& c) {
    while (c.sent < c.pending.size()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.pending.data()) + c.sent;
        const IoResult r = c.conn->write(std::span<const std::uint8_t>(p, c.pending.size() - c.sent));
        if (r.closed) return false;
        if (r.bytes == 0) break;
        c.sent += r.bytes;
    }
    if (c.sent == c.pending.size()) {
        c.pending.clear();
        c.sent = 0;
    } else if (c.sent > 4096) {
        // Sent text is cut off only beyond 4096 bytes, so that small partial writes do not each
        // move the rest of the string.
        c.pending.erase(0, c.sent);
        c.sent = 0;
    }
    return c.pending.size() - c.sent <= MAX_BEHIND;
}

void SpotServer::poll() {
    accept_new();
    // Reading comes first, so the greeting for a login can go out in the same turn.
    std::erase_if(clients_, [this](const std::unique_ptr<Client>& c) { return !read_from(*c) || !write_to(*c); });
}

void SpotServer::spot(const Spot& s, std::chrono::system_clock::time_point t) {
    // Repeats are remembered for the whole server, not per client: one that logs in later gets the
    // call only when it is fresh again.
    if (s.call.empty() || !repeats_.fresh(s, t)) return;
    const std::string line = spot_line(my_call_, s, t) + "\r\n";
    for (auto& c : clients_)
        if (c->logged_in) c->pending += line;
    poll();
}

} // namespace zeb
