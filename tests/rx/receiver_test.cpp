// The Receiver on its own, as the command-line decoder uses it: no RttyApp,
// no clock, no files; characters to a sink of the test's own.
#include "rx_support.h"

#include "app/model/receiver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zeb::test {
namespace {

// Characters and reception starts, in the order they arrive.
struct Recorder final : CharSink {
    std::u32string events; // U'^' marks a reception start
    void on_char(char32_t c) override { events.push_back(c); }
    void on_reception_start() override { events.push_back(U'^'); }
};

void feed(Receiver& rx, DemodSettings& tuning, const std::vector<float>& s, BlockOptions o = {}) {
    for (std::size_t i = 0; i < s.size(); i += 2048)
        rx.process_block(std::span<const float>(s.data() + i, std::min<std::size_t>(2048, s.size() - i)), tuning, o);
}

// A receiver with AFC off, delivering to a Recorder.
class ReceiverAlone : public ::testing::Test {
protected:
    static DemodSettings no_afc() {
        DemodSettings s;
        s.afc = false;
        return s;
    }
    DemodSettings tuning = no_afc();
    Receiver rx{tuning, CodeSet::Us, true};
    Recorder sink;
    void SetUp() override { rx.sink = &sink; }
};

TEST_F(ReceiverAlone, DecodesToItsSinkWithoutAnOwner) {
    feed(rx, tuning, rtty("CQ\r\nDE\a\n"));
    EXPECT_EQ(sink.events, U"^CQ\r\r\nDE\a\r\n");
    EXPECT_TRUE(rx.receiving);

    // Without a sink the characters are dropped, the rest goes on.
    rx.sink = nullptr;
    const std::uint64_t before = rx.demod.char_count;
    feed(rx, tuning, rtty("RY"));
    EXPECT_GT(rx.demod.char_count, before);
    EXPECT_EQ(sink.events, U"^CQ\r\r\nDE\a\r\n");
}

TEST_F(ReceiverAlone, EachReceptionStartsOnceAfterTwoQuietSeconds) {
    feed(rx, tuning, rtty("RY"));
    feed(rx, tuning, quiet(1.0)); // a short gap: the same reception
    feed(rx, tuning, rtty("RY"));
    feed(rx, tuning, quiet(2.5));
    feed(rx, tuning, rtty("RY"));
    EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), U'^'), 2);
    EXPECT_EQ(sink.events.front(), U'^');
}

TEST(Receiver, FollowAppliesOnlyWhatChanged) {
    DemodSettings wanted;
    Receiver rx(wanted, CodeSet::Us, true);
    // Out of the band: applied as asked, in force clamped; asking the same
    // again does not apply it again.
    wanted.mark = 50;
    rx.follow(wanted, CodeSet::Ita2, false);
    EXPECT_TRUE(rx.applied == wanted);
    EXPECT_EQ(rx.demod.settings.mark, 100);
    EXPECT_EQ(rx.demod.codeset, CodeSet::Ita2);
    EXPECT_FALSE(rx.demod.uos);
    rx.demod.settings.squelch = 1; // stands for "applied": a new apply would restore it
    rx.follow(wanted, CodeSet::Ita2, false);
    EXPECT_EQ(rx.demod.settings.squelch, 1);

    wanted.squelch = 300;
    rx.follow(wanted, CodeSet::Us, true);
    EXPECT_EQ(rx.demod.settings.squelch, 300);

    // A NaN never equals the applied copy: applied again every time.
    wanted.baud = std::nan("");
    rx.follow(wanted, CodeSet::Us, true);
    rx.demod.settings.squelch = 1;
    rx.follow(wanted, CodeSet::Us, true);
    EXPECT_EQ(rx.demod.settings.squelch, 300);
}

TEST(Receiver, AfcRetunesTheGivenSettingsOnlyWhenAllowed) {
    for (const bool allowed : {true, false}) {
        DemodSettings tuning;
        tuning.afc_time = 1;
        Receiver rx(tuning, CodeSet::Us, true);
        feed(rx, tuning, tones(2145, 2315, 1.0), {allowed, 0.0f});
        if (allowed)
            EXPECT_NEAR(tuning.mark, 2145, 2);
        else
            EXPECT_EQ(tuning.mark, 2125);
        // The demodulator keeps its tones until told.
        EXPECT_EQ(rx.demod.settings.mark, 2125);
    }
}

} // namespace
} // namespace zeb::test
