// The weak-signal detector: exact copy clean, better than the standard one
// in noise, squelch on the standard's scale, frame errors, latency.
#include "dsp_helpers.h"

#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "dsp/sensitive_demodulator.h"

#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zeb {
namespace {

template <class D>
std::u32string receive(D& d, const std::vector<double>& samples) {
    std::vector<char32_t> out;
    for (double x : samples)
        d.process(x, out);
    return {out.begin(), out.end()};
}

std::u32string as_received(const std::string& text) {
    std::u32string r;
    for (char c : text) {
        if (c == '\n') r += U"\r\n";
        else r += static_cast<char32_t>(c);
    }
    return r;
}

DemodSettings settings_for(double baud, bool reverse) {
    DemodSettings s;
    s.baud = baud;
    s.reverse = reverse;
    return s;
}

// Half a second of silence, the modulator's two LTRS, the text, one LTRS.
std::vector<double> transmit(Modulator& mod, const std::string& text, double amplitude) {
    std::vector<double> v(SAMPLE_RATE / 2, 0.0);
    mod.start();
    mod.queue_text(text);
    mod.queue_code(LTRS);
    while (!mod.bits.empty() || mod.level)
        v.push_back(amplitude * mod.next());
    return v;
}

void add_noise(std::vector<double>& v, double amplitude, double snr_db, unsigned seed) {
    const double in_band = 2500.0 / (SAMPLE_RATE / 2.0);
    const double sigma = std::sqrt(amplitude * amplitude / 2 / std::pow(10.0, snr_db / 10) / in_band);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(0.0, sigma);
    for (double& x : v)
        x += g(rng);
}

TEST(LogBesselI0, MatchesTheLibraryFunction) {
    for (double z : {0.0, 1e-3, 0.5, 1.0, 2.0, 3.7, 3.75, 3.8, 6.0, 10.0, 30.0, 100.0, 600.0}) {
        const double want = z < 500 ? std::log(std::cyl_bessel_i(0.0, z))
                                    : z - 0.5 * std::log(2 * 3.141592653589793 * z) + std::log1p(1 / (8 * z));
        EXPECT_NEAR(log_bessel_i0(z), want, 1e-6 * std::max(1.0, want)) << z;
    }
}

TEST(SensitiveLoopback, DecodesExactly) {
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n-3 '8 7 4 , : ( 5 ) 2 6 0 1 9 ? . /\n";
    for (CodeSet cs : {CodeSet::Us, CodeSet::Ita2}) {
        for (bool reverse : {false, true}) {
            for (double baud : {45.45, 50.0, 75.0}) {
                for (double stop : {1.0, 1.5, 2.0}) {
                    Modulator mod;
                    mod.baud = baud;
                    mod.reverse = reverse;
                    mod.stop_bits = stop;
                    mod.encoder.codeset = cs;
                    SensitiveDemodulator d(settings_for(baud, reverse));
                    d.set_code(cs, d.uos());
                    EXPECT_EQ(receive(d, transmit(mod, text, 0.5)), as_received(text))
                        << "set " << int(cs) << " reverse " << reverse << " baud " << baud << " stop " << stop;
                    EXPECT_EQ(d.frame_errors(), 0u);
                }
            }
        }
    }
}

TEST(SensitiveLoopback, UnshiftOnSpaceFollowsTheFlag) {
    // Sent without unshift on space: "1 1" is FIGS 1 space 1.
    for (bool uos : {false, true}) {
        Modulator mod;
        mod.encoder.uos = false;
        SensitiveDemodulator d{DemodSettings{}};
        d.set_code(d.codeset(), uos);
        EXPECT_EQ(receive(d, transmit(mod, "1 1\n", 0.2)), uos ? U"1 Q\r\n" : U"1 1\r\n");
    }
}

TEST(SensitiveLoopback, ReverseAudioNeedsReverse) {
    Modulator mod;
    mod.reverse = true;
    const auto sig = transmit(mod, "RYRY TEST\n", 0.5);
    SensitiveDemodulator right(settings_for(45.45, true));
    SensitiveDemodulator wrong(settings_for(45.45, false));
    EXPECT_EQ(receive(right, sig), U"RYRY TEST\r\n");
    EXPECT_NE(receive(wrong, sig), U"RYRY TEST\r\n");
}

// -7 dB in 2500 Hz, where the standard detector loses several characters in
// a hundred: the sensitive one loses fewer than half as many.
TEST(SensitiveNoise, BeatsTheStandardDetector) {
    std::mt19937 rng(4242);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += alphabet[rng() % alphabet.size()];
    Modulator mod;
    auto sig = transmit(mod, text, 0.1);
    add_noise(sig, 0.1, -7, 77);
    DemodSettings s;
    s.squelch = 0;
    Demodulator standard(s);
    SensitiveDemodulator sensitive(s);
    const std::u32string want = as_received(text);
    const std::size_t e_std = test::edit_distance(want, receive(standard, sig));
    const std::size_t e_sen = test::edit_distance(want, receive(sensitive, sig));
    EXPECT_GT(e_std, 20u); // the case is a hard one
    EXPECT_LT(e_sen * 2, e_std) << "standard " << e_std << " sensitive " << e_sen;
}

TEST(SensitiveSquelch, SilenceNoiseAndSignal) {
    SensitiveDemodulator d{DemodSettings{}};
    std::vector<char32_t> out;
    for (unsigned i = 0; i < SAMPLE_RATE; ++i)
        d.process(0.0, out);
    EXPECT_EQ(d.squelch_level(), 0.0);

    // Noise alone never opens the default squelch of 600.
    std::vector<double> noise(20 * SAMPLE_RATE, 0.0);
    add_noise(noise, 0.1, 0, 5);
    double top = 0;
    for (double x : noise) {
        d.process(x, out);
        top = std::max(top, d.squelch_level());
    }
    EXPECT_LT(top, 600.0);
    EXPECT_GT(top, 0.0);
    EXPECT_TRUE(out.empty());

    // A station comes up out of that noise (0.5 s of idle first, as the
    // modulator keys up) and reads near the top of the scale.
    Modulator mod;
    mod.diddle = false;
    std::vector<double> sig;
    for (unsigned i = 0; i < SAMPLE_RATE / 2; ++i)
        sig.push_back(0.3 * mod.next());
    const auto text = transmit(mod, "CQ CQ CQ DE IZ0ABC IZ0ABC K\n", 0.3);
    sig.insert(sig.end(), text.begin() + SAMPLE_RATE / 2, text.end());
    add_noise(sig, 0.1, 0, 6);
    const auto got = receive(d, sig);
    EXPECT_GT(d.squelch_level(), 1100.0);
    EXPECT_LE(d.squelch_level(), 1200.0);
    EXPECT_EQ(got, U"CQ CQ CQ DE IZ0ABC IZ0ABC K\r\n");
}

TEST(SensitiveSquelch, ClosedSquelchPrintsNothing) {
    DemodSettings s;
    s.squelch = 1200.5; // above the scale: never open
    SensitiveDemodulator d(s);
    Modulator mod;
    EXPECT_TRUE(receive(d, transmit(mod, "NOTHING\n", 0.3)).empty());
    EXPECT_EQ(d.char_count(), 0u);
}

// Idle Mark, then `A` (code 3) whose stop element is a long Space.
std::vector<double> a_with_space_stop() {
    std::vector<test::Tone> v = {{true, 30}};
    test::frame(v, 3, 1.5);
    test::frame(v, 3, 6, false);
    v.push_back({true, 20});
    return test::fsk(v, 45.45);
}

TEST(SensitiveFrames, SpaceStopIsAFrameError) {
    for (bool ignore : {false, true}) {
        DemodSettings s;
        s.ignore_frame_error = ignore;
        SensitiveDemodulator d(s);
        const auto got = receive(d, a_with_space_stop());
        EXPECT_EQ(d.frame_errors(), 1u) << ignore;
        EXPECT_EQ(got, ignore ? U"AA" : U"A");
        EXPECT_EQ(d.char_count(), got.size());
    }
}

// A character comes out no later than one character time (7.5 bits) after
// its stop element ends.
TEST(SensitiveFrames, CharacterFollowsItsStopWithinOneCharacterTime) {
    for (double baud : {45.45, 50.0, 75.0}) {
        std::vector<test::Tone> v = {{true, 40}};
        test::frame(v, 16); // T
        v.push_back({true, 40});
        const auto sig = test::fsk(v, baud);
        SensitiveDemodulator d(settings_for(baud, false));
        std::vector<char32_t> out;
        std::size_t at = 0;
        for (std::size_t i = 0; i < sig.size() && out.empty(); ++i) {
            d.process(sig[i], out);
            at = i;
        }
        ASSERT_EQ(out, std::vector<char32_t>{U'T'}) << baud;
        const double stop_end = (40 + 7.5) * SAMPLE_RATE / baud;
        EXPECT_LE(static_cast<double>(at), stop_end + 7.5 * SAMPLE_RATE / baud) << baud;
    }
}

TEST(SensitiveFrames, NonFiniteSamplesDoNotPoisonTheState) {
    SensitiveDemodulator d{DemodSettings{}};
    std::vector<double> sig(2000, std::nan(""));
    sig[10] = INFINITY;
    Modulator mod;
    const auto tail = transmit(mod, "TEST\n", 0.3);
    sig.insert(sig.end(), tail.begin(), tail.end());
    EXPECT_EQ(receive(d, sig), U"TEST\r\n");
    EXPECT_TRUE(std::isfinite(d.disc()));
    EXPECT_TRUE(std::isfinite(d.squelch_level()));
}

TEST(SensitiveFrames, LearnsTheCharacterPeriod) {
    Modulator mod;
    mod.stop_bits = 2;
    SensitiveDemodulator d{DemodSettings{}};
    receive(d, transmit(mod, "RYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY\n", 0.3));
    EXPECT_NEAR(d.char_period(), 8 * SAMPLE_RATE / 45.45, 0.1 * SAMPLE_RATE / 45.45);
}

TEST(SensitiveApply, ClampsAsTheStandardAndKeepsTheCounters) {
    DemodSettings s;
    s.mark = 2700;
    s.shift = 170;
    SensitiveDemodulator d(s);
    EXPECT_TRUE(d.settings() == s) << "kept as given";
    EXPECT_EQ(d.clamped_mark(), 2650.0);
    EXPECT_EQ(d.clamped_shift(), 50.0);
    Modulator mod;
    d.apply(DemodSettings{});
    receive(d, transmit(mod, "AB\n", 0.3));
    const auto chars = d.char_count();
    EXPECT_EQ(chars, 4u); // A, B, CR, LF
    DemodSettings fast;
    fast.baud = 75;
    d.apply(fast);
    EXPECT_EQ(d.char_count(), chars);
    s.baud = 0; // below 1: the rate stays
    d.apply(s);
    EXPECT_EQ(d.settings().baud, 0.0);
    EXPECT_EQ(d.clamped_baud(), 75.0);
}

} // namespace
} // namespace zeb

namespace zeb {
namespace {

// Rates the program lists above 75 baud, and hand-edited extremes: the
// rings and blocks must hold, and the faster common rates still copy.
TEST(SensitiveRates, FasterRatesCopyAndExtremesStayInBounds) {
    // A shift below about the bit rate leaves the tones unresolved within a
    // bit: 300 baud goes with 850 Hz.
    const std::pair<double, double> rates[] = {{100, 170}, {100, 850}, {150, 850}, {300, 850}};
    for (const auto& [baud, shift] : rates) {
        Modulator mod;
        mod.baud = baud;
        mod.mark = 1275;
        mod.shift = shift;
        mod.diddle = false;
        std::vector<double> sig; // half a second of Mark as the station keys up
        for (unsigned i = 0; i < SAMPLE_RATE / 2; ++i)
            sig.push_back(0.3 * mod.next());
        const auto text = transmit(mod, "RYRY CQ TEST 123\n", 0.3);
        sig.insert(sig.end(), text.begin() + SAMPLE_RATE / 2, text.end());
        DemodSettings s = settings_for(baud, false);
        s.mark = 1275;
        s.shift = shift;
        SensitiveDemodulator d(s);
        EXPECT_EQ(receive(d, sig), U"RYRY CQ TEST 123\r\n") << baud << " " << shift;
    }
    for (double baud : {1.0, 1200.0, 2756.25, 1e6}) {
        SensitiveDemodulator d(settings_for(baud, false));
        std::vector<double> noise(3 * SAMPLE_RATE, 0.0);
        add_noise(noise, 0.1, 0, 9);
        receive(d, noise);
        EXPECT_TRUE(std::isfinite(d.disc())) << baud;
        EXPECT_GE(d.squelch_level(), 0.0);
        EXPECT_LE(d.squelch_level(), 1200.0);
    }
}

} // namespace
} // namespace zeb

namespace zeb {
namespace {

// A station keying up (a fifth of a second of Mark) and sending `text`,
// with `gap` seconds of nothing before and after it; noise over all of it
// at `snr_db` in 2500 Hz against the tone.
std::vector<double> on_air(const std::string& text, double snr_db, unsigned seed, double gap = 1.0) {
    const double amp = 0.1;
    std::vector<double> v(static_cast<std::size_t>(gap * SAMPLE_RATE), 0.0);
    Modulator mod;
    mod.diddle = false;
    for (unsigned i = 0; i < SAMPLE_RATE / 5; ++i) v.push_back(amp * mod.next());
    mod.diddle = true;
    mod.start();
    mod.queue_text(text);
    while (!mod.bits.empty() || mod.level) v.push_back(amp * mod.next());
    v.insert(v.end(), static_cast<std::size_t>(gap * SAMPLE_RATE), 0.0);
    add_noise(v, amp, snr_db, seed);
    return v;
}

// The squelch at its default: noise alone prints nothing; a weak station
// keeps its first word, and nothing follows its end; shut within a
// character after it; the squelch open (0) is open from the first sample.
TEST(SensitiveSquelch, OpensOnTheStationNotOnTheNoise) {
    const std::string text = "CQ CQ DE IK2ZZV IK2ZZV PSE K\n";
    const double char_time = 7.5 * SAMPLE_RATE / 45.45;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SensitiveDemodulator quiet{DemodSettings{}};
        std::vector<double> noise(60 * SAMPLE_RATE, 0.0);
        add_noise(noise, 0.1, 0, 100 + seed);
        EXPECT_EQ(receive(quiet, noise), U"") << "noise alone, seed " << seed;

        for (double snr : {-6.0, 0.0, 20.0}) {
            const auto sig = on_air(text, snr, 200 + seed);
            SensitiveDemodulator d{DemodSettings{}};
            std::vector<char32_t> out;
            std::size_t shut_at = 0;
            const std::size_t end = sig.size() - SAMPLE_RATE; // the last stop bit's end
            for (std::size_t i = 0; i < sig.size(); ++i) {
                d.process(sig[i], out);
                if (i >= end && shut_at == 0 && !d.squelch_open()) shut_at = i;
            }
            const std::u32string got(out.begin(), out.end());
            EXPECT_EQ(got.substr(0, 6), U"CQ CQ ") << snr << " dB, seed " << seed;
            EXPECT_EQ(got.substr(got.size() - 4), U" K\r\n") << snr << " dB, seed " << seed << ": nothing after the end";
            EXPECT_LE(test::edit_distance(got, as_received(text)), 2u) << snr << " dB, seed " << seed;
            ASSERT_GT(shut_at, 0u) << snr << " dB, seed " << seed;
            EXPECT_LE(static_cast<double>(shut_at - end), char_time) << snr << " dB, seed " << seed;
        }
    }
    DemodSettings open;
    open.squelch = 0;
    SensitiveDemodulator d(open);
    EXPECT_TRUE(d.squelch_open());
    std::vector<char32_t> out;
    d.process(0.0, out);
    EXPECT_TRUE(d.squelch_open());
    Modulator mod;
    EXPECT_EQ(receive(d, transmit(mod, "RYRY TEST\n", 0.3)), U"RYRY TEST\r\n");
}

} // namespace
} // namespace zeb

namespace zeb {
namespace {

// The text keyed at 0.1 peak, phase-continuous, 20 bits of Mark around it,
// each tone's amplitude scaled by gain(t, mark) at time t (seconds).
template <class Gain> std::vector<double> keyed(const std::string& text, Gain&& gain) {
    std::vector<test::Tone> els = {{true, 20}};
    BaudotEncoder enc;
    std::vector<std::uint8_t> codes = {LTRS, LTRS};
    for (char c : text) enc.encode(static_cast<char32_t>(c), codes);
    for (std::uint8_t c : codes) test::frame(els, c);
    els.push_back({true, 20});
    std::vector<double> sig;
    double phase = 0, end = 0;
    std::size_t n = 0;
    for (const test::Tone& e : els) {
        end += e.bits * SAMPLE_RATE / 45.45;
        for (; static_cast<double>(n) < end; ++n) {
            phase += 2 * std::numbers::pi * (e.mark ? 2125.0 : 2295.0) / SAMPLE_RATE;
            sig.push_back(gain(static_cast<double>(n) / SAMPLE_RATE, e.mark) * 0.1 * std::sin(phase));
        }
    }
    return sig;
}

// A selective fade: the Mark tone gone for half a second (the Space
// untouched) costs at most the characters inside it, at the default squelch.
TEST(SensitiveFading, AMarkFadeCostsOnlyTheCharactersInsideIt) {
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 THE QUICK BROWN FOX\n";
    const double char_time = 7.5 / 45.45;
    for (const double fade_at : {2.0, 3.3, 5.1}) {
        auto sig = keyed(text, [fade_at](double t, bool mark) {
            return mark && t >= fade_at && t < fade_at + 0.5 ? 0.0 : 1.0;
        });
        add_noise(sig, 0.1, 10, 300);
        SensitiveDemodulator d{DemodSettings{}};
        const std::size_t inside = static_cast<std::size_t>(std::ceil(0.5 / char_time)) + 1;
        EXPECT_LE(test::edit_distance(receive(d, sig), as_received(text)), inside) << "fade at " << fade_at << " s";
    }
}

// A strong station's fades: the whole signal 20 dB down for a moment, or
// one tone 30 dB down, its level sliding out and back over a character or
// two. The squelch stays open and each character is decided on the tone
// that is still there, at its level now.
TEST(SensitiveFading, AStrongStationsFadesCostNothing) {
    const std::string text = "RYRYRY CQ CQ DE IK2ZZV IK2ZZV 599 001 TU THE QUICK BROWN FOX 73\n";
    const struct {
        const char* name;
        double mark_db, space_db, at, seconds;
    } cases[] = {
        {"flat", 20, 20, 3.0, 0.6}, {"flat, longer", 20, 20, 5.5, 1.2},
        {"Mark", 30, 0, 3.0, 0.6},  {"Space", 0, 30, 4.2, 0.8},
    };
    for (const auto& c : cases) {
        // The depth in dB: a raised cosine over the fade.
        auto sig = keyed(text, [&c](double t, bool mark) {
            if (t < c.at || t >= c.at + c.seconds) return 1.0;
            const double dip = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (t - c.at) / c.seconds);
            return std::pow(10.0, -(mark ? c.mark_db : c.space_db) * dip / 20);
        });
        add_noise(sig, 0.1, 30, 400);
        SensitiveDemodulator d{DemodSettings{}};
        EXPECT_EQ(receive(d, sig), as_received(text)) << c.name;
    }
}

} // namespace
} // namespace zeb
