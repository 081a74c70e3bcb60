// QSOs to the operator's logger: a listener on a free localhost port reads
// every datagram the app sends when a QSO is saved, from the QSO row's save
// and from a <LOG> macro; a listener that is not there costs nothing.
#include "app/app_env.h"
#include "network/wsjtx_reader.h"

#include "log/export.h"
#include "platform/ports/socket.h"

#include <map>
#include <thread>

using namespace zeb;

namespace {

using namespace std::chrono_literals;
using test::WsjtxReader;

class LoggerApp : public test::AppTest {
protected:
    std::unique_ptr<Sockets> net = make_system_sockets();
    std::unique_ptr<UdpReceiver> listener;
    // The app's logger link sends through these sockets: the app goes first
    // (the base's members outlive these).
    void TearDown() override { app.reset(); }

    RttyApp& start(bool contest) {
        auto rx = net->udp_receiver(0);
        EXPECT_TRUE(rx) << rx.error();
        listener = std::move(rx).value();
        Settings s;
        s.udp_enabled = true;
        s.udp_address = "127.0.0.1:" + std::to_string(listener->port());
        s.contest_mode = contest;
        s.my_call = "N0CALL";
        Platform p = fake.platform();
        p.sockets = net.get();
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
        return *app;
    }
    // Datagrams by type, as many as came within the time.
    std::multimap<std::uint32_t, std::vector<std::uint8_t>> until_type(std::uint32_t wanted) {
        std::multimap<std::uint32_t, std::vector<std::uint8_t>> got;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!got.count(wanted) && std::chrono::steady_clock::now() < deadline) {
            app->frame_io();
            auto d = listener->receive(20ms);
            if (!d) continue;
            WsjtxReader r(*d);
            std::string id;
            const std::uint32_t type = r.header(id);
            EXPECT_EQ(id, "ZEB-TTY");
            got.emplace(type, std::move(*d));
        }
        return got;
    }
    void expect_logged(const std::multimap<std::uint32_t, std::vector<std::uint8_t>>& got, const QsoEntry& entry) {
        ASSERT_EQ(got.count(5), 1u);
        WsjtxReader q(got.find(5)->second);
        std::string id;
        q.header(id);
        q.date_time();
        EXPECT_EQ(q.text(), entry.call);
        q.text();
        EXPECT_EQ(q.u64(), static_cast<std::uint64_t>(entry.freq_khz * 1000.0));
        EXPECT_EQ(q.text(), "RTTY");
        const auto adif_msg = until_type(12);
        ASSERT_EQ(adif_msg.count(12), 1u);
        WsjtxReader r(adif_msg.find(12)->second);
        r.header(id);
        EXPECT_EQ(r.text(), adif({entry})); // the export's own record
        EXPECT_TRUE(r.at_end());
    }
};

TEST_F(LoggerApp, HeartbeatThenStatusFromTheFirstFrame) {
    RttyApp& a = start(false);
    a.settings.dial_khz = 14083.5;
    a.logbook.qso.call = "QQ2ABC";
    const auto got = until_type(1);
    EXPECT_EQ(got.count(0), 1u);
    ASSERT_EQ(got.count(1), 1u);
    WsjtxReader r(got.find(1)->second);
    std::string id;
    r.header(id);
    EXPECT_EQ(r.u64(), 14083500u);
    EXPECT_EQ(r.text(), "RTTY");
    EXPECT_EQ(r.text(), "QQ2ABC");
    EXPECT_EQ(r.text(), "599");
}

TEST_F(LoggerApp, SavedQsoGoesOutBothWays) {
    RttyApp& a = start(true);
    a.settings.dial_khz = 14080.0;
    a.logbook.qso.call = "QQ2ABC";
    a.logbook.qso.srx = "012";
    a.save_qso();
    ASSERT_EQ(a.logbook.log.size(), 1u);
    expect_logged(until_type(5), a.logbook.log.back());
}

TEST_F(LoggerApp, LogMacroSendsTheQso) {
    RttyApp& a = start(true);
    a.settings.dial_khz = 7040.0;
    a.settings.contest_macros = {{"TU+Log", "<LOG>"}};
    a.logbook.qso.call = "QQ9XYZ";
    a.logbook.qso.srx = "007";
    a.run_macro(0);
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.log[0].call, "QQ9XYZ");
    expect_logged(until_type(5), a.logbook.log.back());
}

TEST_F(LoggerApp, NobodyListeningCostsNothing) {
    RttyApp& a = start(false);
    listener.reset(); // the port is closed now
    a.logbook.qso.call = "QQ2ABC";
    a.save_qso();
    for (int i = 0; i < 50; ++i) {
        a.frame_io();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(log_on_disk().size(), 1u);
    EXPECT_TRUE(a.messages.text(Topic::Logger).empty()) << a.messages.text(Topic::Logger);
}

} // namespace
