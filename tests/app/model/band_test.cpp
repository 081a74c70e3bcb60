// The band part: the band decoder following the settings beside the
// receiver, its calls spotted to a logger on 127.0.0.1.
#include "app/app_env.h"
#include "support/band_signal.h"

#include "platform/ports/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zeb::test {
namespace {

using namespace std::chrono_literals;

// Without a radio sideband the polarity chooses it: normal means lower, reverse means upper. A
// known sideband overrides that choice, but reverse still makes the upper tone the Mark. In the
// last row the Mark is therefore 1000 + 170 = 1170 Hz, and lower sideband gives 14080 - 1.17 =
// 14078.83 kHz.
TEST(BandPart, RadioFrequencyOfTheMark) {
    struct Case {
        bool reverse;
        std::optional<bool> upper;
        double khz;
    };
    // Dial 14080 kHz, lower tone 1000 Hz, shift 170 Hz.
    const Case cases[] = {
        {false, {}, 14079.0},    // normal polarity: lower sideband, dial - Mark
        {true, {}, 14081.17},    // reverse: upper sideband, the upper tone is Mark
        {false, true, 14081.0},  // a radio in upper sideband: dial + Mark
        {true, false, 14078.83}, // in lower sideband with reverse
    };
    for (const Case& c : cases) {
        DemodSettings d;
        d.reverse = c.reverse;
        EXPECT_NEAR(mark_rf_khz(14080.0, 1000.0, d, c.upper), c.khz, 1e-9) << c.reverse;
    }
}

class BandPartTest : public AppTest {
protected:
    // Hands the samples over in blocks of 2048, the last one shorter when the length is not a
    // multiple. The band decoder must then settle before its view or spots are read, or a test
    // could look at half-decoded text.
    void feed(const std::vector<float>& s) {
        for (std::size_t i = 0; i < s.size(); i += 2048)
            app->receive_block(std::span<const float>(s.data() + i, std::min<std::size_t>(2048, s.size() - i)));
        ASSERT_TRUE(app->band.settle(120));
    }
};

// Listed with the higher tone first, so a view sorted by frequency cannot pass by keeping this
// order. Only the first text contains CQ, which the spot test relies on.
const std::vector<Station> TWO = {{1500, 0.2, 10, "CQ CQ DE OK1RR OK1RR K\n"}, {700, 0.9, 10, "QRZ DE IK2ABC K\n"}};

TEST_F(BandPartTest, FollowsItsSettingBesideTheReceiver) {
    make();
    // A changed setting takes effect through follow, so each change in this test is followed by a
    // call. No sockets are needed because nothing is spotted here.
    app->band.follow(app->settings, nullptr, app->messages);
    EXPECT_FALSE(app->band.on());
    EXPECT_EQ(app->band.view(), nullptr);
    app->settings.band_decoder = true;
    app->band.follow(app->settings, nullptr, app->messages);
    ASSERT_TRUE(app->band.on());
    const double mark_before = app->settings.demod.mark;
    feed(band_samples(TWO, 6, 3));
    const auto view = app->band.view();
    // Stops the test here if a station is missing, since the lines below index both channels.
    ASSERT_EQ(view->channels.size(), 2u);
    EXPECT_NEAR(view->channels[0].mark, 700, 4); // lowest first
    EXPECT_EQ(view->channels[0].call, "IK2ABC");
    EXPECT_EQ(view->channels[1].call, "OK1RR");
    EXPECT_EQ(app->settings.demod.mark, mark_before) << "the main receiver is not the band's";
    app->settings.band_decoder = false;
    app->band.follow(app->settings, nullptr, app->messages);
    EXPECT_FALSE(app->band.on());
}

// Plays the logger's side over a real local socket: connect, log in, then read the spot lines made
// from the decoded calls.
TEST_F(BandPartTest, CallsHeardAreSpottedToALogger) {
    make();
    auto net = make_system_sockets();
    app->settings.band_decoder = true;
    app->settings.spot_server = true;
    app->settings.spot_port = 0; // a free one
    app->settings.my_call = "IZ0AAA";
    app->band.follow(app->settings, net.get(), app->messages);
    ASSERT_TRUE(app->band.spotting()) << app->messages.latest();
    // The setting still says 0, so the client has to ask the band part which port was really
    // opened.
    auto conn = net->tcp_connect(app->band.spot_port());
    ASSERT_TRUE(conn) << conn.error();
    std::string got;
    // Reads until the wanted text has arrived or 20 seconds have passed. Everything read stays in
    // got, so one read may already bring the text that a later wait looks for.
    auto wait = [&](const std::string& want) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        std::uint8_t buf[2048];
        while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
            for (IoResult r; (r = conn.value()->read(buf)).bytes > 0;) got.append(reinterpret_cast<char*>(buf), r.bytes);
            std::this_thread::sleep_for(2ms);
        }
        return got.find(want) != std::string::npos;
    };
    ASSERT_TRUE(wait("login: "));
    // The login is answered before any signal is fed, so the client is known to the server when
    // the spots go out.
    const std::string hello = "W3LPL\r\n";
    conn.value()->write(std::span(reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size()));
    ASSERT_TRUE(wait("Hello W3LPL\r\n"));
    feed(band_samples(TWO, 6, 3));
    // Must come after feed, which waits for the decoder: the step sends what has been decoded by
    // then.
    app->band.spots_step(app->settings);
    // Dial 14080 kHz, lower sideband: the Mark at 1500 Hz is 14078.5 kHz.
    ASSERT_TRUE(wait("OK1RR")) << got;
    ASSERT_TRUE(wait("IK2ABC")) << got;
    // Cuts out one spot: from the call back to the nearest "DX de ", then forward to the line end.
    // The call must already be in got, which the waits above ensure.
    const auto line_of = [&](const std::string& call) {
        const auto at = got.rfind("DX de ", got.find(call));
        return got.substr(at, got.find("\r\n", at) - at);
    };
    // Fixed columns: 15 characters up to the colon, the frequency ending at 24, the call starting
    // at 26 and padded to 39, where the mode begins.
    EXPECT_EQ(line_of("OK1RR").substr(0, 39), "DX de IZ0AAA-#:  14078.5  OK1RR        ");
    EXPECT_EQ(line_of("OK1RR").substr(39, 5), "RTTY ");
    EXPECT_NE(line_of("OK1RR").find("45 BPS CQ "), std::string::npos) << line_of("OK1RR");
    // This station sent QRZ and not CQ, so its spot must not claim a CQ.
    EXPECT_EQ(line_of("IK2ABC").find("CQ"), std::string::npos) << line_of("IK2ABC");
}

TEST_F(BandPartTest, APortInUseIsAMessageNotAnEnd) {
    make();
    auto net = make_system_sockets();
    // Kept alive to the end of the test, so the port stays occupied while the band part tries to
    // open it.
    auto taken = net->tcp_listener(0);
    ASSERT_TRUE(taken);
    app->settings.band_decoder = true;
    app->settings.spot_server = true;
    app->settings.spot_port = taken.value()->port();
    app->band.follow(app->settings, net.get(), app->messages);
    EXPECT_FALSE(app->band.spotting());
    EXPECT_NE(app->messages.text(Topic::Spots).find("Server degli spot non avviato"), std::string::npos)
        << app->messages.latest();
    // Switching the server off also clears its error, so a message about a server no longer wanted
    // does not linger.
    app->settings.spot_server = false;
    app->band.follow(app->settings, net.get(), app->messages);
    EXPECT_TRUE(app->messages.text(Topic::Spots).empty());
}

} // namespace
} // namespace zeb::test
