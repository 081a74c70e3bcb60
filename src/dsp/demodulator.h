#pragma once
// Non-coherent two-tone FSK detector and asynchronous Baudot framer.
#include "dsp/baudot.h"
#include "dsp/demod_settings.h"
#include "dsp/detector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb {


struct Fir {
    std::vector<double> taps;
    // The last N input samples, kept twice in a row (2N entries) so that
    // history[pos .. pos+N-1] runs from the oldest to the newest without wrapping.
    std::vector<double> history;
    std::size_t pos = 0; // where the next sample is written (and again at pos + N)
    std::vector<double> rtaps; // the taps reversed, matching that order

    Fir() = default;
    explicit Fir(std::vector<double> t);
    std::size_t size() const { return taps.size(); }
    void push(double x);      // store only
    double output() const;    // sum over the taps, newest sample first
    double filter(double x);  // push + output

    // push for a filter known to have taps: inline, for per-sample paths.
    void store(double x) {
        const std::size_t n = taps.size();
        history[pos] = x;
        history[pos + n] = x;
        pos = pos + 1 == n ? 0 : pos + 1;
    }
};

std::vector<double> lowpass_taps(std::size_t n, double fc, double rate);
std::vector<double> bandpass_taps(std::size_t n, double f_lo, double f_hi, double rate);

struct Resonator {
    double b0 = 0, a1 = 0, a2 = 0, y1 = 0, y2 = 0;
};

struct RunningMean {
    std::vector<double> ring = std::vector<double>(1, 0.0);
    std::size_t index = 0;
    double sum = 0;
};

enum class RxState { WaitMark, WaitStart, InChar };

// Helpers of Demodulator's per-sample path, which is inline below.
namespace demod_detail {

// x clamped to lo ... hi for a number (no NaN reaches it). Written as the
// comparisons that a processor's max and min instructions make, so that it
// compiles without branches: the limiter's input swings across its bounds
// within a tone period, and a branch there would mispredict.
inline double clip(double x, double lo, double hi) {
    const double a = x > lo ? x : lo;
    return a < hi ? a : hi;
}

// Two doubles worked on side by side: plain arithmetic, which the compiler
// may run as one vector operation.
struct Pair {
    double a = 0, b = 0;
};

inline Pair operator+(Pair x, Pair y) {
    return {x.a + y.a, x.b + y.b};
}

inline Pair operator*(Pair x, Pair y) {
    return {x.a * y.a, x.b * y.b};
}

inline Pair operator/(Pair x, double y) {
    return {x.a / y, x.b / y};
}

inline Pair clip(Pair x, Pair lo, Pair hi) {
    return {clip(x.a, lo.a, hi.a), clip(x.b, lo.b, hi.b)};
}

} // namespace demod_detail

class Demodulator final : public Detector {
public:
    static constexpr double FS = 5512.5;
    static constexpr std::uint64_t MAX_BPF_TAPS = 4096;

    explicit Demodulator(const DemodSettings& s);
    void apply(const DemodSettings& s) override;
    void process_block(std::span<const float> in, DetectorBlock& out) override;
    // One sample at 11025 Hz, bounded here; appends at most one character.
    void process(double sample, std::vector<char32_t>& out) { step(bound_sample(sample), out); }
    double squelch_level() const override { return std::clamp((quality - 0.12) / 0.3 * 1000.0, 0.0, 1200.0); }
    void rest() override;

private:
    friend struct DemodulatorProbe; // the tests' view of the state below

    // The state, as the detector's description names it.
    Fir lowpass;
    Fir bandpass;
    RunningMean mark_avg, space_avg;
    Resonator mark_res, space_res; // coefficients; the outputs live in res_y1_, res_y2_
    double agc_level = 0.01;
    double atc_mark_level = 0.5, atc_space_level = -0.5, atc_threshold = 0;
    double quality = 0;
    double samples_per_bit = 1;
    RxState rx_state = RxState::WaitMark;
    double bit_clock = 0;
    unsigned bit_index = 0;
    double vote_sum = 0;
    std::uint32_t vote_count = 0;
    std::uint8_t bits = 0;
    double prev_disc = 0;
    bool decimate_phase = false;
    std::vector<char32_t> block_chars_; // one sample's characters inside process_block

    // One bounded sample. Inline (below), so that the compiler can fold it
    // into the block loop.
    void step(double sample, std::vector<char32_t>& out);
    void finish_lowpass(double odd_sample);            // the odd input sample
    void lowpass_older();                              // part of the next low-pass sum
    // The steps at the detector rate, after the filters.
    demod_detail::Pair resonate(double x);     // AGC, limiter, resonators
    double discriminate(demod_detail::Pair y); // running means, D
    double correct_threshold(double d);        // ATC
    void frame(double d, double prev, std::vector<char32_t>& out); // framer between events
    void bandpass_next();                              // the band-pass sum for the next output
    void resum_means();
    void framer_step(double d, std::vector<char32_t>& out); // InChar at a bit-clock event
    int framer_region(double bc) const;
    double first_region(double bc, int r, double at_bits) const;
    void place_events(double bc, int region);

    // The low-pass input lives in a ring of (even, odd) sample pairs, stored
    // twice in a row so that the 15 pairs of a window are contiguous; the
    // decimated output at an even sample is those pairs plus that sample.
    // `lowpass` supplies the taps; its own history is not used.
    using Pair = demod_detail::Pair;
    static constexpr std::size_t LP_PAIRS = 15;
    std::array<Pair, 2 * LP_PAIRS> lp_ring_{};
    std::array<Pair, LP_PAIRS> lp_coef_{}; // taps matching the ring's pairs, oldest first
    std::array<Pair, 3> lp_acc_{};         // sums over the older pairs, for the next output
    std::size_t lp_pair_ = 0;                    // where the next pair is written
    double lp_even_ = 0;                         // the even sample, waiting for its odd partner
    double lp_tap0_ = 0;                         // the tap of the newest sample
    // Filter sums over all but the newest sample, ready for the next output.
    double lowpass_partial_ = 0;
    double bandpass_partial_ = 0;
    // Set by apply.
    // The resonators as (Mark, Space) pairs, coefficients as in mark_res and
    // space_res.
    Pair res_a1_, res_a2_, res_b0_, res_y1_, res_y2_;
    Pair lim_lo_, lim_hi_; // the limiter's bounds, times b0
    double atc_gain_half_ = 0;  // g / 2, g = 1 / (atc_time x samples_per_bit)
    double atc_keep_half_ = 0.5; // 1/2 - g/2
    double mean_eps_ = 1e-9;    // 1e-9 x the length of the running means
    std::size_t mean_len_ = 1;  // that length
    double vote_lo_ = 0.25, vote_hi_ = 0.75;
    static constexpr std::uint8_t MODE_BPF = 1, MODE_LIMITER = 2, MODE_ATC = 4;
    std::uint8_t mode_ = 0; // the switches of the applied settings, in one byte
    // The framer between bit-clock events. Where it is inside a bit matters
    // only where the vote window opens or closes, a bit ends or the stop
    // decision falls due; in between it only counts and votes.
    bool voting_ = false;           // the samples before next_event_ are in the vote window
    double next_event_ = 0;         // the next of:
    double ev_on_ = 0, ev_off_ = 0; // the first bit_clock inside, after the vote window
    double ev_full_ = 0;            // the first bit_clock that takes the full step
    std::uint64_t event_spb_ = 0;   // the bits of the samples_per_bit they were placed for
};

// The per-sample path. It is one dependency chain from x through the AGC
// division and the discriminator division to the ATC and the framer. The
// processor runs ahead into the next samples only as far as it has room for
// instructions still waiting on this chain; so the chain is kept short, few
// instructions hang off its late values, and the independent low-pass work
// sits where the chain waits on a division.

inline void Demodulator::step(double sample, std::vector<char32_t>& out) {
    if (decimate_phase) {
        decimate_phase = false;
        finish_lowpass(sample);
        return;
    }
    decimate_phase = true;
    lp_even_ = sample;
    double x = lowpass_partial_ + lp_tap0_ * sample;
    if (mode_ & MODE_BPF) {
        bandpass.store(x);
        x = bandpass_partial_ + bandpass.rtaps.back() * x;
    }
    // Everything at the detector rate after the filters.
    const double d = correct_threshold(discriminate(resonate(x)));
    disc_ = d;
    // quality += (min(|D|, 1) - quality) / 826.875, formed as
    // quality * (1 - c) + min(|D|, 1) * c: equal but for rounding, and one
    // operation shorter after D.
    quality = quality * (1 - 1 / 826.875) + std::min(std::abs(d), 1.0) * (1 / 826.875);
    const double prev = prev_disc;
    prev_disc = d;
    frame(d, prev, out);
}

// The odd sample completes a pair: store it and finish the low-pass sum for
// the next output, all but its newest sample. The even step made the sums
// over the older pairs (lowpass_older), so this only adds the newest pair, in
// the order one pass over all 15 pairs would take.
inline void Demodulator::finish_lowpass(double sample) {
    const Pair pair{lp_even_, sample};
    lp_ring_[lp_pair_] = pair;
    lp_ring_[lp_pair_ + LP_PAIRS] = pair;
    lp_pair_ = lp_pair_ + 1 == LP_PAIRS ? 0 : lp_pair_ + 1;
    const Pair s2 = lp_acc_[1] + lp_coef_[LP_PAIRS - 1] * pair;
    const Pair sum = lp_acc_[0] + (s2 + lp_acc_[2]);
    lowpass_partial_ = sum.a + sum.b;
    // The band-pass input is the detector-rate signal: all of its history for
    // the next output is known here.
    if (mode_ & MODE_BPF) bandpass_next();
}

// The low-pass sums for the next output over the 14 stored pairs before the
// newest, in four chains so that the additions overlap: chains 0 and 1
// added, chain 2 still without its last pair, and chain 3.
inline void Demodulator::lowpass_older() {
    const Pair* w = lp_ring_.data() + lp_pair_ + 1; // oldest first
    const Pair* c = lp_coef_.data();
    Pair s0 = c[0] * w[0], s1 = c[1] * w[1], s2 = c[2] * w[2], s3 = c[3] * w[3];
    s0 = s0 + c[4] * w[4];
    s1 = s1 + c[5] * w[5];
    s2 = s2 + c[6] * w[6];
    s3 = s3 + c[7] * w[7];
    s0 = s0 + c[8] * w[8];
    s1 = s1 + c[9] * w[9];
    s2 = s2 + c[10] * w[10];
    s3 = s3 + c[11] * w[11];
    s0 = s0 + c[12] * w[12];
    s1 = s1 + c[13] * w[13];
    lp_acc_ = {s0 + s1, s2, s3};
}

inline demod_detail::Pair Demodulator::resonate(double x) {
    // AGC. Rising steps at 0.05, falling steps at 0.0005. For a rise the
    // larger candidate is the 0.05 step, for a fall the 0.0005 step, so max
    // picks the right one without a branch. level + (|x| - level) * k is
    // formed as level * (1 - k) + |x| * k: equal but for rounding, and one
    // operation shorter on the chain.
    const double ax = std::abs(x);
    const double old_level = agc_level;
    const double level = std::max(
        std::max(old_level * 0.95 + ax * 0.05, old_level * 0.9995 + ax * 0.0005), 1e-6);
    agc_level = level;
    // Each resonator's input b0 * x / level, formed as (b0 * x) / level: the
    // product is made while the level is still coming, and the limiter's
    // bounds are scaled by b0 (always > 0) to match.
    Pair u = (res_b0_ * Pair{x, x}) / level;
    if (mode_ & MODE_LIMITER) u = demod_detail::clip(u, lim_lo_, lim_hi_);

    // Resonators, both at once.
    const Pair y1 = res_y1_, y2 = res_y2_;
    const Pair y = u + (res_a1_ * y1 + res_a2_ * y2);
    res_y1_ = y;
    res_y2_ = y1;
    mark_out_ = static_cast<float>(y.a);
    space_out_ = static_cast<float>(y.b);
    return y;
}

inline double Demodulator::discriminate(demod_detail::Pair y) {
    // Running means. Both rings always have the same length and index. The
    // value leaving a ring comes off its sum before the new one goes on: the
    // same sum but for rounding, with one addition less on the chain.
    const double vm = std::abs(y.a), vs = std::abs(y.b);
    const std::size_t i = mark_avg.index;
    double* const rm = mark_avg.ring.data();
    double* const rs = space_avg.ring.data();
    const double pm = mark_avg.sum - rm[i], ps = space_avg.sum - rs[i];
    double sm = pm + vm;
    double ss = ps + vs;
    // (A_m - A_s) / (A_m + A_s + 1e-9) with both means over the same length,
    // multiplied through by that length: one division instead of three. The
    // denominator adds the new values last, to what is known before them.
    double den = (pm + ps + mean_eps_) + (vm + vs);
    mark_avg.sum = sm;
    space_avg.sum = ss;
    rm[i] = vm;
    rs[i] = vs;
    const std::size_t next = i + 1 == mean_len_ ? 0 : i + 1;
    mark_avg.index = next;
    space_avg.index = next;
    if (next == 0) [[unlikely]] {
        resum_means();
        sm = mark_avg.sum;
        ss = space_avg.sum;
        den = sm + ss + mean_eps_;
    }
    const double d = (sm - ss) / den;
    lowpass_older(); // independent work while the division runs
    return d;
}

inline double Demodulator::correct_threshold(double d) {
    if (mode_ & MODE_ATC) {
        // The moving level's step ml + g (D - ml), halved, is formed as
        // ml (1/2 - g/2) + (g/2) D: the first part is known before D. The
        // threshold (ml + sl) / 2 is ml/2 + sl/2, and D - threshold is
        // formed as (D - the fixed half) - the moving half, so that D waits
        // on one subtraction after the moving level. Only the level that
        // moved needs its clamp: the other was clamped when it last moved
        // (and starts inside its range).
        using demod_detail::clip;
        const double ml = atc_mark_level, sl = atc_space_level;
        if (d > atc_threshold) {
            const double m2 = clip(ml * atc_keep_half_ + atc_gain_half_ * d, 0.025, 0.5);
            const double sh = sl * 0.5;
            atc_threshold = m2 + sh;
            atc_mark_level = m2 * 2;
            return (d - sh) - m2;
        }
        const double s2 = clip(sl * atc_keep_half_ + atc_gain_half_ * d, -0.5, -0.025);
        const double mh = ml * 0.5;
        atc_threshold = mh + s2;
        atc_space_level = s2 * 2;
        return (d - mh) - s2;
    }
    atc_threshold = 0;
    return d;
}

// The framer, d the discriminator output and prev the one before. Mark is d > 0.
inline void Demodulator::frame(double d, double prev, std::vector<char32_t>& out) {
    if (rx_state == RxState::InChar) {
        const double bc = bit_clock + 1;
        bit_clock = bc;
        if (bc >= next_event_ || std::bit_cast<std::uint64_t>(samples_per_bit) != event_spb_)
            [[unlikely]] {
            if (bc >= ev_full_ || std::bit_cast<std::uint64_t>(samples_per_bit) != event_spb_)
                return framer_step(d, out);
            voting_ = bc < ev_off_; // the vote window opens or closes
            next_event_ = voting_ ? ev_off_ : ev_full_;
        }
        if (voting_) {
            vote_sum += std::copysign(1.0, d); // +1 for D >= +0, -1 for D <= -0
            vote_count += 1;
        }
    } else if (rx_state == RxState::WaitMark) {
        if (d > 0) rx_state = RxState::WaitStart;
    } else if (d <= 0 && prev > 0) { // WaitStart, Mark-to-Space edge: the start bit begins
        rx_state = RxState::InChar;
        bit_clock = 0;
        bit_index = 0;
        bits = 0;
        vote_sum = 0;
        vote_count = 0;
        next_event_ = ev_full_ = 1; // the frame's first sample takes the full step
    }
}

} // namespace zeb
