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

// What the band-pass filter holds of its input; every apply clears it.
double bandpass_energy(const Demodulator& d) {
    double e = 0;
    for (double x : d.bandpass.history) e += x * x;
    return e;
}

TEST(Receiver, FollowAppliesOnlyWhatChanged) {
    DemodSettings wanted;
    wanted.bpf = true;
    Receiver rx(wanted, CodeSet::Us, true);
    const std::vector<float> signal = tones(2125, 2295, 0.1);
    std::vector<char32_t> out;
    const auto listen = [&] {
        for (float x : signal) rx.demod.process(static_cast<double>(x), out);
        return bandpass_energy(rx.demod);
    };

    // Out of the band: taken as asked, in force clamped; asking the same
    // again applies nothing, so the band-pass keeps its history.
    wanted.mark = 50;
    rx.follow(wanted, CodeSet::Ita2, false);
    EXPECT_TRUE(rx.demod.settings() == wanted);
    EXPECT_EQ(rx.demod.clamped_mark(), 100);
    EXPECT_EQ(rx.demod.codeset, CodeSet::Ita2);
    EXPECT_FALSE(rx.demod.uos);
    const double energy = listen();
    ASSERT_GT(energy, 0);
    rx.follow(wanted, CodeSet::Ita2, false);
    EXPECT_EQ(bandpass_energy(rx.demod), energy);

    wanted.squelch = 300;
    rx.follow(wanted, CodeSet::Us, true);
    EXPECT_EQ(rx.demod.settings().squelch, 300);
    EXPECT_EQ(bandpass_energy(rx.demod), 0);

    // A NaN never equals the applied copy: applied again every time.
    wanted.baud = std::nan("");
    rx.follow(wanted, CodeSet::Us, true);
    ASSERT_GT(listen(), 0);
    rx.follow(wanted, CodeSet::Us, true);
    EXPECT_EQ(bandpass_energy(rx.demod), 0);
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
        EXPECT_EQ(rx.demod.settings().mark, 2125);
    }
}

} // namespace
} // namespace zeb::test
