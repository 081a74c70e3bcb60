// The logger link: a listener on a free localhost port reads what it sends;
// the fake network fails on request.
#include "network/logger_link.h"
#include "network/wsjtx_reader.h"
#include "support/fake_sockets.h"

#include <gtest/gtest.h>

#include <thread>

namespace zeb {
namespace {

using namespace std::chrono_literals;

// Reads only the header of a datagram and returns its message type, checking on the way that the
// sender names itself ZEB-TTY.
std::uint32_t type_of(const std::vector<std::uint8_t>& d) {
    test::WsjtxReader r(d);
    std::string id;
    const std::uint32_t t = r.header(id);
    EXPECT_EQ(id, "ZEB-TTY");
    return t;
}

// Failures turn up some time after the call that caused them, so this asks every 2 ms and gives up
// after 10 s with nullopt. The error is taken, not just read: a second call sees only a new one.
std::optional<std::string> wait_error(LoggerLink& link) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto e = link.take_error()) return e;
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

TEST(LoggerLink, SendsToAListenerOnLocalhost) {
    auto net = make_system_sockets();
    // Port 0 lets the system choose a free one, which port() then reports for the address below.
    auto rx = net->udp_receiver(0);
    ASSERT_TRUE(rx) << rx.error();
    UdpReceiver& listener = *rx.value();
    LoggerLink link(*net);
    link.configure({true, "127.0.0.1:" + std::to_string(listener.port()), 1});
    const wsjtx::Status s{7040000, "", "599", false, 2125, "N0CALL"};
    link.status(s);
    link.status(s); // unchanged: not sent again
    QsoEntry q;
    q.date = "2024-05-01";
    q.time = "18:42";
    q.call = "QQ2ABC";
    q.freq_khz = 7040.0;
    link.qso_logged(q, "N0CALL");
    std::vector<std::uint32_t> types;
    // One logged QSO brings two datagrams, types 5 and 12, after the heartbeat and the status. Had
    // the repeated status been sent, the four would be 0, 1, 1, 5 and the comparison would fail.
    while (types.size() < 4) {
        auto d = listener.receive(10s);
        ASSERT_TRUE(d.has_value()) << types.size();
        types.push_back(type_of(*d));
    }
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0, 1, 5, 12}));
    auto changed = s;
    changed.transmitting = true;
    link.status(changed);
    auto d = listener.receive(10s);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(type_of(*d), 1u);
    EXPECT_FALSE(link.take_error().has_value());
}

TEST(LoggerLink, HeartbeatEveryPulse) {
    test::FakeSockets net;
    // The short pulse brings three heartbeats quickly. No status or QSO is given, so any other
    // type is an error.
    LoggerLink link(net, 20ms);
    link.configure({true, "127.0.0.1:2237", 1});
    ASSERT_TRUE(net.wait_sent(3, 10s));
    for (const auto& d : net.sent()) {
        EXPECT_EQ(type_of(d.bytes), 0u);
        EXPECT_EQ(d.to.host, "127.0.0.1");
        EXPECT_EQ(d.to.port, 2237);
    }
}

TEST(LoggerLink, OffSendsNothing) {
    test::FakeSockets net;
    {
        // Never configured, so the link is off. The checks come after the block to include what
        // its destruction might send, and they also rule out a sender opened and left unused.
        LoggerLink link(net, 1ms);
        link.status({14080000, "", "599", false, 2125, ""});
        link.qso_logged(QsoEntry{}, "N0CALL");
        std::this_thread::sleep_for(20ms); // room for a wrong send to happen
    }
    EXPECT_EQ(net.senders_opened(), 0);
    EXPECT_TRUE(net.sent().empty());
}

TEST(LoggerLink, MulticastTakesItsTtlAndEndsWithClose) {
    test::FakeSockets net;
    {
        // The block ends the link, which sends the closing message. Two datagrams in all means one
        // heartbeat and the close, so the default pulse must be longer than this test takes.
        LoggerLink link(net);
        link.configure({true, "239.255.0.1:2237", 4});
        ASSERT_TRUE(net.wait_sent(1, 10s));
    }
    const auto sent = net.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].to.host, "239.255.0.1");
    EXPECT_EQ(sent[0].ttl, 4u);
    EXPECT_EQ(type_of(sent.back().bytes), 6u);
}

TEST(LoggerLink, EachFailureIsShownOnce) {
    test::FakeSockets net;
    LoggerLink link(net);
    // Set before configure so that the very first heartbeat already fails.
    net.fail_send("Network is unreachable");
    link.configure({true, "10.0.0.9:2237", 1});
    EXPECT_EQ(wait_error(link), "Invio al logger (10.0.0.9:2237) non riuscito: Network is unreachable");
    link.qso_logged(QsoEntry{}, "N0CALL");
    // The first number differs in each status of this test, since an unchanged status is not sent
    // and would prove nothing.
    link.status({1, "", "", false, 0, ""});
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(link.take_error().has_value()); // the same failure again: not shown again
    net.fail_send("");
    link.status({2, "", "", false, 0, ""});
    // The good send has to have happened before failures are switched on again; otherwise the next
    // error could count as the same one and stay hidden.
    ASSERT_TRUE(net.wait_sent(1, 10s));
    net.fail_send("Network is unreachable");
    link.status({3, "", "", false, 0, ""});
    EXPECT_TRUE(wait_error(link).has_value()); // after a good send, shown anew
}

TEST(LoggerLink, BadAddressOrUnknownHostIsAMessage) {
    test::FakeSockets net;
    LoggerLink link(net);
    // The port is missing, so the message explains the expected form of the address.
    link.configure({true, "127.0.0.1", 1});
    const auto e = wait_error(link);
    ASSERT_TRUE(e.has_value());
    EXPECT_NE(e->find("host:porta"), std::string::npos) << *e;
    // The host appears twice in the expected text: once from the configured address, once from the
    // error of the failed opening.
    net.fail_open("no-such-host.invalid: Name or service not known");
    link.configure({true, "no-such-host.invalid:2237", 1});
    EXPECT_EQ(wait_error(link),
              "Invio al logger (no-such-host.invalid:2237) non riuscito: no-such-host.invalid: Name or service not known");
}

} // namespace
} // namespace zeb
