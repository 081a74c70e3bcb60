// The Demodulator against a plain, slow transcription of its algorithm: sums
// over whole rings, no partial filter sums, branches where the text has them.
// The fast code may round differently, nothing else.
#include "dsp_helpers.h"

#include "dsp/demodulator.h"
#include "dsp/modulator.h"

#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <random>
#include <vector>

namespace zeb {
namespace {

// Slow model of the receiver, fed one audio sample at a time. The signal runs through low-pass,
// optional band-pass, gain control, two tone resonators, averaging rings and threshold into the
// bit framer. All state lives between calls, so two runs agree only if samples and settings arrive
// in the same order.
struct Reference {
    // Half of the 11025 Hz input rate, because process() drops every second sample after the
    // low-pass history has taken it in. Everything behind that filter counts time in these
    // samples.
    static constexpr double FS = 5512.5;
    std::vector<double> lp_taps = lowpass_taps(31, 2600, 11025);
    std::deque<double> lp_hist = std::deque<double>(31, 0.0); // newest first
    std::vector<double> bp_taps{1.0};
    std::deque<double> bp_hist{0.0};
    std::deque<double> mark_ring{0.0}, space_ring{0.0};
    DemodSettings s;
    double b0m = 0, a1m = 0, a2m = 0, y1m = 0, y2m = 0;
    double b0s = 0, a1s = 0, a2s = 0, y1s = 0, y2s = 0;
    double agc = 0.01, ml = 0.5, sl = -0.5, thr = 0, quality = 0, spb = 1;
    int state = 0; // 0 WaitMark, 1 WaitStart, 2 InChar
    double bit_clock = 0, vote_sum = 0, prev = 0, disc = 0;
    unsigned bit_index = 0, vote_count = 0, bits = 0;
    bool figures = false, skip = false;
    std::uint64_t chars = 0, errors = 0;

    explicit Reference(const DemodSettings& d) { apply(d); }

    // Retunes a running receiver: gain, resonator memory, threshold and framer carry on, the
    // averaging rings are zeroed only if their length changes, and the band-pass history is zeroed
    // each time. The mid-stream comparison depends on exactly this split.
    void apply(const DemodSettings& d) {
        s = d;
        const double m = std::clamp(d.mark, 100.0, 2650.0);
        // The mark limit keeps this range valid: at mark 2650 the shift may still lie between 10
        // and 50.
        const double sh = std::clamp(d.shift, 10.0, 2700 - m);
        s.mark = m;
        s.shift = sh;
        const double fm = d.reverse ? m + sh : m, fsp = d.reverse ? m : m + sh;
        auto res = [&](double f, double& b0, double& a1, double& a2) {
            const double w = 2 * std::numbers::pi * f / FS;
            a1 = 2 * std::exp(-std::numbers::pi * d.iir_bw / FS) * std::cos(w);
            a2 = -std::exp(-2 * std::numbers::pi * d.iir_bw / FS);
            // Scaling by a bandwidth of 0 would silence the resonator, so that case uses the
            // unscaled gain.
            b0 = d.iir_bw == 0 ? std::sin(w) : std::sin(w) * d.iir_bw / 918.75;
        };
        res(fm, b0m, a1m, a2m);
        res(fsp, b0s, a1s, a2s);
        const auto len =
            static_cast<std::size_t>(std::floor(FS / std::max(d.smooth_fc, 1.0) + 0.5));
        if (len != mark_ring.size()) {
            // A high smooth_fc can round the length to 0; one slot is the least that mean() can
            // divide by.
            mark_ring.assign(std::max<std::size_t>(len, 1), 0.0);
            space_ring.assign(std::max<std::size_t>(len, 1), 0.0);
        }
        // A baud below 1 keeps the previous bit length. At 45.45 baud a bit is 5512.5 / 45.45,
        // about 121.29 samples.
        if (d.baud >= 1) spb = FS / d.baud;
        const std::size_t n = std::max<std::size_t>(d.bpf_taps, 8);
        // The pass band reaches half of bpf_width beyond each tone, kept inside 50 Hz and 10 Hz
        // below the Nyquist limit. Mark 2125, shift 170 and width 100 give 2075 to 2345 Hz.
        const double lo = std::max(std::min(m, m + sh) - d.bpf_width / 2, 50.0);
        const double hi = std::min(std::max(m, m + sh) + d.bpf_width / 2, FS / 2 - 10);
        bp_taps = bandpass_taps(n, lo, hi, FS);
        bp_hist.assign(n, 0.0);
    }

    static double fir(const std::vector<double>& taps, std::deque<double>& hist, double x) {
        hist.push_front(x);
        hist.pop_back();
        double y = 0;
        for (std::size_t i = 0; i < taps.size(); ++i)
            y += taps[i] * hist[i];
        return y;
    }

    static double mean(std::deque<double>& ring, double v) {
        ring.push_front(v);
        ring.pop_back();
        double sum = 0;
        for (double x : ring)
            sum += x;
        return sum / static_cast<double>(ring.size());
    }

    void process(double sample, std::vector<char32_t>& out) {
        lp_hist.push_front(sample);
        lp_hist.pop_back();
        // The first sample is processed, the second only stored, and so on. Skipped samples leave
        // disc and the framer as they were.
        const bool was = skip;
        skip = !skip;
        if (was) return;
        double x = 0;
        for (std::size_t i = 0; i < 31; ++i)
            x += lp_taps[i] * lp_hist[i];
        if (s.bpf) x = fir(bp_taps, bp_hist, x);
        // Rises a hundred times faster than it falls. A step to 1 from the initial 0.01 lifts agc
        // to 0.0595 at once, so x becomes about 16.8 and the limiter cuts it to 1.5.
        const double k = std::abs(x) > agc ? 0.05 : 0.0005;
        agc += (std::abs(x) - agc) * k;
        agc = std::max(agc, 1e-6);
        x /= agc;
        if (s.limiter) x = std::clamp(x, -1.5, 1.5);
        const double ym = b0m * x + a1m * y1m + a2m * y2m;
        y2m = y1m;
        y1m = ym;
        const double ys = b0s * x + a1s * y1s + a2s * y2s;
        y2s = y1s;
        y1s = ys;
        const double am = mean(mark_ring, std::abs(ym)), as = mean(space_ring, std::abs(ys));
        // Normalised tone difference, positive when Mark is stronger: averages of 0.3 and 0.1 give
        // 0.5. The tiny term avoids 0 / 0 in silence.
        double d = (am - as) / (am + as + 1e-9);
        if (s.atc) {
            // The time constant is atc_time in bits, at least half a bit. Each sample moves just
            // the level on its side of the previous threshold; levels of 0.9 and -0.3 put the new
            // one at 0.3.
            const double g = 1 / (std::max(s.atc_time, 0.5) * spb);
            if (d > thr)
                ml += g * (d - ml);
            else
                sl += g * (d - sl);
            ml = std::clamp(ml, 0.05, 1.0);
            sl = std::clamp(sl, -1.0, -0.05);
            thr = (ml + sl) / 2;
        } else {
            thr = 0;
        }
        d -= thr;
        disc = d;
        quality += (std::min(std::abs(d), 1.0) - quality) / 826.875;
        framer(d, out);
        // Must follow framer(), which needs the preceding value to see a Mark-to-Space edge.
        prev = d;
    }

    // Waits for Mark, then for a falling edge, then times the character from that edge: bit 0 is
    // the start, 1 to 5 are data, 6 is the stop.
    void framer(double d, std::vector<char32_t>& out) {
        if (state == 0) {
            if (d > 0) state = 1;
            return;
        }
        if (state == 1) {
            if (d <= 0 && prev > 0) {
                state = 2;
                bit_clock = vote_sum = 0;
                bit_index = vote_count = bits = 0;
            }
            return;
        }
        bit_clock += 1;
        // Position in bits since the edge. At 45.45 baud sample 200 gives p = 1.649, which is data
        // bit 1 at phase 0.649.
        const double p = bit_clock / spb;
        const unsigned k = static_cast<unsigned>(std::floor(p));
        const double phase = p - std::floor(p);
        if (k != bit_index) {
            // Judges the bit that has just ended. The narrow window spans 0.04 of a bit, under one
            // sample at 300 baud, so it can be empty; then the current value decides.
            const double v = vote_count ? vote_sum / vote_count : d;
            // A start bit that votes Mark was a false edge: back to waiting for the next one, with
            // no error counted.
            if (bit_index == 0 && v > 0) {
                state = 1;
                return;
            }
            // The first data bit is the lowest. Mark in bits 1 and 2 alone gives 1 + 2 = 3, the
            // letter A; a tied vote counts as Space.
            if (bit_index >= 1 && bit_index <= 5 && v > 0) bits |= 1u << (bit_index - 1);
            bit_index = k;
            vote_sum = 0;
            vote_count = 0;
        }
        const double lo = s.majority ? 0.25 : 0.48, hi = s.majority ? 0.75 : 0.52;
        if (phase >= lo && phase <= hi) {
            vote_sum += std::signbit(d) ? -1 : 1;
            ++vote_count;
        }
        // The stop is decided at its middle, not its end, which leaves half a bit to be ready for
        // the next start edge. Only votes up to this sample count.
        if (bit_index == 6 && phase >= 0.5) {
            const double v = vote_count ? vote_sum / vote_count : d;
            if (v > 0 || s.ignore_frame_error) {
                // Quality 0.12 reads 0, 0.42 reads 1000, and 0.48 or more reads 1200.
                const double level = std::clamp((quality - 0.12) / 0.3 * 1000, 0.0, 1200.0);
                if (level >= s.squelch) {
                    if (char32_t c = decode_code(static_cast<std::uint8_t>(bits & 31), figures,
                                                 CodeSet::Us, true)) {
                        out.push_back(c);
                        ++chars;
                    }
                }
                // After a Mark stop the next falling edge may start a character. A Space stop
                // accepted by ignore_frame_error has to see Mark first, and is not counted as an
                // error.
                state = v > 0 ? 1 : 0;
            } else {
                ++errors;
                state = 0;
            }
        }
    }
};

std::vector<double> noisy_rtty(unsigned seed, double snr_db, std::size_t seconds, double baud) {
    Modulator m;
    m.baud = baud;
    m.start();
    m.queue_text("CQ CQ DE IZ0ABC IZ0ABC PSE K\nUR 599 001 73 (TU)? 1/2\n");
    std::mt19937 rng(seed);
    // A sine of peak 0.5 has power 0.125, and 2500 / 5512.5 is the share of the white noise inside
    // 2500 Hz. At 3 dB sigma comes to about 0.372.
    const double sigma = std::sqrt(0.125 / std::pow(10, snr_db / 10) / (2500 / 5512.5));
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<double> v(seconds * SAMPLE_RATE);
    for (double& x : v)
        x = 0.5 * m.next() + noise(rng);
    return v;
}

TEST(DemodReference, SameDiscriminatorAndCharacters) {
    const struct {
        const char* name;
        bool bpf, majority, atc, limiter, ignore;
        double snr;
        double baud;
        double retune_baud; // the bit length changed mid-stream (and back), 0 for none
    } cases[] = {
        {"defaults", false, true, true, true, false, 3, 45.45, 0},
        {"band-pass", true, true, true, true, false, 3, 45.45, 0},
        {"point sampling", false, false, true, true, false, 0, 45.45, 0},
        {"no atc, no limiter", false, true, false, false, false, 3, 45.45, 0},
        {"framing errors decoded", true, false, true, true, true, -3, 45.45, 0},
        {"50 baud, bit length changed", false, true, true, true, false, 3, 50, 57.3},
        {"75 baud, bit length changed", false, false, true, true, true, 0, 75, 61.7},
    };
    for (const auto& c : cases) {
        DemodSettings s;
        s.bpf = c.bpf;
        s.majority = c.majority;
        s.atc = c.atc;
        s.limiter = c.limiter;
        s.ignore_frame_error = c.ignore;
        s.baud = c.baud;
        Demodulator fast(s);
        Reference ref(s);
        const auto sig = noisy_rtty(5, c.snr, 12, c.baud);
        std::vector<char32_t> got, want;
        double worst = 0;
        std::size_t framer_differs = 0; // samples where the framers' states part
        for (std::size_t i = 0; i < sig.size(); ++i) {
            // Settings applied mid-stream, after an odd and an even sample count.
            if (i == 40001 || i == 70000) {
                s.iir_bw = i == 40001 ? 80 : 60;
                s.bpf_width = i == 40001 ? 150 : 100;
                if (c.retune_baud > 0) s.baud = i == 40001 ? c.retune_baud : c.baud;
                fast.apply(s);
                ref.apply(s);
            }
            fast.process(sig[i], got);
            ref.process(sig[i], want);
            worst = std::max(worst, std::abs(fast.disc() - ref.disc));
            // Only in a character do the vote, bit and bits matter.
            const int state = static_cast<int>(DemodulatorProbe::rx_state(fast));
            // Votes are sums of whole ones, so they can be compared exactly, unlike the filtered
            // values.
            if (state != ref.state ||
                (state == 2 && (DemodulatorProbe::bit_index(fast) != ref.bit_index ||
                                DemodulatorProbe::vote_count(fast) != ref.vote_count ||
                                DemodulatorProbe::vote_sum(fast) != ref.vote_sum ||
                                DemodulatorProbe::bits(fast) != ref.bits)))
                ++framer_differs;
        }
        EXPECT_LT(worst, 1e-9) << c.name;
        EXPECT_EQ(framer_differs, 0u) << c.name;
        EXPECT_EQ(test::to_u32(got), test::to_u32(want)) << c.name;
        EXPECT_EQ(fast.char_count(), ref.chars) << c.name;
        EXPECT_EQ(fast.frame_errors(), ref.errors) << c.name;
        EXPECT_NEAR(DemodulatorProbe::quality(fast), ref.quality, 1e-9) << c.name;
        // Two receivers that both print nothing would agree too; this rules out such an empty
        // pass.
        EXPECT_GT(ref.chars, 20u) << c.name << ": the signal should decode";
    }
}

} // namespace
} // namespace zeb
