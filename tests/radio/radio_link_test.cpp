// The radio's worker against a radio in memory: readings, commands, a radio
// that does not answer and one that goes away while keyed.
#include "radio/radio_link.h"
#include "support/fake_rig.h"

#include <gtest/gtest.h>

#include <thread>

namespace zeb {
namespace {

using namespace std::chrono_literals;
using Radio = test::FakeRigDriver::Radio;

// Short intervals keep the test quick; nothing here depends on them.
constexpr RadioTiming fast{20ms, 50ms};

// The predicate gets one state() result per poll, so conditions that must hold together belong in
// one call. Polls are 2 ms apart, so a state shorter than that can be missed; false comes only
// after 10 s.
bool wait_state(const RadioLink& link, auto pred) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred(link.state())) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The radio is a fixture member and each link is a local of a test, so the link and its worker end
// before the radio they use.
struct LinkTest : ::testing::Test {
    test::FakeRigDriver rig;
    RigConfig config{2, "127.0.0.1:4532", 0};
};

TEST_F(LinkTest, FollowsTheRadio) {
    RadioLink link(rig, fast);
    EXPECT_EQ(link.state().link, RadioLinkState::Off);
    link.connect(config);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.freq_hz == 14083500.0 && s.mode == "USB"; }));
    EXPECT_EQ(link.state().link, RadioLinkState::Connected);
    EXPECT_EQ(link.state().message, "");
    // The change is made on the radio itself, not through the link, so only a new reading can
    // bring it into the state.
    rig.with([](Radio& r) {
        r.freq_hz = 7040000.0;
        r.mode = "LSB";
        EXPECT_EQ(r.last_config->port, "127.0.0.1:4532");
    });
    EXPECT_TRUE(wait_state(link, [](const RadioState& s) { return s.freq_hz == 7040000.0 && s.mode == "LSB"; }));
}

TEST_F(LinkTest, CommandsReachTheRadio) {
    RadioLink link(rig, fast);
    link.connect(config);
    // Sent without waiting for the connection: a command given this early must still reach the
    // radio.
    link.set_ptt(true);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.ptt; }));
    EXPECT_TRUE(rig.with([](Radio& r) { return r.ptt; }));
    link.set_frequency(14080075.0);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.freq_hz == 14080075.0; }));
    link.set_ptt(false);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return !s.ptt; }));
    rig.with([](Radio& r) {
        // Comparing whole lists also shows that no command was repeated or added.
        EXPECT_EQ(r.ptt_calls, (std::vector<bool>{true, false}));
        EXPECT_EQ(r.tune_calls, (std::vector<double>{14080075.0}));
    });
}

TEST_F(LinkTest, ARadioThatDoesNotAnswerIsTriedAgain) {
    // Set before the link exists, so that even the first opening fails.
    rig.with([](Radio& r) { r.open_error = "Communication timed out"; });
    config = {1044, "/dev/ttyUSB7", 4800};
    RadioLink link(rig, fast);
    link.connect(config);
    // Three openings show that the attempts go on after a failed retry.
    ASSERT_TRUE(rig.wait([](const Radio& r) { return r.opens >= 3; }));
    const RadioState s = link.state();
    EXPECT_EQ(s.link, RadioLinkState::Connecting);
    // The pauses in use are far below a second, yet the text says 1 s because the wait is rounded
    // up to whole seconds.
    EXPECT_EQ(s.message, "Radio non raggiungibile su /dev/ttyUSB7: Communication timed out (nuovo tentativo tra 1 s)");
    EXPECT_FALSE(s.freq_hz.has_value());
    rig.with([](Radio& r) { r.open_error.clear(); });
    EXPECT_TRUE(wait_state(link, [](const RadioState& st) {
        return st.link == RadioLinkState::Connected && st.message.empty() && st.freq_hz.has_value();
    }));
}

TEST_F(LinkTest, ALostLinkKeepsTheLastFrequencyAndUnkeysOnReturn) {
    RadioLink link(rig, fast);
    link.connect(config);
    link.set_ptt(true);
    // Waiting for a reading as well as the keying makes sure there is a frequency to keep when the
    // link drops.
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.ptt && s.readings > 0; }));
    rig.with([](Radio& r) { r.io_error = "IO error"; });
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.link == RadioLinkState::Lost; }));
    RadioState s = link.state();
    EXPECT_EQ(s.message, "Collegamento con la radio su 127.0.0.1:4532 perso: IO error (nuovo tentativo tra 1 s)");
    EXPECT_EQ(s.freq_hz, 14083500.0);
    // The state stops claiming transmission once the link is lost, although the radio in memory
    // has not been unkeyed yet.
    EXPECT_FALSE(s.ptt);
    // The radio cannot be reached now, so this request has to take effect after the link returns.
    link.set_ptt(false); // the transmission stops while the link is down
    rig.with([](Radio& r) { r.io_error.clear(); });
    ASSERT_TRUE(wait_state(link, [](const RadioState& st) { return st.link == RadioLinkState::Connected; }));
    // Exactly one true and one false: the radio is unkeyed on return and never keyed again by the
    // earlier request.
    EXPECT_TRUE(rig.wait([](const Radio& r) { return !r.ptt && r.ptt_calls == std::vector<bool>{true, false}; }));
}

// The link's destructor is what is tested. It must unkey a radio that the link keyed, and send
// nothing to one it did not.
TEST_F(LinkTest, EndingUnkeysARadioItKeyed) {
    struct Case {
        bool keyed;
        std::vector<bool> calls;
    };
    for (const Case& c : {Case{true, {true, false}}, Case{false, {}}}) {
        // A radio for each case, so its list of calls starts empty.
        test::FakeRigDriver radio;
        {
            RadioLink link(radio, fast);
            link.connect(config);
            link.set_ptt(c.keyed);
            ASSERT_TRUE(wait_state(link, [&](const RadioState& s) { return s.ptt == c.keyed && s.readings > 0; }));
        }
        // Checked without waiting, so the unkeying must be done by the time the destructor
        // returns.
        radio.with([&](Radio& r) { EXPECT_EQ(r.ptt_calls, c.calls) << c.keyed; });
    }
}

TEST_F(LinkTest, DisconnectUnkeysAndAnotherRadioReplacesTheFirst) {
    RadioLink link(rig, fast);
    link.connect(config);
    link.set_ptt(true);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.ptt; }));
    link.disconnect();
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.link == RadioLinkState::Off && !s.ptt; }));
    EXPECT_TRUE(rig.wait([](const Radio& r) { return !r.ptt; }));
    // The same link object is used again after disconnect(), now with a different model and an
    // empty port.
    link.connect({1, "", 0});
    EXPECT_TRUE(rig.wait([](const Radio& r) { return r.last_config && r.last_config->model == 1; }));
    EXPECT_TRUE(wait_state(link, [](const RadioState& s) { return s.link == RadioLinkState::Connected; }));
}

TEST(RadioMessage, NamesThePortOrTheModel) {
    // With an empty port the message names the model instead.
    EXPECT_EQ(radio_error_message({1, "", 0}, "Invalid parameter", false, 3000ms),
              "Radio non raggiungibile su modello 1: Invalid parameter (nuovo tentativo tra 3 s)");
    // The true flag selects the wording for a lost link, and 2500 ms is rounded up to 3 s rather
    // than cut to 2.
    EXPECT_EQ(radio_error_message({2, "COM3", 0}, "Communication timed out", true, 2500ms),
              "Collegamento con la radio su COM3 perso: Communication timed out (nuovo tentativo tra 3 s)");
}

} // namespace
} // namespace zeb
