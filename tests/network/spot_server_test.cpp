/*
 * Runs the spot server over real local TCP connections, with the test playing the loggers. In the
 * SpotServer tests everything happens on one thread: the server takes logins only while the test
 * calls poll(), so each wait alternates polling the server with reading the clients. A logger must
 * answer the login prompt before spots reach it. The SpotService tests never poll, as the service
 * does its own serving, and they wait on the client side alone.
 */
#include "network/spot_server.h"
#include "network/spot_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace zeb {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

const system_clock::time_point T = system_clock::from_time_t(1799071533); // 14:05:33 UTC

// A logger's side of the connection.
struct Logger {
    std::unique_ptr<TcpConnection> conn;
    std::string got;
    // Takes whatever has arrived and returns once a read brings no bytes, so it can be called in a
    // polling loop. The text piles up in got and is never cleared: a search also finds what came
    // earlier.
    void read() {
        std::uint8_t buf[4096];
        for (IoResult r; (r = conn->read(buf)).bytes > 0;) got.append(reinterpret_cast<char*>(buf), r.bytes);
    }
    void say(const std::string& s) {
        ASSERT_EQ(conn->write(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())).bytes, s.size());
    }
};

class SpotServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so tests running side by side don't collide;
    // connect() then asks the server which one it got.
    void SetUp() override {
        auto s = SpotServer::open(*net, 0, "IK2ABC");
        ASSERT_TRUE(s) << s.error();
        server = std::move(s.value());
    }
    Logger connect() {
        auto c = net->tcp_connect(server->port());
        EXPECT_TRUE(c) << c.error();
        return Logger{std::move(c.value()), {}};
    }
    // Polls the server and reads the loggers until `want` has come to the
    // first of them, or a generous time has passed.
    bool wait_for(Logger& l, const std::string& want, std::initializer_list<Logger*> others = {}) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            server->poll();
            l.read();
            for (Logger* o : others) o->read();
            if (l.got.find(want) != std::string::npos) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // The call must be given in capitals, because the greeting repeats it in capitals whatever the
    // logger typed.
    void login(Logger& l, const std::string& call) {
        ASSERT_TRUE(wait_for(l, "login: "));
        l.say(call + "\r\n");
        ASSERT_TRUE(wait_for(l, "Hello " + call + "\r\n"));
    }

    // Declared before the server, so it is destroyed after the server that was opened on it.
    std::unique_ptr<Sockets> net = make_system_sockets();
    std::unique_ptr<SpotServer> server;
};

const Spot CQ_SPOT{"OK1RR", 14083.4, 12, 45.45, true};
const std::string CQ_LINE = "DX de IK2ABC-#:  14083.4  OK1RR        RTTY 12 dB 45 BPS CQ           1405Z\r\n";

TEST_F(SpotServerTest, LoginThenOneSpotNotAgainWithinTenMinutes) {
    Logger l = connect();
    login(l, "W3LPL");
    EXPECT_EQ(server->logged_in(), 1u);
    server->spot(CQ_SPOT, T);
    ASSERT_TRUE(wait_for(l, CQ_LINE)) << l.got;
    server->spot(CQ_SPOT, T + 9min);
    Spot later = CQ_SPOT;
    later.cq = false;
    later.snr_db = 3;
    server->spot(later, T + 10min);
    const std::string again = "DX de IK2ABC-#:  14083.4  OK1RR        RTTY 3 dB 45 BPS               1415Z\r\n";
    ASSERT_TRUE(wait_for(l, again)) << l.got;
    // The whole text is compared, so a line sent for the spot at +9 minutes would show up between
    // the two expected ones.
    EXPECT_EQ(l.got, "login: Hello W3LPL\r\n" + CQ_LINE + again);
}

TEST_F(SpotServerTest, NoSpotBeforeLoginAndTelnetCommandsSkipped) {
    Logger l = connect();
    ASSERT_TRUE(wait_for(l, "login: "));
    server->spot(CQ_SPOT, T);
    // IAC DO ECHO, then an empty line (asked again? no: it waits), then the call.
    l.say(std::string("\xff\xfd\x01", 3) + "\r\n" + "dl1xyz\n");
    ASSERT_TRUE(wait_for(l, "Hello DL1XYZ\r\n"));
    Spot s = CQ_SPOT;
    // A different call, so the repeat filter cannot hold it back. Once it has arrived, an earlier
    // OK1RR line would have arrived too, since TCP keeps the order; its absence is then
    // conclusive.
    s.call = "F5QQQ";
    server->spot(s, T);
    ASSERT_TRUE(wait_for(l, "F5QQQ"));
    EXPECT_EQ(l.got.find("OK1RR"), std::string::npos);
}

TEST_F(SpotServerTest, TwoClientsBothGetTheSpot) {
    Logger a = connect(), b = connect();
    login(a, "W3LPL");
    login(b, "K1TTT");
    server->spot(CQ_SPOT, T);
    ASSERT_TRUE(wait_for(a, CQ_LINE, {&b}));
    ASSERT_TRUE(wait_for(b, CQ_LINE, {&a}));
}

TEST_F(SpotServerTest, AClientThatNeverReadsIsDroppedAndTheOtherGoesOn) {
    Logger quiet = connect(), reader = connect();
    login(quiet, "N0READ");
    login(reader, "W3LPL");
    // Spots until the quiet one's socket buffers and its allowance are full.
    std::size_t n = 0;
    // There is no poll() in this loop, so the drop has to happen inside spot() itself. The upper
    // limit only ends the test if the drop never comes.
    for (; n < 400000 && server->clients() == 2; ++n) {
        Spot s = CQ_SPOT;
        // A new call each time (K0AB, K1AB and so on), or the repeat filter would stop all but the
        // first spot and the buffers would never fill.
        s.call = "K" + std::to_string(n) + "AB";
        server->spot(s, T);
        reader.read();
    }
    EXPECT_EQ(server->clients(), 1u) << "the quiet client was never dropped";
    Spot last = CQ_SPOT;
    last.call = "LAST1X";
    server->spot(last, T);
    ASSERT_TRUE(wait_for(reader, "LAST1X"));
    // Every spot reached the reader, in order.
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = reader.got.find("DX de ", at)) != std::string::npos; ++at) ++lines;
    // n counts the spots of the loop, including the one that got the quiet client dropped; the
    // extra line is LAST1X.
    EXPECT_EQ(lines, n + 1);
}

TEST_F(SpotServerTest, ALoginLineWithoutEndIsDropped) {
    Logger l = connect();
    ASSERT_TRUE(wait_for(l, "login: "));
    l.say(std::string(SpotServer::MAX_LOGIN + 10, 'A'));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (server->clients() > 0 && std::chrono::steady_clock::now() < until) {
        server->poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server->clients(), 0u);
}

TEST(SpotService, ATakenPortIsAnItalianMessage) {
    auto net = make_system_sockets();
    auto first = SpotService::start(*net, 0, "IK2ABC");
    ASSERT_TRUE(first) << first.error();
    // The first service must still be running here, as it is what holds the port.
    auto second = SpotService::start(*net, first.value()->port(), "IK2ABC");
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("porta " + std::to_string(first.value()->port()) + " non disponibile"),
              std::string::npos)
        << second.error();
}

TEST(SpotService, SpotsPostedFromTheFrameReachALogger) {
    auto net = make_system_sockets();
    // The clock is replaced by one that stands at T, so the line carries 1405Z as CQ_LINE expects.
    auto svc = SpotService::start(*net, 0, "IK2ABC", [] { return T; });
    ASSERT_TRUE(svc) << svc.error();
    auto c = net->tcp_connect(svc.value()->port());
    ASSERT_TRUE(c) << c.error();
    Logger l{std::move(c.value()), {}};
    auto wait = [&](const std::string& want) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (l.got.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
            l.read();
            std::this_thread::sleep_for(2ms);
        }
        return l.got.find(want) != std::string::npos;
    };
    ASSERT_TRUE(wait("login: "));
    l.say("W3LPL\r\n");
    ASSERT_TRUE(wait("Hello W3LPL\r\n"));
    // Having read the greeting does not prove that clients() already counts this logger, so wait
    // for that as well before posting.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (svc.value()->clients() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    svc.value()->post(CQ_SPOT);
    EXPECT_TRUE(wait(CQ_LINE)) << l.got;
}

} // namespace
} // namespace zeb
