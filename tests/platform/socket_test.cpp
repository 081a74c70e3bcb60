// Sockets on 127.0.0.1: the system's and the fake keep the same contract.
#include "platform/ports/socket.h"
#include "support/fake_sockets.h"

#include <gtest/gtest.h>

#include <thread>

namespace zeb {
namespace {

using namespace std::chrono_literals;

// Each row goes through parse_host_port, and a null host marks text that must be refused. The
// accepted rows show that outer blanks and the brackets round an IPv6 address are stripped. Port
// 65535 is the highest taken, while 0 and 65536 are both refused.
TEST(ParseHostPort, Table) {
    struct Case {
        const char* text;
        const char* host; // nullptr: refused
        unsigned port;
    };
    const Case cases[] = {
        {"127.0.0.1:2237", "127.0.0.1", 2237},
        {"  logger.local:2333 ", "logger.local", 2333},
        {"[::1]:2237", "::1", 2237},
        {"239.255.0.1:65535", "239.255.0.1", 65535},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {":2237", nullptr, 0},
        {"127.0.0.1:0", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:22x", nullptr, 0},
        {"127.0.0.1:-1", nullptr, 0},
        {"::1:2237", nullptr, 0},
        {"[]:2237", nullptr, 0},
        {"a b:2237", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parse_host_port(c.text);
        // This must stop the test on a mismatch: if a row meant to be refused were accepted, the
        // next lines would compare a string with a null host.
        ASSERT_EQ(r.ok(), c.host != nullptr);
        if (r) {
            EXPECT_EQ(r.value().host, c.host);
            EXPECT_EQ(r.value().port, c.port);
        } else {
            EXPECT_NE(r.error().find("host:porta"), std::string::npos) << r.error();
        }
    }
}

// The terminating null is left out, so an empty text gives an empty vector.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Reads until n bytes came or the peer closed, with a generous deadline.
std::string read_all(TcpConnection& c, std::size_t n) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::uint8_t buf[256];
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
        const IoResult r = c.read(buf);
        // Appending comes before the closed check, so bytes delivered together with the close are
        // kept.
        got.append(buf, buf + r.bytes);
        if (r.closed) break;
        if (r.bytes == 0) std::this_thread::sleep_for(1ms);
    }
    return got;
}

// Polls because accept() returns null while nobody is waiting. After 10 s it gives up and returns
// null itself, so callers check the result.
std::unique_ptr<TcpConnection> accept_one(TcpListener& l) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto c = l.accept()) return c;
        std::this_thread::sleep_for(1ms);
    }
    return nullptr;
}

// The parameter picks the implementation, true for the fake and false for the system's, and each
// test gets a fresh one.
class SocketContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            net_ = std::make_unique<test::FakeSockets>();
        else
            net_ = make_system_sockets();
    }
    // As a fixture member this outlives the sockets, which are locals of the test bodies.
    std::unique_ptr<Sockets> net_;
};

TEST_P(SocketContract, DatagramsArriveInOrder) {
    auto rx = net_->udp_receiver(0);
    ASSERT_TRUE(rx) << rx.error();
    // Opening with port 0 leaves the choice of a free port to the implementation, so port() must
    // report the real one for the sender to aim at.
    ASSERT_NE(rx.value()->port(), 0);
    auto tx = net_->udp_sender({"127.0.0.1", rx.value()->port()}, 1);
    ASSERT_TRUE(tx) << tx.error();
    // The empty text in the middle must travel as a datagram of its own. The receiver then gets a
    // value holding zero bytes, which differs from no value, meaning nothing came.
    for (const char* text : {"uno", "", "tre"}) EXPECT_EQ(tx.value()->send(bytes(text)), "");
    for (const char* text : {"uno", "", "tre"}) {
        const auto got = rx.value()->receive(10s);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(*got, bytes(text));
    }
    EXPECT_FALSE(rx.value()->receive(0ms).has_value());
}

TEST_P(SocketContract, NobodyListeningIsNoError) {
    std::uint16_t port = 0;
    {
        // The receiver lives only in this block: it yields a port that was just usable, and its
        // end leaves nobody listening there.
        auto rx = net_->udp_receiver(0);
        ASSERT_TRUE(rx) << rx.error();
        port = rx.value()->port();
    }
    auto tx = net_->udp_sender({"127.0.0.1", port}, 1);
    ASSERT_TRUE(tx) << tx.error();
    // One send would prove little, because a system may report the refusal of an earlier datagram
    // on a later call of the same socket.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tx.value()->send(bytes("x")), "");
}

TEST_P(SocketContract, ServerTalksToSeveralClients) {
    auto server = net_->tcp_listener(0);
    ASSERT_TRUE(server) << server.error();
    TcpListener& l = *server.value();
    // With no client yet, accept() must return null at once instead of blocking.
    EXPECT_EQ(l.accept(), nullptr);
    std::vector<std::unique_ptr<TcpConnection>> clients, served;
    for (int i = 0; i < 3; ++i) {
        auto c = net_->tcp_connect(l.port());
        ASSERT_TRUE(c) << c.error();
        clients.push_back(std::move(c).value());
        // Accepting right after each connect pairs the ends, so served[i] talks to clients[i]
        // below.
        served.push_back(accept_one(l));
        ASSERT_NE(served.back(), nullptr);
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // The index makes each greeting different, for example "DX de QQ1ABC", so crossed
        // connections would show.
        const std::string hello = "DX de QQ" + std::to_string(i) + "ABC\r\n";
        EXPECT_EQ(served[i]->write(bytes(hello)).bytes, hello.size());
        EXPECT_EQ(read_all(*clients[i], hello.size()), hello);
        EXPECT_EQ(clients[i]->write(bytes("bye\n")).bytes, 4u);
        EXPECT_EQ(read_all(*served[i], 4), "bye\n");
    }
    std::uint8_t buf[8];
    // An open connection with nothing to read gives zero bytes and closed false; only the closed
    // flag tells silence from a hang-up.
    const IoResult idle = served[0]->read(buf);
    EXPECT_EQ(idle.bytes, 0u);
    EXPECT_FALSE(idle.closed);
    clients[1].reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    IoResult r;
    // The close may take a moment to reach the other end, so reads repeat until it shows. The last
    // result stays in r for the check after the loop.
    while (!(r = served[1]->read(buf)).closed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(served[2]->write(bytes("ok")).bytes, 2u);
    EXPECT_EQ(read_all(*clients[2], 2), "ok");
}

TEST_P(SocketContract, RefusalsAreErrors) {
    auto first = net_->tcp_listener(0);
    ASSERT_TRUE(first) << first.error();
    const std::uint16_t port = first.value()->port();
    // The first listener is still open here, which is what makes the port taken.
    const auto again = net_->tcp_listener(port);
    EXPECT_FALSE(again);
    if (!again) {
        EXPECT_FALSE(again.error().empty());
    }
    // Assigning an error destroys the listener held in the result, so the same port now has nobody
    // to answer.
    first = Error{"closed"};
    const auto nobody = net_->tcp_connect(port);
    EXPECT_FALSE(nobody);
    if (!nobody) {
        EXPECT_FALSE(nobody.error().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Both, SocketContract, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Fake" : "System"; });

TEST(SystemSockets, UnknownHostNamesTheHost) {
    auto net = make_system_sockets();
    // The .invalid domain is reserved and never resolves in public DNS.
    const auto tx = net->udp_sender({"no-such-host.invalid", 2237}, 1);
    ASSERT_FALSE(tx);
    // rfind limited to position 0 matches only at the start, so the message must begin with the
    // host name.
    EXPECT_EQ(tx.error().rfind("no-such-host.invalid: ", 0), 0u) << tx.error();
}

TEST(SystemSockets, MulticastSenderOpensWithItsTtl) {
    auto net = make_system_sockets();
    // 1000 is more than the one-byte TTL field can hold (255 at most), yet the sender must still
    // open.
    for (const unsigned ttl : {0u, 1u, 32u, 1000u}) {
        const auto tx = net->udp_sender({"239.255.0.1", 2237}, ttl);
        EXPECT_TRUE(tx) << ttl << ": " << tx.error();
    }
}

TEST(FakeSockets, FailuresAsAsked) {
    test::FakeSockets net;
    net.fail_open("nope");
    EXPECT_EQ(net.udp_sender({"127.0.0.1", 9}, 1).error(), "nope");
    // An empty text switches the failure off again; until then it stays set.
    net.fail_open("");
    auto tx = net.udp_sender({"127.0.0.1", 9}, 4);
    ASSERT_TRUE(tx);
    net.fail_send("Network is unreachable");
    EXPECT_EQ(tx.value()->send(bytes("a")), "Network is unreachable");
    net.fail_send("");
    EXPECT_EQ(tx.value()->send(bytes("b")), "");
    // The failed send leaves no record, so the first entry is "b", carrying the TTL of 4 given at
    // opening.
    ASSERT_EQ(net.sent().size(), 1u);
    EXPECT_EQ(net.sent()[0].ttl, 4u);
    EXPECT_EQ(net.sent()[0].bytes, bytes("b"));
}

} // namespace
} // namespace zeb
