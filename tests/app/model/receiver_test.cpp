// The Receiver on its own, as the command-line decoder uses it: no RttyApp,
// no clock, no files; characters to a sink of the test's own.
#include "app/model/rx_support.h"

#include "app/model/receiver.h"
#include "dsp/modulator.h"
#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
    const std::uint64_t before = rx.detector().char_count();
    feed(rx, tuning, rtty("RY"));
    EXPECT_GT(rx.detector().char_count(), before);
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
    EXPECT_FALSE(rx.detector().squelch_open()) << "noise alone";
    EXPECT_TRUE(sink.events.empty());
    feed(rx, tuning, rtty("RY"));
    EXPECT_TRUE(rx.detector().squelch_open());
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
    EXPECT_TRUE(rx.detector().squelch_open());
    EXPECT_TRUE(rx.receiving);
}

// What the band-pass filter holds of its input; every apply clears it.
double bandpass_energy(const Detector& d) {
    double e = 0;
    for (double x : DemodulatorProbe::bandpass(dynamic_cast<const Demodulator&>(d)).history) e += x * x;
    return e;
}

TEST(Receiver, FollowAppliesOnlyWhatChanged) {
    DemodSettings wanted;
    wanted.bpf = true;
    Receiver rx(wanted, CodeSet::Us, true, Decoder::Standard);
    const std::vector<float> signal = tones(2125, 2295, 0.1);
    std::vector<char32_t> out;
    const auto listen = [&] {
        for (float x : signal) dynamic_cast<Demodulator&>(rx.detector()).process(static_cast<double>(x), out);
        return bandpass_energy(rx.detector());
    };

    // Out of the band: taken as asked, in force clamped; asking the same
    // again applies nothing, so the band-pass keeps its history.
    wanted.mark = 50;
    rx.follow(wanted, CodeSet::Ita2, false, Decoder::Standard);
    EXPECT_TRUE(rx.detector().settings() == wanted);
    EXPECT_EQ(rx.detector().clamped_mark(), 100);
    EXPECT_EQ(rx.detector().codeset(), CodeSet::Ita2);
    EXPECT_FALSE(rx.detector().uos());
    const double energy = listen();
    ASSERT_GT(energy, 0);
    rx.follow(wanted, CodeSet::Ita2, false, Decoder::Standard);
    EXPECT_EQ(bandpass_energy(rx.detector()), energy);

    wanted.squelch = 300;
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(rx.detector().settings().squelch, 300);
    EXPECT_EQ(bandpass_energy(rx.detector()), 0);

    // A NaN never equals the settings last given: applied again every time.
    wanted.baud = std::nan("");
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    ASSERT_GT(listen(), 0);
    rx.follow(wanted, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(bandpass_energy(rx.detector()), 0);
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
            EXPECT_EQ(rx.detector().clamped_mark(), 2125);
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
                const std::uint64_t noise_errors = rx.detector().frame_errors(); // counted with the squelch shut too
                feed(rx, tuning, rtty_at(text, baud, reverse, codeset));
                std::u32string want = U"^";
                for (char c : text) want += c == '\n' ? U"\r\n" : std::u32string(1, static_cast<char32_t>(c));
                EXPECT_EQ(sink.events, want);
                EXPECT_EQ(rx.detector().char_count(), want.size() - 1);
                EXPECT_EQ(rx.detector().frame_errors(), noise_errors);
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
    ASSERT_GT(rx.detector().char_count(), 0u);

    // Unchanged settings: the running one stays, counters and all.
    const std::uint64_t before = rx.detector().char_count();
    rx.follow(tuning, CodeSet::Us, true, Decoder::Standard);
    EXPECT_EQ(rx.detector().char_count(), before);

    struct Step {
        Decoder decoder;
        CodeSet codeset;
        bool uos;
    } steps[] = {{Decoder::Sensitive, CodeSet::Ita2, false}, {Decoder::Standard, CodeSet::Us, true}};
    for (const Step& st : steps) {
        tuning.mark = 2700; // clamped into the band by the new one
        rx.follow(tuning, st.codeset, st.uos, st.decoder);
        EXPECT_EQ(rx.decoder(), st.decoder);
        EXPECT_EQ(rx.detector().char_count(), 0u);
        EXPECT_EQ(rx.detector().frame_errors(), 0u);
        EXPECT_TRUE(rx.detector().settings() == tuning);
        EXPECT_EQ(rx.detector().clamped_mark(), 2650);
        EXPECT_EQ(rx.detector().codeset(), st.codeset);
        EXPECT_EQ(rx.detector().uos(), st.uos);
        // And it decodes, on the tones it was given.
        tuning.mark = 2125;
        rx.follow(tuning, CodeSet::Us, true, st.decoder);
        sink.events.clear();
        feed(rx, tuning, quiet(2.5));
        feed(rx, tuning, rtty("CQ TEST\n"));
        EXPECT_EQ(sink.events, U"^CQ TEST\r\n");
        EXPECT_GT(rx.detector().char_count(), 0u);
    }
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

// Edit distance between two texts: characters lost, added or changed.
std::size_t distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::u32string decode(Decoder decoder, const std::vector<float>& s) {
    DemodSettings tuning;
    tuning.afc = false;
    Receiver rx(tuning, CodeSet::Us, true, decoder);
    CollectSink sink;
    rx.sink = &sink;
    feed(rx, tuning, quiet(0.5));
    feed(rx, tuning, s);
    return sink.got;
}

// One wild sample, as a float WAV file can hold, or a burst at full scale
// costs a character or two, never the rest of the text: every sample is
// bounded where it enters the receiver, for both decoders alike.
TEST(ReceiverDoor, WildSamplesCostAtMostACharacterOrTwo) {
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890\n";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        std::size_t run; // samples in a row
    } wild[] = {{1e30f, 1}, {-1e30f, 1}, {1e10f, 1}, {1e6f, 1}, {nan, 1}, {inf, 1}, {-inf, 1}, {nan, 100}, {1.0f, 200}};
    for (const Decoder decoder : {Decoder::Standard, Decoder::Sensitive}) {
        for (const double amp : {0.5, 0.05}) {
            std::vector<float> clean;
            for (int rep = 0; rep < 3; ++rep) append(clean, rtty(text, 2125, amp));
            const std::u32string want = decode(decoder, clean);
            std::u32string sent;
            for (int rep = 0; rep < 3; ++rep)
                for (char c : text) sent += c == '\n' ? std::u32string(U"\r\n") : std::u32string(1, char32_t(c));
            ASSERT_EQ(want, sent) << "the clean signal decodes whole";
            for (const auto& w : wild) {
                for (const double at : {1.0, 2.05, 4.5}) {
                    auto hit = clean;
                    const auto from = static_cast<std::size_t>(at * SAMPLE_RATE);
                    // The full-scale run alternates its sign, as a clipped burst does.
                    for (std::size_t k = 0; k < w.run; ++k) hit[from + k] = w.value == 1.0f && k % 2 ? -1.0f : w.value;
                    EXPECT_LE(distance(decode(decoder, hit), want), 2u)
                        << (decoder == Decoder::Standard ? "standard" : "sensitive") << ", " << w.value << " x" << w.run
                        << " at " << at << " s, amplitude " << amp;
                }
            }
        }
    }
}

} // namespace
} // namespace zeb::test
