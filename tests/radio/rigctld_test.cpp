// Hamlib for real: the dummy radio behind rigctld, changed from outside with
// rigctl, read and keyed through the link; rigctld killed and started again.
#include "radio/radio_link.h"
#include "support/rigctld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeb {
namespace {

using namespace std::chrono_literals;

constexpr RadioTiming quick{100ms, 300ms};

// Polls link.state() about every 10 ms, because the link changes on its own time and a check
// straight after a command would come too early. At the deadline it gives false instead of
// failing, so the caller decides with ASSERT or EXPECT. A state that comes and goes between two
// polls is missed.
bool wait_state(const RadioLink& link, auto pred, std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred(link.state())) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Asks rigctld itself and not the link, so a match shows that the command reached the radio. The
// answer is compared as text: a frequency must read "14083575", with no decimals.
bool wait_ctl(const test::Rigctld& rig, const std::vector<std::string>& cmd, const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (rig.ctl1(cmd) == want) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(Hamlib, ModelListHasMakersAndModels) {
    const auto models = make_hamlib_driver()->models();
    ASSERT_GT(models.size(), 100u);
    const auto has = [&](unsigned id, const char* maker, const char* model) {
        return std::any_of(models.begin(), models.end(), [&](const RigModel& m) {
            return m.id == id && m.maker == maker && m.model == model;
        });
    };
    EXPECT_TRUE(has(1, "Hamlib", "Dummy"));
    EXPECT_TRUE(has(2, "Hamlib", "NET rigctl"));
    // Sorted by maker alone: models of one maker may stand in any order, as equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(models.begin(), models.end(),
                               [](const RigModel& a, const RigModel& b) { return a.maker < b.maker; }));
}

TEST(Hamlib, UnknownModelAndMissingPortAreMessages) {
    auto driver = make_hamlib_driver();
    const auto unknown = driver->open({987654, "", 0});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "modello 987654 sconosciuto a Hamlib");
    // Declared after the driver, so it is destroyed first, while the driver still exists.
    RadioLink link(*driver, quick);
    link.connect({1035, "/dev/zeb-no-such-port", 0}); // a serial model
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return !s.message.empty(); }));
    // In Italian, as every message: Hamlib's own text is English.
    EXPECT_EQ(link.state().message, "Radio non raggiungibile su /dev/zeb-no-such-port: errore di comunicazione, "
                                    "porta non aperta o interrotta (nuovo tentativo tra 1 s)");
}

TEST(Hamlib, FollowsKeysAndTunesTheDummyBehindRigctld) {
    test::Rigctld rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    auto driver = make_hamlib_driver();
    RadioLink link(*driver, quick);
    link.connect({2, rig.address(), 0});
    // A fresh dummy reports FM. Waiting for it shows that the link has read the radio before
    // anything is changed from outside.
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.mode == "FM"; })) << link.state().message;
    rig.ctl({"M", "USB", "2400", "F", "14083500"});
    // Both values must be in one snapshot, as the link may pick up one before the other.
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.mode == "USB" && s.freq_hz == 14083500.0; }));
    link.set_ptt(true);
    // Seen keyed before it is released: otherwise the "0" below could be the state from before any
    // keying.
    EXPECT_TRUE(wait_ctl(rig, {"t"}, "1"));
    link.set_ptt(false);
    EXPECT_TRUE(wait_ctl(rig, {"t"}, "0"));
    link.set_frequency(14083575.0);
    EXPECT_TRUE(wait_ctl(rig, {"f"}, "14083575"));
    EXPECT_TRUE(wait_state(link, [](const RadioState& s) { return s.freq_hz == 14083575.0; }));
}

TEST(Hamlib, RigctldGoneAndBackWhileKeyed) {
    test::Rigctld rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    auto driver = make_hamlib_driver();
    RadioLink link(*driver, quick);
    link.connect({2, rig.address(), 0});
    rig.ctl({"F", "7040000"});
    link.set_ptt(true);
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.ptt && s.freq_hz == 7040000.0; }));
    rig.kill();
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.link == RadioLinkState::Lost; }));
    // One copy for all the checks below, since the link goes on working and its state may change
    // between two reads.
    const RadioState lost = link.state();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lost.message.rfind("Collegamento con la radio su " + rig.address() + " perso: ", 0), 0u) << lost.message;
    EXPECT_EQ(lost.message.find("Hamlib: "), std::string::npos) << lost.message;
    EXPECT_EQ(lost.freq_hz, 7040000.0);
    EXPECT_FALSE(lost.ptt);
    // Asked while no radio is there to take it. The new dummy is then keyed from outside, so the
    // "0" awaited at the end has to come from the link.
    link.set_ptt(false);
    rig.start(); // a fresh dummy: keyed again from outside, as a radio left on
    ASSERT_TRUE(rig.ok()) << rig.error();
    rig.ctl({"T", "1"});
    ASSERT_TRUE(wait_state(link, [](const RadioState& s) { return s.link == RadioLinkState::Connected; }));
    EXPECT_TRUE(wait_ctl(rig, {"t"}, "0"));
}

} // namespace
} // namespace zeb
