// The app with a real radio: Hamlib's dummy behind rigctld, changed and read
// with rigctl from outside; the dial, the log, PTT through the radio, a link
// that drops mid-transmission, tuning from the waterfall.
#include "app/app_env.h"
#include "support/rigctld.h"

#include "log/export.h"
#include "platform/ports/socket.h"
#include "radio/rig.h"

#include <thread>

using namespace zeb;

namespace {

using namespace std::chrono_literals;

class RadioApp : public test::AppTest {
protected:
    test::Rigctld rig;
    std::unique_ptr<RigDriver> driver = make_hamlib_driver();
    // The app's radio worker may still be opening the radio through the
    // driver: the app goes first (the base's members outlive these).
    void TearDown() override { app.reset(); }

    RttyApp& start(Settings s = {}) {
        EXPECT_TRUE(rig.ok()) << rig.error();
        s.rig_model = 2;
        s.rig_port = rig.address();
        Platform p = fake.platform();
        p.rigs = driver.get();
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
        return *app;
    }
    // Frames run (with the clock moving) until `pred` holds; the window
    // stays responsive meanwhile: every frame returns.
    template <class P> bool frames_until(P pred, std::chrono::seconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            fake.clock.advance(0.02);
            app->frame_io();
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    bool rig_says(const std::vector<std::string>& cmd, const std::string& want) {
        return frames_until([&] { return rig.ctl1(cmd) == want; });
    }
};

TEST_F(RadioApp, DialFollowsTheRadioIntoTheLogAndTheDupeCheck) {
    Settings s;
    s.contest_mode = true;
    RttyApp& a = start(s);
    ASSERT_TRUE(frames_until([&] { return a.radio.connected() && a.radio.state().mode == "FM"; }))
        << a.messages.latest();
    rig.ctl({"M", "USB", "2400", "F", "14083500"});
    ASSERT_TRUE(frames_until([&] { return a.settings.dial_khz == 14083.5; }));
    EXPECT_EQ(radio_label(*a.radio.state().freq_hz, a.radio.state().mode), "📻 14 083,50 USB");
    a.logbook.qso.call = "QQ2ABC";
    a.save_qso();
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.log[0].freq_khz, 14083.5);
    a.logbook.qso.call = "QQ2ABC";
    EXPECT_TRUE(a.logbook.is_dupe(a.settings));
    rig.ctl({"F", "7040000"});
    ASSERT_TRUE(frames_until([&] { return a.settings.dial_khz == 7040.0; }));
    EXPECT_FALSE(a.logbook.is_dupe(a.settings)); // another band
}

TEST_F(RadioApp, PttThroughTheRadioForExactlyTheTransmission) {
    Settings s;
    s.ptt_via_rig = true;
    RttyApp& a = start(s);
    ASSERT_TRUE(frames_until([&] { return a.radio.connected(); })) << a.messages.latest();
    EXPECT_EQ(rig.ctl1({"t"}), "0");
    a.start_tx();
    ASSERT_TRUE(a.tx.transmitting) << a.messages.latest();
    EXPECT_TRUE(rig_says({"t"}, "1"));
    EXPECT_TRUE(a.tx.transmitting);
    a.stop_tx();
    EXPECT_TRUE(rig_says({"t"}, "0"));
    // Keyed again, then the program ends: the radio is released.
    a.start_tx();
    EXPECT_TRUE(rig_says({"t"}, "1"));
    app.reset();
    EXPECT_EQ(rig.ctl1({"t"}), "0");
}

TEST_F(RadioApp, AMacroKeysTheRadioUntilItsTextHasGone) {
    Settings s;
    s.ptt_via_rig = true;
    s.macros[0] = {"CQ", "<TX>CQ<RX>"};
    RttyApp& a = start(s);
    ASSERT_TRUE(frames_until([&] { return a.radio.connected(); })) << a.messages.latest();
    a.run_macro(0);
    ASSERT_TRUE(a.tx.transmitting) << a.messages.latest();
    test::FakePlayback* out = fake.audio.last_output;
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(rig_says({"t"}, "1"));
    // The sound card plays what each frame pushed, until <RX> ends the transmission.
    ASSERT_TRUE(frames_until([&] {
        out->play(out->queued());
        return !a.tx.transmitting;
    }));
    EXPECT_TRUE(rig_says({"t"}, "0"));
}

TEST_F(RadioApp, WithoutTheRadioThereIsNoTransmissionThroughIt) {
    Settings s;
    s.ptt_via_rig = true;
    rig.kill();
    RttyApp& a = start(s);
    a.start_tx();
    EXPECT_FALSE(a.tx.transmitting);
    EXPECT_EQ(a.messages.text(Topic::Radio), "PTT tramite la radio: la radio non è collegata (Impostazioni → Radio)");
}

TEST_F(RadioApp, LinkLostMidTransmissionStopsItAndUnkeysOnReturn) {
    Settings s;
    s.ptt_via_rig = true;
    RttyApp& a = start(s);
    ASSERT_TRUE(frames_until([&] { return a.radio.connected(); })) << a.messages.latest();
    rig.ctl({"F", "14083500"});
    ASSERT_TRUE(frames_until([&] { return a.settings.dial_khz == 14083.5; }));
    a.start_tx();
    ASSERT_TRUE(rig_says({"t"}, "1"));
    rig.kill();
    ASSERT_TRUE(frames_until([&] { return !a.tx.transmitting; }));
    const std::string why(a.messages.text(Topic::Radio));
    EXPECT_EQ(why.rfind("Trasmissione interrotta: Collegamento con la radio su " + rig.address() + " perso: ", 0), 0u)
        << why;
    EXPECT_EQ(a.settings.dial_khz, 14083.5); // the last good frequency
    rig.start();
    ASSERT_TRUE(rig.ok()) << rig.error();
    rig.ctl({"T", "1"}); // as a radio left keyed when the link dropped
    ASSERT_TRUE(frames_until([&] { return a.radio.connected(); }));
    EXPECT_TRUE(rig_says({"t"}, "0"));
    EXPECT_FALSE(a.tx.transmitting);
}

TEST_F(RadioApp, CtrlClickMovesTheVfoBySideband) {
    struct Case {
        const char* mode;
        double clicked;
        bool space;
        const char* want; // VFO 14 080 000 Hz, Mark 2125 Hz, shift 170 Hz
    };
    const Case cases[] = {
        {"USB", 2200, false, "14080075"},
        {"LSB", 2200, false, "14079925"},
        {"RTTY", 2200, false, "14079925"},
        {"USB", 2400, true, "14080105"},
        {"PKTLSB", 2000, true, "14080295"},
    };
    RttyApp& a = start();
    ASSERT_TRUE(frames_until([&] { return a.radio.connected(); })) << a.messages.latest();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.clicked));
        rig.ctl({"M", c.mode, "0", "F", "14080000"});
        ASSERT_TRUE(frames_until([&] { return a.radio.state().mode == c.mode && a.settings.dial_khz == 14080.0; }));
        a.radio.tune_to(c.clicked, c.space, a.settings, a.messages);
        EXPECT_TRUE(rig_says({"f"}, c.want));
        EXPECT_EQ(a.settings.demod.mark, 2125.0); // the markers stay
    }
    rig.ctl({"M", "FM", "0", "F", "14080000"});
    ASSERT_TRUE(frames_until([&] { return a.radio.state().mode == "FM"; }));
    a.radio.tune_to(2200, false, a.settings, a.messages);
    EXPECT_NE(a.messages.text(Topic::Radio).find("senza banda laterale"), std::string::npos);
    for (int i = 0; i < 20; ++i) frames_until([] { return true; });
    EXPECT_EQ(rig.ctl1({"f"}), "14080000");
}

} // namespace
