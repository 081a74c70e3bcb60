// Filters, apply, squelch and the character framer of the Demodulator.
#include "dsp_helpers.h"

#include "dsp/demodulator.h"

#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace zeb {
namespace {

using test::fsk;
using test::Tone;

// Checks the receive chain piece by piece and then as a whole: FIR taps and ring order, what apply
// derives from the settings, the scale from quality to squelch level, and the framer that turns
// tones into characters. Tone signals come from fsk as lists of elements and go sample by sample
// through process, which appends what it decodes to the caller's list. DemodulatorProbe and
// DetectorProbe reach the inner state, to read it and in a few tests to set it. That state lasts
// from one run to the next on the same Demodulator, so where a test runs several signals their
// order matters.
constexpr double PI = std::numbers::pi;

// Magnitude of the frequency response at f, taken straight from the definition: each tap is turned
// by the phase that f gains over n samples, and the sum's length is the gain. At f = 0 this is
// just the sum of the taps.
double gain_at(const std::vector<double>& taps, double f, double rate) {
    std::complex<double> s = 0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        s += taps[n] * std::polar(1.0, -2 * PI * f * static_cast<double>(n) / rate);
    return std::abs(s);
}

// Recovers the centre frequency from the feedback coefficient, taking a1 = 2 * radius * cos(w)
// with radius = exp(-PI * bw / FS). The bw passed in must be the one the resonator was built with,
// or the division leaves a wrong cosine.
double tuned_hz(const Resonator& r, double bw) {
    const double radius = std::exp(-PI * bw / Demodulator::FS);
    return std::acos(r.a1 / (2 * radius)) * Demodulator::FS / (2 * PI);
}

std::vector<double> silence(double seconds) {
    return std::vector<double>(static_cast<std::size_t>(seconds * SAMPLE_RATE), 0.0);
}

std::vector<double> concat(std::vector<std::vector<double>> parts) {
    std::vector<double> v;
    for (auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(DemodFilters, LowpassHasUnityGainAtDc) {
    const struct {
        std::size_t n;
        double fc, rate;
    } cases[] = {{31, 2600, 11025}, {8, 500, 5512.5}, {101, 1000, 8000}, {2, 100, 1000}};
    for (const auto& c : cases) {
        const auto t = lowpass_taps(c.n, c.fc, c.rate);
        ASSERT_EQ(t.size(), c.n);
        double sum = 0;
        for (double x : t)
            sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-12) << c.n;
        // Mirror symmetry of the taps means linear phase, so the filter delays all frequencies
        // equally. The cases cover odd and even lengths, down to two taps.
        for (std::size_t i = 0; i < c.n; ++i)
            EXPECT_NEAR(t[i], t[c.n - 1 - i], 1e-15);
    }
    // The receiver's anti-alias filter passes both tones and stops above the new Nyquist.
    const auto lp = lowpass_taps(31, 2600, 11025);
    EXPECT_GT(gain_at(lp, 2125, 11025), 0.85);
    EXPECT_GT(gain_at(lp, 2295, 11025), 0.8);
    // Halving the 11025 Hz rate would fold 4500 Hz down to 5512.5 - 4500 = 1012.5 Hz, inside the
    // audio band, so it has to be gone before that step.
    EXPECT_LT(gain_at(lp, 4500, 11025), 0.01);
}

TEST(DemodFilters, BandpassHasUnityGainAtItsCentre) {
    // The first case is centred on 2210 Hz, midway between the tones 2125 and 2295. The second is
    // the shortest filter with a band ending 10 Hz below the 2756.25 Hz Nyquist limit, and the
    // last is the longest.
    const struct {
        std::size_t n;
        double lo, hi, rate;
    } cases[] = {{56, 2075, 2345, 5512.5},
                 {8, 50, 2746.25, 5512.5},
                 {300, 900, 1100, 5512.5},
                 {4096, 2075, 2345, 5512.5}};
    for (const auto& c : cases) {
        const auto t = bandpass_taps(c.n, c.lo, c.hi, c.rate);
        ASSERT_EQ(t.size(), c.n);
        EXPECT_NEAR(gain_at(t, (c.lo + c.hi) / 2, c.rate), 1.0, 1e-9) << c.n;
    }
    const auto bp = bandpass_taps(300, 900, 1100, 5512.5);
    // DC and 2000 Hz both lie 900 Hz outside the pass band, one on each side.
    EXPECT_LT(gain_at(bp, 0, 5512.5), 1e-3);
    EXPECT_LT(gain_at(bp, 2000, 5512.5), 1e-3);
}

TEST(DemodFilters, FirSumsNewestSampleFirst) {
    const std::vector<double> taps{0.5, -0.25, 2.0, 1.0, 0.125};
    Fir f(taps);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> in;
    for (int i = 0; i < 23; ++i) { // wraps the ring several times
        in.push_back(u(rng));
        const double got = f.filter(in.back());
        double want = 0;
        // Reference convolution: tap 0 meets the newest sample. Before five samples have arrived
        // the missing older ones count as zero, which is what a zeroed ring gives.
        for (std::size_t k = 0; k < taps.size() && k < in.size(); ++k)
            want += taps[k] * in[in.size() - 1 - k];
        ASSERT_NEAR(got, want, 1e-12) << "sample " << i;
        // Reading the output again must give the same value, so output may not move the ring.
        ASSERT_NEAR(f.output(), want, 1e-12);
    }
    f.push(1.0); // stores only
    // The pushed 1.0 is now the newest sample and takes tap 0, while in[22], the last one
    // filtered, has moved on to tap 1.
    EXPECT_NEAR(f.output(), 0.5 + -0.25 * in[22] + 2.0 * in[21] + 1.0 * in[20] + 0.125 * in[19],
                1e-12);
}

// The expected values keep mark within 100 to 2650 Hz, shift at 10 Hz or more and the upper tone
// at or below 2700 Hz. Mark is clamped first and shift gets what room is left: 2700/170 becomes
// 2650 with 2700 - 2650 = 50, and 2500/1000 becomes 2500 with 200.
TEST(DemodApply, ClampsTonesAndTunesTheResonators) {
    const struct {
        double mark, shift;
        bool reverse;
        double want_mark, want_shift;
    } cases[] = {
        {2125, 170, false, 2125, 170}, {2700, 170, false, 2650, 50},   {50, 170, false, 100, 170},
        {2125, 5, false, 2125, 10},    {2500, 1000, false, 2500, 200}, {2125, 170, true, 2125, 170},
        {-1e9, 1e9, true, 100, 2600},
    };
    for (const auto& c : cases) {
        DemodSettings s;
        s.mark = c.mark;
        s.shift = c.shift;
        s.reverse = c.reverse;
        Demodulator d(s);
        EXPECT_EQ(d.clamped_mark(), c.want_mark) << c.mark;
        EXPECT_EQ(d.clamped_shift(), c.want_shift) << c.mark;
        EXPECT_TRUE(d.settings() == s) << c.mark << ": the settings themselves are kept as given";
        const double upper = c.want_mark + c.want_shift;
        // With reverse set the mark resonator takes the upper tone and the space resonator the
        // lower one; the clamped mark and shift themselves do not change.
        EXPECT_NEAR(tuned_hz(DemodulatorProbe::mark_res(d), s.iir_bw), c.reverse ? upper : c.want_mark, 1e-6);
        EXPECT_NEAR(tuned_hz(DemodulatorProbe::space_res(d), s.iir_bw), c.reverse ? c.want_mark : upper, 1e-6);
    }
}

TEST(DemodApply, ResonatorGainAndZeroBandwidth) {
    DemodSettings s;
    Demodulator d(s);
    const double w = 2 * PI * 2125 / Demodulator::FS;
    // The input gain grows with the bandwidth: at 60 Hz it is sin(w) scaled by 60 / 918.75, about
    // 0.065.
    EXPECT_NEAR(DemodulatorProbe::mark_res(d).b0, std::sin(w) * 60 / 918.75, 1e-15);
    EXPECT_NEAR(DemodulatorProbe::mark_res(d).a2, -std::exp(-2 * PI * 60 / Demodulator::FS), 1e-15);
    // At zero bandwidth that scaling would give a gain of 0 and a deaf resonator, so the plain
    // sin(w) is expected instead. The pole then sits on the unit circle, hence a2 = -1.
    s.iir_bw = 0;
    d.apply(s);
    EXPECT_NEAR(DemodulatorProbe::mark_res(d).b0, std::sin(w), 1e-15);
    EXPECT_NEAR(DemodulatorProbe::mark_res(d).a2, -1.0, 1e-15);
}

TEST(DemodApply, EnvelopeLengthAndWhenTheMeansRestart) {
    // The lengths follow 5512.5 / smooth_fc, rounded: 5512.5 / 70 = 78.75 gives 79. The last two
    // cases hit the limits, one second of detector samples (5513) at the top and a single sample
    // at the bottom.
    const struct {
        double smooth_fc;
        std::size_t len;
    } cases[] = {{70, 79}, {80, 69}, {20, 276}, {600, 9}, {0.2, 5513}, {1e6, 1}};
    for (const auto& c : cases) {
        DemodSettings s;
        s.smooth_fc = c.smooth_fc;
        Demodulator d(s);
        EXPECT_EQ(DemodulatorProbe::mark_avg(d).ring.size(), c.len) << c.smooth_fc;
        EXPECT_EQ(DemodulatorProbe::space_avg(d).ring.size(), c.len) << c.smooth_fc;
    }

    DemodSettings s;
    Demodulator d(s);
    test::run(d, fsk({{true, 20}}, 45.45));
    // The mean must hold something first, or the comparisons below would pass on zeros.
    ASSERT_GT(DemodulatorProbe::mark_avg(d).sum, 0);
    const double sum = DemodulatorProbe::mark_avg(d).sum;
    const double quality = DemodulatorProbe::quality(d);
    s.iir_bw = 100; // same length: the means keep their history
    d.apply(s);
    EXPECT_EQ(DemodulatorProbe::mark_avg(d).sum, sum);
    s.smooth_fc = 80; // new length: both restart from zeros
    d.apply(s);
    EXPECT_EQ(DemodulatorProbe::mark_avg(d).ring.size(), 69u);
    EXPECT_EQ(DemodulatorProbe::mark_avg(d).sum, 0);
    EXPECT_EQ(DemodulatorProbe::space_avg(d).sum, 0);
    for (double x : DemodulatorProbe::mark_avg(d).ring)
        EXPECT_EQ(x, 0);
    // Only the two means depend on the length, so a change of smooth_fc must not drop the squelch
    // in the middle of a reception.
    EXPECT_EQ(DemodulatorProbe::quality(d), quality) << "apply keeps the rest of the signal state";
}

TEST(DemodApply, BandpassLengthAndHistory) {
    // Lengths are held to 8 through 4096. The largest 64-bit value checks that the limit is
    // applied before the number is used as a size, and the setting still reads back as the user
    // gave it.
    const struct {
        std::uint64_t taps;
        std::size_t used;
    } cases[] = {
        {0, 8},       {1, 8},
        {7, 8},       {8, 8},
        {56, 56},     {4096, 4096},
        {4097, 4096}, {std::numeric_limits<std::uint64_t>::max(), Demodulator::MAX_BPF_TAPS}};
    for (const auto& c : cases) {
        DemodSettings s;
        s.bpf_taps = c.taps;
        Demodulator d(s);
        EXPECT_EQ(DemodulatorProbe::bandpass(d).taps.size(), c.used) << c.taps;
        EXPECT_EQ(d.settings().bpf_taps, c.taps) << "the setting itself is kept";
    }
    DemodSettings s;
    // The band-pass is switched on so that the run below fills its history; the energy check
    // proves that there was something to clear.
    s.bpf = true;
    Demodulator d(s);
    test::run(d, fsk({{true, 10}}, 45.45));
    double energy = 0;
    for (double x : DemodulatorProbe::bandpass(d).history)
        energy += x * x;
    ASSERT_GT(energy, 0);
    d.apply(s); // every apply starts the band-pass from zeros, even unchanged
    for (double x : DemodulatorProbe::bandpass(d).history)
        EXPECT_EQ(x, 0);
}

TEST(DemodSquelch, LevelScaleAndThreshold) {
    // Level is linear in quality between 0.12 and 0.48 and clamped to 0 and 1200 outside: 0.21
    // gives (0.21 - 0.12) / 0.36 * 1200 = 300.
    const struct {
        double quality, level;
    } cases[] = {{0, 0}, {0.12, 0}, {0.21, 300}, {0.3, 600}, {0.42, 1000}, {0.48, 1200}, {1, 1200}};
    Demodulator d{DemodSettings{}};
    for (const auto& c : cases) {
        DemodulatorProbe::quality(d) = c.quality;
        EXPECT_NEAR(d.squelch_level(), c.level, 1e-9) << c.quality;
    }
    // Quality 0.3 is level 600, so these two values sit just on either side of the default
    // threshold.
    DemodulatorProbe::quality(d) = 0.2999;
    EXPECT_FALSE(d.squelch_open());
    DemodulatorProbe::quality(d) = 0.3001;
    EXPECT_TRUE(d.squelch_open());
    DemodSettings open;
    // A threshold of 0 keeps the squelch open even at level 0, so reaching the threshold already
    // counts as open.
    open.squelch = 0;
    Demodulator always(open);
    DemodulatorProbe::quality(always) = 0;
    EXPECT_TRUE(always.squelch_open());
}

TEST(Demodulator, SteadyMarkWaitsAndQualityClimbs) {
    DemodSettings s;
    s.atc = false; // a fixed threshold, so D is constant and quality a clean exponential
    Demodulator d(s);
    std::vector<char32_t> out;
    const auto tone = fsk({{true, 100}}, 45.45);
    const std::size_t step = SAMPLE_RATE / 20; // 50 ms
    std::vector<double> q;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        d.process(tone[i], out);
        // Entry i is taken at (i + 1) * 50 ms, so q[2] is the value at 0.15 s and q[8] the one at
        // 0.45 s. The 100 bits last 2.2 s, over 14 time constants, so the last entry serves as the
        // final value.
        if ((i + 1) % step == 0) q.push_back(DemodulatorProbe::quality(d));
    }
    EXPECT_TRUE(out.empty());
    // A steady mark is an idle line: with no edge to space the framer must not begin a character.
    EXPECT_EQ(DemodulatorProbe::rx_state(d), RxState::WaitStart);
    EXPECT_GT(d.disc(), 0.5);
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_GT(q[i], q[i - 1]) << i;
    // 0.15 s time constant: 63 % of the way after 0.15 s, 95 % after 0.45 s.
    EXPECT_NEAR(q[2] / q.back(), 1 - std::exp(-1.0), 0.05);
    EXPECT_NEAR(q[8] / q.back(), 1 - std::exp(-3.0), 0.03);
    // Quality settles at the size of D, capped at 1.
    EXPECT_NEAR(q.back(), std::min(std::abs(d.disc()), 1.0), 1e-3);
}

TEST(Demodulator, DigitalSilenceReadsZeroWithAtcOff) {
    // Without ATC the threshold stays put, so once the envelopes have emptied D falls to zero.
    // Four seconds are about 27 time constants of 0.15 s, ample for quality to die away after the
    // mark.
    DemodSettings s;
    s.atc = false;
    Demodulator d(s);
    const auto out = test::run(d, concat({fsk({{true, 40}}, 45.45), silence(4)}));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(DemodulatorProbe::quality(d), 1e-6);
    EXPECT_EQ(d.squelch_level(), 0);
    EXPECT_FALSE(d.squelch_open());
    EXPECT_LT(std::abs(d.disc()), 1e-12);
}

// With ATC on the threshold settles between the clamped levels (0.5 and
// -0.05), so silence reads as D = -0.225 and a level of about 350.
TEST(Demodulator, DigitalSilenceWithAtcSettlesTheThreshold) {
    Demodulator d{DemodSettings{}};
    test::run(d, silence(6));
    EXPECT_NEAR(DemodulatorProbe::atc_threshold(d), 0.225, 1e-3);
    // Quality settles at 0.225, and (0.225 - 0.12) / 0.36 * 1200 = 350.
    EXPECT_NEAR(d.squelch_level(), 350, 5);
    EXPECT_LE(d.squelch_level(), 1200);
}

// Half a second of mark opens the squelch and settles the detector.
std::vector<Tone> lead_in() {
    return {{true, 23}};
}

TEST(Demodulator, DecodesOneFrame) {
    auto el = lead_in();
    test::frame(el, 3); // data bits 1,1,0,0,0
    // Trailing mark lets the delayed detector reach the end of the stop element before the samples
    // run out.
    el.push_back({true, 10});
    Demodulator d{DemodSettings{}};
    EXPECT_EQ(test::to_u32(test::run(d, fsk(el, 45.45))), U"A");
    EXPECT_EQ(d.char_count(), 1u);
    EXPECT_EQ(d.frame_errors(), 0u);
}

// Both settings see the same frame with a space where the stop element belongs. By default it is
// dropped and counted; with ignore_frame_error the character is kept and nothing is counted.
TEST(Demodulator, SpaceStopElementIsAFramingError) {
    for (bool ignore : {false, true}) {
        auto el = lead_in();
        test::frame(el, 3, 1.5, false);
        const std::size_t frame_end = fsk(el, 45.45).size();
        el.push_back({true, 10});
        const auto sig = fsk(el, 45.45);
        DemodSettings s;
        s.ignore_frame_error = ignore;
        Demodulator d(s);
        std::vector<char32_t> out;
        // Starts as a state the check below rejects, so a run that prints nothing cannot pass by
        // accident.
        RxState after_char = RxState::InChar;
        for (std::size_t i = 0; i < sig.size(); ++i) {
            const std::size_t had = out.size();
            d.process(sig[i], out);
            if (out.size() > had) after_char = DemodulatorProbe::rx_state(d);
            // By the end of the bad stop element the framer must have made its decision, whichever
            // way the setting goes.
            if (i == frame_end) {
                EXPECT_NE(DemodulatorProbe::rx_state(d), RxState::InChar) << ignore;
            }
        }
        if (ignore) {
            EXPECT_EQ(test::to_u32(out), U"A");
            // The line is still at space here. Waiting for mark first keeps the framer from taking
            // the rest of that space as a new start bit.
            EXPECT_EQ(after_char, RxState::WaitMark);
            EXPECT_EQ(d.frame_errors(), 0u);
        } else {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(d.frame_errors(), 1u);
        }
    }
}

TEST(Demodulator, ShortSpacePulseIsAFalseStart) {
    Demodulator d{DemodSettings{}};
    test::run(d, fsk(lead_in(), 45.45));
    DetectorProbe::figures(d) = true; // the shift state must survive the false start
    // Both counters are compared before and after, since a false start is neither a character nor
    // a framing error.
    const auto counts = std::make_pair(d.char_count(), d.frame_errors());

    // A space pulse of 0.4 bit: after the envelope smoothing the detector sees
    // Space only briefly, enough for an edge, and the start bit votes Mark.
    auto pulse = fsk({{false, 0.4}, {true, 8}}, 45.45);
    std::vector<char32_t> out;
    bool entered = false;
    std::size_t left_at = 0;
    for (std::size_t i = 0; i < pulse.size(); ++i) {
        d.process(pulse[i], out);
        if (DemodulatorProbe::rx_state(d) == RxState::InChar) entered = true;
        // Catches the first return to WaitStart after the framer entered a character; 0 stands for
        // not seen yet.
        if (entered && left_at == 0 && DemodulatorProbe::rx_state(d) == RxState::WaitStart) left_at = i;
    }
    ASSERT_TRUE(entered) << "the pulse did not trigger the framer";
    EXPECT_GT(left_at, 0u);
    // Two bits are about 485 samples from the start of the pulse. A framer that went on through
    // the data bits would come back much later.
    EXPECT_LT(static_cast<double>(left_at), 2.0 * SAMPLE_RATE / 45.45)
        << "rejected at the end of the start bit";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(std::make_pair(d.char_count(), d.frame_errors()), counts);
    EXPECT_TRUE(d.figures());

    // The next real frame decodes normally (in figures: code 3 is '-').
    std::vector<Tone> el;
    test::frame(el, 3);
    el.push_back({true, 5});
    EXPECT_EQ(test::to_u32(test::run(d, fsk(el, 45.45))), U"-");
}

// The signal carries mark on the upper tone. Read the normal way round, each element is inverted,
// so the text comes out only with reverse set.
TEST(Demodulator, ReverseSwapsTheTones) {
    auto el = lead_in();
    for (unsigned code : {31u, 3u, 25u, 14u})
        test::frame(el, code); // A B C
    el.push_back({true, 5});
    const auto upper_is_mark = fsk(el, 45.45, 2295, 2125);
    for (bool reverse : {false, true}) {
        DemodSettings s;
        s.reverse = reverse;
        Demodulator d(s);
        const auto got = test::to_u32(test::run(d, upper_is_mark));
        if (reverse)
            EXPECT_EQ(got, U"ABC");
        else
            EXPECT_NE(got, U"ABC");
    }
}

TEST(Demodulator, ClosedSquelchDropsCharactersButCountsErrors) {
    auto el = lead_in();
    // Three frames: a FIGS shift, a good character, and one with a space stop element. Only the
    // last may leave a trace, as one framing error.
    test::frame(el, FIGS);
    test::frame(el, 3);
    test::frame(el, 3, 1.5, false);
    el.push_back({true, 5});
    DemodSettings s;
    s.squelch = 1e9; // above the scale: never opens
    Demodulator d(s);
    const auto out = test::run(d, fsk(el, 45.45, 2125, 2295, 0.5));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(d.char_count(), 0u);
    EXPECT_EQ(d.frame_errors(), 1u);
    EXPECT_FALSE(d.figures()) << "a rejected FIGS frame leaves the shift state alone";
}

TEST(Demodulator, BaudTooHighForTheFramerIsGuarded) {
    // At 5512.5 detector samples per second, 3000 baud would leave 1.84 samples per bit and 6000
    // baud 0.92, while infinity would leave none. The bit length has to stop at 2.
    for (double baud : {3000.0, 6000.0, 1e9, std::numeric_limits<double>::infinity()}) {
        DemodSettings s;
        s.baud = baud;
        Demodulator d(s);
        EXPECT_GE(DemodulatorProbe::samples_per_bit(d), 2.0) << baud;
        // A fast-switching signal: whatever it decodes, the framer keeps leaving InChar.
        std::vector<Tone> el{{true, 50}};
        std::mt19937 rng(11);
        for (int i = 0; i < 3000; ++i)
            el.push_back({(rng() & 1) != 0, 1});
        std::vector<char32_t> out;
        std::size_t in_char = 0, longest = 0;
        // The elements are sent at 363.6 baud, some 30 input samples each, to give the framer many
        // edges at uneven spacing.
        for (double x : fsk(el, 45.45 * 8)) {
            d.process(x, out);
            // Length of the current unbroken stay in InChar; longest keeps the maximum. A framer
            // stuck in a character would let it grow to the end of the signal.
            in_char = DemodulatorProbe::rx_state(d) == RxState::InChar ? in_char + 1 : 0;
            longest = std::max(longest, in_char);
        }
        // 6.5 bits of at least 2 detector samples, 2 input samples each, and slack.
        EXPECT_LT(longest, 40u) << baud;
    }
    DemodSettings s;
    s.baud = 0.5; // below 1: the bit length stays as it was
    Demodulator d{DemodSettings{}};
    const double spb = DemodulatorProbe::samples_per_bit(d);
    d.apply(s);
    EXPECT_EQ(DemodulatorProbe::samples_per_bit(d), spb);
}

TEST(Demodulator, FramerLeavesInCharEvenBelowTwoSamplesPerBit) {
    Demodulator d{DemodSettings{}};
    test::run(d, fsk(lead_in(), 45.45));
    DemodulatorProbe::samples_per_bit(d) = 0.7; // set from outside, bypassing apply
    std::vector<char32_t> out;
    // One space bit gives the edge that starts a character, and the mark after it gives the framer
    // time to leave again.
    const auto sig = fsk({{false, 1}, {true, 3}}, 45.45);
    bool entered = false;
    std::size_t in_char = 0, longest = 0;
    for (double x : sig) {
        d.process(x, out);
        entered = entered || DemodulatorProbe::rx_state(d) == RxState::InChar;
        in_char = DemodulatorProbe::rx_state(d) == RxState::InChar ? in_char + 1 : 0;
        longest = std::max(longest, in_char);
    }
    // Without an entry into InChar the limit on the stay would hold trivially.
    ASSERT_TRUE(entered);
    EXPECT_NE(DemodulatorProbe::rx_state(d), RxState::InChar);
    EXPECT_LT(longest, 30u);
}

TEST(Demodulator, NonFiniteSamplesDoNotPoisonTheState) {
    auto el = lead_in();
    for (unsigned code : {31u, 16u, 1u, 5u, 16u})
        test::frame(el, code); // T E S T
    el.push_back({true, 5});
    auto sig = fsk(el, 45.45);
    // About 45 ms of NaN with an infinity of each sign among them. In a recursive filter or
    // running sum a single NaN would stay for good, as would the NaN from infinity minus infinity.
    std::vector<double> bad(500, std::numeric_limits<double>::quiet_NaN());
    bad[7] = std::numeric_limits<double>::infinity();
    bad[9] = -std::numeric_limits<double>::infinity();
    Demodulator d{DemodSettings{}};
    test::run(d, bad);
    EXPECT_TRUE(std::isfinite(d.disc()));
    EXPECT_TRUE(std::isfinite(DemodulatorProbe::agc_level(d)));
    // The same object must decode the whole text afterwards, with no new apply to reset it.
    EXPECT_EQ(test::to_u32(test::run(d, sig)), U"TEST");
}

// One wild sample, as a float WAV file can hold, costs at most one character:
// it must not lift the AGC so far that the signal drowns for seconds.
TEST(Demodulator, OneHugeSampleCostsAtMostOneCharacter) {
    std::string text;
    for (int rep = 0; rep < 3; ++rep)
        text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ";
    auto el = lead_in();
    for (char ch : text) {
        // The index of a character in LETTERS is its five-bit code, so the position found goes
        // straight into the frame. The text has only capitals and spaces and needs no shift codes.
        const auto* at = std::find(std::begin(LETTERS), std::end(LETTERS), char32_t(ch));
        ASSERT_NE(at, std::end(LETTERS)) << ch;
        test::frame(el, static_cast<unsigned>(at - LETTERS));
    }
    el.push_back({true, 10});
    const struct {
        double amplitude; // of the signal, full scale 1
        double seconds;   // where the wild sample lands
        double value;
    } cases[] = {
        {0.5, 2.0, 1e30},   {0.5, 2.05, -1e30}, {0.5, 2.1, 3.4e38}, {0.5, 5.0, 1e12},
        {0.05, 2.0, 1e30},  {0.05, 2.07, -3.4e38}, {0.5, 2.0, 1e6},  {2.0, 3.3, 1e30},
    };
    for (const auto& c : cases) {
        const auto clean = fsk(el, 45.45, 2125, 2295, c.amplitude);
        Demodulator plain{DemodSettings{}};
        const auto want = test::to_u32(test::run(plain, clean));
        // The clean run must be perfect, so that any difference found below comes from the one
        // altered sample.
        ASSERT_EQ(want, test::u32(text)) << "the clean signal decodes whole";
        auto hit = clean;
        hit[static_cast<std::size_t>(c.seconds * SAMPLE_RATE)] = c.value;
        Demodulator d{DemodSettings{}};
        const auto got = test::to_u32(test::run(d, hit));
        // Edit distance is used because a lost or extra character would shift the rest of the text
        // and spoil a comparison by position.
        EXPECT_LE(test::edit_distance(got, want), 1u)
            << c.value << " at " << c.seconds << " s, amplitude " << c.amplitude;
    }
}

// Taken literally, a bandwidth of -60 gives a pole radius of exp(PI * 60 / 5512.5), about 1.035,
// outside the unit circle, where a resonator's output grows with time. Both tones are sent so that
// each resonator is driven.
TEST(Demodulator, NegativeBandwidthStaysStable) {
    DemodSettings s;
    s.iir_bw = -60;
    Demodulator d(s);
    test::run(d, fsk({{true, 50}, {false, 50}}, 45.45));
    EXPECT_TRUE(std::isfinite(DemodulatorProbe::mark_res_y1(d)));
    EXPECT_TRUE(std::isfinite(d.disc()));
}

TEST(DemodSettingsEqual, EqualityIsFieldByField) {
    DemodSettings a, b;
    EXPECT_TRUE(a == b);
    b.stop_bits = 2;
    EXPECT_FALSE(a == b);
    b = a;
    b.bpf_taps = 57;
    EXPECT_FALSE(a == b);
    b = a;
    b.ignore_frame_error = true;
    EXPECT_FALSE(a == b);
    a.mark = b.mark = std::nan("");
    // Undoes the last difference, leaving NaN in mark as the only reason for inequality: NaN does
    // not equal itself, so such settings differ even from their own copy.
    b.ignore_frame_error = false;
    EXPECT_FALSE(a == b);
}

} // namespace
} // namespace zeb
