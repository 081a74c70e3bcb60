// The Receiver on its own, as the command-line decoder uses it: no RttyApp,
// no clock, no files; characters to a sink of the test's own.
#include "app/model/rx_support.h"

#include "app/model/receiver.h"
#include "dsp/modulator.h"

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
    Receiver rx{tuning, CodeSet::Us, true, Decoder::Standard};
    Recorder sink;
    void SetUp() override { rx.sink = &sink; }
};

TEST_F(ReceiverAlone, DecodesToItsSinkWithoutAnOwner) {
    feed(rx, tuning, rtty("CQ\r\nDE\a\n"));
    EXPECT_EQ(sink.events, U"^CQ\r\r\nDE\a\r\n");
    EXPECT_TRUE(rx.receiving);

    // Without a sink the characters are dropped, the rest goes on.
    rx.sink = nullptr;
    const std::uint64_t before = rx.char_count();
    feed(rx, tuning, rtty("RY"));
    EXPECT_GT(rx.char_count(), before);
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

TEST(Receiver, SensitiveSquelchOpensAndShutsReceptionsToo) {
    DemodSettings tuning;
    tuning.afc = false;
    Receiver rx(tuning, CodeSet::Us, true, Decoder::Sensitive);
    Recorder sink;
    rx.sink = &sink;
    feed(rx, tuning, quiet(1.0));
    EXPECT_FALSE(rx.squelch_open()) << "noise alone";
    EXPECT_TRUE(sink.events.empty());
    feed(rx, tuning, rtty("RY"));
    EXPECT_TRUE(rx.squelch_open());
    feed(rx, tuning, quiet(1.0)); // a short gap: the same reception
    feed(rx, tuning, rtty("RY"));
    feed(rx, tuning, quiet(2.5));
    EXPECT_FALSE(rx.receiving);
    feed(rx, tuning, rtty("RY"));
    EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), U'^'), 2);
    EXPECT_TRUE(sink.events.starts_with(U"^RYRY")) << "(a frame cut off by the quiet may follow)";
    EXPECT_TRUE(sink.events.ends_with(U"^RY"));

    // The threshold as followed: at 0 even noise holds it open.
    tuning.squelch = 0;
    rx.follow(tuning, CodeSet::Us, true, Decoder::Sensitive);
    feed(rx, tuning, quiet(2.5));
    EXPECT_TRUE(rx.squelch_open());
    EXPECT_TRUE(rx.receiving);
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
    Receiver rx(wanted, CodeSet::Us, true, Decoder::Standard);
    const std::vector<float> signal = tones(2125, 2295, 0.1);
    std::vector<char32_t> out;
    const auto listen = [&] {
        for (float x : signal) std::get<Demodulator>(rx.demod).process(static_cast<double>(x), out);
        return bandpass_energy(std::get<Demodulator>(rx.demod));
    };

    // Out of the band: taken as asked, in force clamped; asking the same
    // again applies nothing, so the band-pass keeps its history.
    wanted.mark = 50;
    rx.follow(wanted, CodeSet::Ita2, false, Decoder::Standard);
    EXPECT_TRUE(rx.settings() == wanted);
    EXPECT_EQ(rx.clamped_mark(), 100);
    EXPECT_EQ(std::get<Demodulator>(rx.demod).codeset, CodeSet::Ita2);
    EXPECT_FALSE(std::get<Demodulator>(rx.demod).uos);
    const double energy = listen();
    ASSERT_GT(energy, 0);
    rx.follow(wanted, CodeSet::Ita2, false, Decoder::Standard);
    EXPECT_EQ(bandpass_energy(std::get<Demodulator>(rx.demod)), energy);

    wanted.squelch = 300;
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(rx.settings().squelch, 300);
    EXPECT_EQ(bandpass_energy(std::get<Demodulator>(rx.demod)), 0);

    // A NaN never equals the settings last given: applied again every time.
    wanted.baud = std::nan("");
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    ASSERT_GT(listen(), 0);
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(bandpass_energy(std::get<Demodulator>(rx.demod)), 0);
}

TEST(Receiver, AfcRetunesTheGivenSettingsOnlyWhenAllowed) {
    for (const Decoder decoder : {Decoder::Standard, Decoder::Sensitive})
        for (const bool allowed : {true, false}) {
            DemodSettings tuning;
            tuning.afc_time = 1;
            Receiver rx(tuning, CodeSet::Us, true, decoder);
            feed(rx, tuning, tones(2145, 2315, 1.0), {allowed, 0.0f});
            if (allowed)
                EXPECT_NEAR(tuning.mark, 2145, 2);
            else
                EXPECT_EQ(tuning.mark, 2125);
            // The demodulator keeps its tones until told.
            EXPECT_EQ(rx.clamped_mark(), 2125);
        }
}

// Text as AFSK with the given line settings, framed like rtty().
std::vector<float> rtty_at(const std::string& text, double baud, bool reverse, CodeSet codeset) {
    Modulator m;
    m.baud = baud;
    m.reverse = reverse;
    m.encoder.codeset = codeset;
    std::vector<float> out;
    m.diddle = false;
    for (int i = 0; i < 2205; ++i) out.push_back(static_cast<float>(0.5 * m.next()));
    m.diddle = true;
    m.start();
    m.queue_text(text);
    while (!m.bits.empty() || m.level) out.push_back(static_cast<float>(0.5 * m.next()));
    // Two idle characters: the sensitive detector decides 1.5 bit after the stop.
    for (int i = 0; i < 2; ++i) {
        m.queue_code(LTRS);
        while (!m.bits.empty() || m.level) out.push_back(static_cast<float>(0.5 * m.next()));
    }
    return out;
}

TEST(Receiver, SensitiveDecoderCopiesExactlyThroughTheReceiver) {
    // Each text has figures that only its code set holds.
    const std::string common = "CQ CQ DE IZ0ABC 599 001 ?-/.,:'()\nRYRY ";
    for (const double baud : {45.45, 50.0, 75.0})
        for (const bool reverse : {false, true})
            for (const CodeSet codeset : {CodeSet::Us, CodeSet::Ita2}) {
                SCOPED_TRACE(::testing::Message() << baud << " baud, reverse " << reverse << ", ita2 "
                                                  << (codeset == CodeSet::Ita2));
                const std::string text = common + (codeset == CodeSet::Us ? "$!\"#&;\n" : "+=\n");
                DemodSettings tuning;
                tuning.afc = false;
                tuning.baud = baud;
                tuning.reverse = reverse;
                Receiver rx(tuning, codeset, true, Decoder::Sensitive);
                Recorder sink;
                rx.sink = &sink;
                feed(rx, tuning, quiet(0.5));
                const std::uint64_t noise_errors = rx.frame_errors(); // counted with the squelch shut too
                feed(rx, tuning, rtty_at(text, baud, reverse, codeset));
                std::u32string want = U"^";
                for (char c : text) want += c == '\n' ? U"\r\n" : std::u32string(1, static_cast<char32_t>(c));
                EXPECT_EQ(sink.events, want);
                EXPECT_EQ(rx.char_count(), want.size() - 1);
                EXPECT_EQ(rx.frame_errors(), noise_errors);
                EXPECT_TRUE(rx.receiving);
            }
}

TEST(Receiver, ChangingTheDecoderStartsTheOtherFresh) {
    DemodSettings tuning;
    tuning.afc = false;
    Receiver rx(tuning, CodeSet::Us, true, Decoder::Standard);
    Recorder sink;
    rx.sink = &sink;
    feed(rx, tuning, rtty("RYRY\n"));
    ASSERT_GT(rx.char_count(), 0u);

    // Unchanged settings: the running one stays, counters and all.
    const std::uint64_t before = rx.char_count();
    rx.follow(tuning, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(rx.char_count(), before);

    struct Step {
        Decoder decoder;
        CodeSet codeset;
        bool uos;
    } steps[] = {{Decoder::Sensitive, CodeSet::Ita2, false}, {Decoder::Standard, CodeSet::Us, true}};
    for (const Step& st : steps) {
        tuning.mark = 2700; // clamped into the band by the new one
        rx.follow(tuning, st.codeset, st.uos, st.decoder);
        EXPECT_EQ(rx.decoder(), st.decoder);
        EXPECT_EQ(rx.char_count(), 0u);
        EXPECT_EQ(rx.frame_errors(), 0u);
        EXPECT_TRUE(rx.settings() == tuning);
        EXPECT_EQ(rx.clamped_mark(), 2650);
        rx.visit([&](const auto& d) {
            EXPECT_EQ(d.codeset, st.codeset);
            EXPECT_EQ(d.uos, st.uos);
        });
        // And it decodes, on the tones it was given.
        tuning.mark = 2125;
        rx.follow(tuning, CodeSet::Us, true, st.decoder);
        sink.events.clear();
        feed(rx, tuning, quiet(2.5));
        feed(rx, tuning, rtty("CQ TEST\n"));
        EXPECT_EQ(sink.events, U"^CQ TEST\r\n");
        EXPECT_GT(rx.char_count(), 0u);
    }
}

} // namespace
} // namespace zeb::test
