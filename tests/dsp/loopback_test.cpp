// Text -> Modulator -> Demodulator, clean and in white noise.
#include "dsp_helpers.h"

#include "dsp/demodulator.h"
#include "dsp/modulator.h"

#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zeb {
namespace {

// Every character the code set can send, spread over a few lines.
std::string sendable_text(CodeSet cs) {
    std::string s = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n";
    std::string figs;
    for (int code = 0; code < 32; ++code) {
        const char32_t c = figures_table(cs)[code];
        // Keeps printable ASCII only. Control codes and unused places fall away, and characters
        // above 126 would not fit the one-byte string.
        if (c > U' ' && c < 127) figs += static_cast<char>(c);
    }
    // The lower-case part checks that letters arrive in upper case. Putting an X among the figures
    // forces a shift to letters and back in mid-run.
    s += figs + " 599 73 de iz0abc\n" + figs.substr(0, 6) + "X" + figs.substr(6) + "\n";
    return s;
}

// What the receiving side prints: upper case, each line feed sent as CR LF.
std::u32string as_received(const std::string& text) {
    std::u32string r;
    for (char c : text) {
        if (c == '\n')
            r += U"\r\n";
        else if (c >= 'a' && c <= 'z')
            r += static_cast<char32_t>(c - 'a' + 'A');
        else
            r += static_cast<char32_t>(c);
    }
    return r;
}

// A transmitter and a receiver set up alike. Baud, reverse, stop length and code set must agree at
// both ends, so the constructor gives each value to both.
struct Link {
    Modulator mod;
    Demodulator demod{DemodSettings{}};

    Link(CodeSet cs, bool reverse, double baud, double stop_bits) {
        mod.baud = baud;
        mod.reverse = reverse;
        mod.stop_bits = stop_bits;
        mod.encoder.codeset = cs;
        DemodSettings s;
        s.baud = baud;
        s.reverse = reverse;
        s.stop_bits = stop_bits;
        demod.apply(s);
        // The code set is not part of DemodSettings and is set separately; passing the current uos
        // value back leaves unshift-on-space as it was.
        demod.set_code(cs, demod.uos());
    }

    // The receiver is listening before the transmitter keys up: half a second
    // of silence, then start's two LTRS, the text and one idle character.
    std::vector<double> transmit(const std::string& text, double amplitude) {
        std::vector<double> v(SAMPLE_RATE / 2, 0.0);
        mod.start();
        mod.queue_text(text);
        mod.queue_code(LTRS);
        // An empty queue is not yet the end of the signal: samples are taken until level has
        // dropped to zero as well, so the last character is not cut short.
        while (!mod.bits.empty() || mod.level)
            v.push_back(amplitude * mod.next());
        return v;
    }
};

TEST(Loopback, DecodesExactly) {
    for (CodeSet cs : {CodeSet::Us, CodeSet::Ita2}) {
        for (bool reverse : {false, true}) {
            for (double baud : {45.45, 50.0, 75.0}) {
                for (double stop : {1.0, 1.5, 2.0}) {
                    // A fresh link for each of the 36 combinations, so no shift state or filter
                    // history passes from one to the next.
                    Link link(cs, reverse, baud, stop);
                    const std::string text = sendable_text(cs);
                    const auto got = test::run(link.demod, link.transmit(text, 0.5));
                    EXPECT_EQ(test::to_u32(got), as_received(text))
                        << "set " << int(cs) << " reverse " << reverse << " baud " << baud
                        << " stop " << stop;
                    EXPECT_EQ(link.demod.frame_errors(), 0u);
                }
            }
        }
    }
}

TEST(Loopback, DecodesAtLowLevelAndWithoutUnshiftOnSpace) {
    Link link(CodeSet::Us, false, 45.45, 1.5);
    link.mod.encoder.uos = false;
    // Both ends must agree on unshift-on-space. If only the receiver had it, the space in "1 2"
    // would return it to letters and the 2, sent without a new FIGS, would print as W.
    link.demod.set_code(link.demod.codeset(), false);
    const std::string text = "1 2 3 ABC 4 5\n";
    // An amplitude of 0.001 is 60 dB below full scale.
    const auto got = test::run(link.demod, link.transmit(text, 0.001));
    EXPECT_EQ(test::to_u32(got), as_received(text));
}

// White Gaussian noise at -3 dB SNR measured in a 2500 Hz bandwidth.
TEST(Loopback, CharacterErrorRateInNoise) {
    for (double baud : {45.45, 50.0}) {
        // The fixed seed makes runs repeatable, and seeding inside the loop gives both speeds the
        // same text.
        std::mt19937 rng(20240601);
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string text;
        for (int i = 0; i < 1500; ++i)
            text += alphabet[pick(rng)];

        Link link(CodeSet::Us, false, baud, 1.5);
        const double amplitude = 0.3;
        auto sig = link.transmit(text, amplitude);
        const double signal_power = amplitude * amplitude / 2;
        // White noise spreads over the whole band up to 5512.5 Hz, so only 2500 / 5512.5 = 0.45 of
        // its power falls into the reference bandwidth.
        const double in_band = 2500.0 / (SAMPLE_RATE / 2.0);
        // Total noise power is 0.045 / 0.501 / 0.4535 = 0.198, so sigma is about 0.445, larger
        // than the signal's amplitude of 0.3.
        const double sigma = std::sqrt(signal_power / std::pow(10.0, -3.0 / 10) / in_band);
        std::normal_distribution<double> noise(0.0, sigma);
        for (double& x : sig)
            x += noise(rng);

        const auto got = test::to_u32(test::run(link.demod, sig));
        const std::u32string want = as_received(text);
        const double cer =
            static_cast<double>(test::edit_distance(want, got)) / static_cast<double>(want.size());
        // For 1500 characters this allows at most 14 edits, whether lost, added or changed.
        EXPECT_LT(cer, 0.01) << "baud " << baud << " got " << got.size() << " chars";
        EXPECT_GT(got.size(), want.size() * 9 / 10) << "baud " << baud;
    }
}

} // namespace
} // namespace zeb
