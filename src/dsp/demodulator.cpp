#include "dsp/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeb {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double INPUT_RATE = 11025.0;
constexpr double FS = Demodulator::FS;
constexpr std::size_t LOWPASS_TAPS = 31;
constexpr std::size_t LP_PAIRS = LOWPASS_TAPS / 2; // 15 pairs and the newest sample

// Two doubles in one SSE register (GCC and Clang).
using v2d = double __attribute__((vector_size(16)));

inline v2d load2(const double* p) {
    v2d v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void store2(double* p, v2d v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// sum of a[i] * b[i], two lanes and four chains so that the adds overlap.
inline double dot(const double* a, const double* b, std::size_t n) {
    v2d s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        s0 += load2(a + i) * load2(b + i);
        s1 += load2(a + i + 2) * load2(b + i + 2);
        s2 += load2(a + i + 4) * load2(b + i + 4);
        s3 += load2(a + i + 6) * load2(b + i + 6);
    }
    for (; i + 2 <= n; i += 2)
        s0 += load2(a + i) * load2(b + i);
    const v2d s = (s0 + s1) + (s2 + s3);
    double r = s[0] + s[1];
    for (; i < n; ++i)
        r += a[i] * b[i];
    return r;
}

// sum of t[i] * h[i] for i < n. The last few samples of h were stored
// moments ago, maybe still in the store buffer; a 16-byte load across such an
// 8-byte store cannot be forwarded and stalls, so those are read one by one.
inline double dot_recent(const double* t, const double* h, std::size_t n) {
    constexpr std::size_t RECENT = 4;
    const std::size_t old = n > RECENT ? n - RECENT : 0;
    double s = dot(t, h, old);
    for (std::size_t i = old; i < n; ++i)
        s += t[i] * h[i];
    return s;
}

inline void fir_store(Fir& f, double x) {
    const std::size_t n = f.taps.size();
    f.history[f.pos] = x;
    f.history[f.pos + n] = x;
    f.pos = f.pos + 1 == n ? 0 : f.pos + 1;
}

// The output right after fir_store(f, newest): the reversed taps against
// history[pos .. pos+n-1], the newest sample taken from the register.
inline double fir_sum(const Fir& f, double newest) {
    const std::size_t n = f.taps.size();
    return dot_recent(f.rtaps.data(), f.history.data() + f.pos, n - 1) + f.rtaps[n - 1] * newest;
}

// The next output without its newest sample, which has not come yet: all
// taps but the last against history[pos+1 .. pos+n-1].
inline double fir_partial(const Fir& f) {
    const std::size_t n = f.taps.size();
    return dot_recent(f.rtaps.data(), f.history.data() + f.pos + 1, n - 1);
}

double blackman(std::size_t n, std::size_t len) {
    if (len < 2) return 1.0;
    const double x = static_cast<double>(n) / static_cast<double>(len - 1);
    return 0.42 - 0.5 * std::cos(2 * PI * x) + 0.08 * std::cos(4 * PI * x);
}

// Ideal low-pass impulse response at offset d for normalised cut-off a.
double sinc_lp(double a, double d) {
    if (d == 0) return a;
    return std::sin(a * PI * d) / (PI * d);
}

// NaN-safe clamp: a NaN takes the lower bound.
double clamp_to(double x, double lo, double hi) {
    if (!(x >= lo)) return lo;
    if (x > hi) return hi;
    return x;
}

void set_resonator(Resonator& r, double f, double bw) {
    const double w = 2 * PI * f / FS;
    const double radius = std::exp(-PI * bw / FS);
    r.a1 = 2 * radius * std::cos(w);
    r.a2 = -std::exp(-2 * PI * bw / FS);
    r.b0 = bw == 0 ? std::sin(w) : std::sin(w) * bw / 918.75;
}

void reset_mean(RunningMean& m, std::size_t len) {
    m.ring.assign(len, 0.0);
    m.index = 0;
    m.sum = 0;
}

// Re-adds the ring once per turn so that rounding in the running sum cannot
// drift over hours (and leave silence reading as a signal).
[[gnu::noinline]] void resum(RunningMean& m) {
    const double* r = m.ring.data();
    const std::size_t n = m.ring.size();
    v2d s0 = {0, 0}, s1 = {0, 0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += load2(r + i);
        s1 += load2(r + i + 2);
    }
    const v2d s = s0 + s1;
    double sum = s[0] + s[1];
    for (; i < n; ++i)
        sum += r[i];
    m.sum = sum;
}

inline void push_mean(RunningMean& m, double v) {
    m.sum += v - m.ring[m.index];
    m.ring[m.index] = v;
    if (++m.index == m.ring.size()) {
        m.index = 0;
        resum(m);
    }
}

// Branch-free clamp: the limiter's input swings across its bounds within a
// tone period, where a branch would be mispredicted all the time.
inline double clip(double x, double lo, double hi) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(lo)), _mm_set_sd(hi)));
#else
    return std::min(std::max(x, lo), hi);
#endif
}

} // namespace

bool demod_equal(const DemodSettings& a, const DemodSettings& b) {
    return a.mark == b.mark && a.shift == b.shift && a.baud == b.baud && a.reverse == b.reverse &&
           a.iir_bw == b.iir_bw && a.smooth_fc == b.smooth_fc && a.bpf == b.bpf &&
           a.bpf_taps == b.bpf_taps && a.bpf_width == b.bpf_width && a.afc == b.afc &&
           a.afc_sweep == b.afc_sweep && a.afc_time == b.afc_time && a.atc == b.atc &&
           a.atc_time == b.atc_time && a.squelch == b.squelch && a.majority == b.majority &&
           a.ignore_frame_error == b.ignore_frame_error && a.limiter == b.limiter &&
           a.stop_bits == b.stop_bits;
}

Fir::Fir(std::vector<double> t)
    : taps(std::move(t)), history(2 * taps.size(), 0.0), rtaps(taps.rbegin(), taps.rend()) {}

void Fir::push(double x) {
    if (!taps.empty()) fir_store(*this, x);
}

double Fir::output() const {
    const std::size_t n = taps.size();
    if (n == 0) return 0;
    return fir_sum(*this, history[pos + n - 1]);
}

double Fir::filter(double x) {
    if (taps.empty()) return 0;
    fir_store(*this, x);
    return fir_sum(*this, x);
}

std::vector<double> lowpass_taps(std::size_t n, double fc, double rate) {
    std::vector<double> t(n);
    const double a = 2 * fc / rate;
    const double c = (static_cast<double>(n) - 1) / 2;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = blackman(i, n) * sinc_lp(a, static_cast<double>(i) - c);
        sum += t[i];
    }
    if (sum != 0)
        for (double& x : t)
            x /= sum;
    return t;
}

std::vector<double> bandpass_taps(std::size_t n, double f_lo, double f_hi, double rate) {
    std::vector<double> t(n);
    const double a_lo = 2 * f_lo / rate;
    const double a_hi = 2 * f_hi / rate;
    const double c = (static_cast<double>(n) - 1) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(i) - c;
        t[i] = blackman(i, n) * (sinc_lp(a_hi, d) - sinc_lp(a_lo, d));
    }
    const double w = PI * (f_lo + f_hi) / rate;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        re += t[i] * std::cos(static_cast<double>(i) * w);
        im += t[i] * std::sin(static_cast<double>(i) * w);
    }
    const double gain = std::max(std::sqrt(re * re + im * im), 1e-9);
    for (double& x : t)
        x /= gain;
    return t;
}

Demodulator::Demodulator(const DemodSettings& s)
    : lowpass(lowpass_taps(LOWPASS_TAPS, 2600, INPUT_RATE)), bandpass(std::vector<double>{1.0}) {
    // Window pair i (oldest first) holds samples t-30+2i and t-29+2i of the
    // output at sample t, which take taps 30-2i and 29-2i.
    for (std::size_t i = 0; i < LP_PAIRS; ++i) {
        lp_coef_[2 * i] = lowpass.taps[LOWPASS_TAPS - 1 - 2 * i];
        lp_coef_[2 * i + 1] = lowpass.taps[LOWPASS_TAPS - 2 - 2 * i];
    }
    apply(s);
}

void Demodulator::apply(const DemodSettings& s) {
    const double m = clamp_to(s.mark, 100, 2650);
    const double sh = clamp_to(s.shift, 10, 2700 - m);
    const double f_mark = s.reverse ? m + sh : m;
    const double f_space = s.reverse ? m : m + sh;

    // A negative bandwidth would make the resonators unstable, and their
    // outputs survive every later apply; read it (and NaN) as 0.
    const double bw = s.iir_bw > 0 ? s.iir_bw : 0.0;
    set_resonator(mark_res, f_mark, bw);
    set_resonator(space_res, f_space, bw);

    const double fc = s.smooth_fc >= 1 ? s.smooth_fc : 1.0;
    const std::size_t len =
        std::max<std::size_t>(static_cast<std::size_t>(std::floor(FS / fc + 0.5)), 1);
    if (len != mark_avg.ring.size() || len != space_avg.ring.size()) {
        reset_mean(mark_avg, len);
        reset_mean(space_avg, len);
    }
    mean_eps_ = 1e-9 * static_cast<double>(len);

    // Below two samples per bit the framer could step over the middle of the
    // stop bit and never leave InChar.
    if (s.baud >= 1) samples_per_bit = std::max(FS / s.baud, 2.0);

    const double t = s.atc_time >= 0.5 ? s.atc_time : 0.5;
    atc_gain_ = 1.0 / (t * samples_per_bit);
    vote_lo_ = s.majority ? 0.25 : 0.48;
    vote_hi_ = s.majority ? 0.75 : 0.52;

    const auto n = static_cast<std::size_t>(std::clamp<std::uint64_t>(s.bpf_taps, 8, MAX_BPF_TAPS));
    const double width = s.bpf_width > 0 ? s.bpf_width : 0.0;
    const double f_lo = std::max(std::min(m, m + sh) - width / 2, 50.0);
    const double f_hi = std::min(std::max(m, m + sh) + width / 2, FS / 2 - 10);
    bandpass = Fir(bandpass_taps(n, f_lo, f_hi, FS));
    bandpass_partial_ = 0; // the new history is all zeros

    settings = s;
    settings.mark = m;
    settings.shift = sh;
}

void Demodulator::process(double sample, std::vector<char32_t>& out) {
    // A NaN or infinity from a float WAV file would poison every state variable for good.
    if (!std::isfinite(sample)) sample = 0;
    const bool skip = decimate_phase;
    decimate_phase = !decimate_phase;
    if (!skip) {
        lp_even_ = sample;
        double x = lowpass_partial_ + lowpass.taps[0] * sample;
        if (settings.bpf) {
            fir_store(bandpass, x);
            x = bandpass_partial_ + bandpass.rtaps.back() * x;
        }
        detect(x, out);
        return;
    }
    // The odd sample completes a pair. Sum the filters now for the next
    // output, all but its newest sample: that work depends on no detector
    // state, so it runs alongside the detector's chain for the sample before.
    const v2d pair = {lp_even_, sample};
    store2(lp_ring_ + 2 * lp_pair_, pair);
    store2(lp_ring_ + 2 * (lp_pair_ + LP_PAIRS), pair);
    lp_pair_ = lp_pair_ + 1 == LP_PAIRS ? 0 : lp_pair_ + 1;
    const double* w = lp_ring_ + 2 * lp_pair_; // oldest pair first, newest in `pair`
    const double* c = lp_coef_;
    v2d s0 = load2(c) * load2(w), s1 = load2(c + 2) * load2(w + 2);
    v2d s2 = load2(c + 4) * load2(w + 4), s3 = load2(c + 6) * load2(w + 6);
    s0 += load2(c + 8) * load2(w + 8);
    s1 += load2(c + 10) * load2(w + 10);
    s2 += load2(c + 12) * load2(w + 12);
    s3 += load2(c + 14) * load2(w + 14);
    s0 += load2(c + 16) * load2(w + 16);
    s1 += load2(c + 18) * load2(w + 18);
    s2 += load2(c + 20) * load2(w + 20);
    s3 += load2(c + 22) * load2(w + 22);
    s0 += load2(c + 24) * load2(w + 24);
    s1 += load2(c + 26) * load2(w + 26);
    s2 += load2(c + 28) * pair;
    const v2d sum = (s0 + s1) + (s2 + s3);
    lowpass_partial_ = sum[0] + sum[1];
    if (settings.bpf) bandpass_partial_ = fir_partial(bandpass);
}

// Everything at the detector rate after the filters.
void Demodulator::detect(double x, std::vector<char32_t>& out) {
    // AGC. Rising steps at 0.05, falling steps at 0.0005: for a rise the
    // larger candidate is the 0.05 step, for a fall the 0.0005 step, so max
    // picks the right one without a branch.
    const double ax = std::abs(x);
    double agc = agc_level;
    const double diff = ax - agc;
    agc = std::max(std::max(agc + diff * 0.05, agc + diff * 0.0005), 1e-6);
    agc_level = agc;
    x /= agc;
    if (settings.limiter) x = clip(x, -1.5, 1.5);

    const double ym1 = mark_res.y1, ys1 = space_res.y1;
    const double ym = mark_res.b0 * x + (mark_res.a1 * ym1 + mark_res.a2 * mark_res.y2);
    const double ys = space_res.b0 * x + (space_res.a1 * ys1 + space_res.a2 * space_res.y2);
    mark_res.y2 = ym1;
    mark_res.y1 = ym;
    space_res.y2 = ys1;
    space_res.y1 = ys;
    mark_out = static_cast<float>(ym);
    space_out = static_cast<float>(ys);

    push_mean(mark_avg, std::abs(ym));
    push_mean(space_avg, std::abs(ys));
    // (A_m - A_s) / (A_m + A_s + 1e-9) with both means over the same length,
    // multiplied through by that length: one division instead of three.
    const double sm = mark_avg.sum, ss = space_avg.sum;
    double d = (sm - ss) / (sm + ss + mean_eps_);

    if (settings.atc) {
        double ml = atc_mark_level, sl = atc_space_level;
        if (d > atc_threshold)
            ml += atc_gain_ * (d - ml);
        else
            sl += atc_gain_ * (d - sl);
        ml = clip(ml, 0.05, 1.0);
        sl = clip(sl, -1.0, -0.05);
        atc_mark_level = ml;
        atc_space_level = sl;
        atc_threshold = (ml + sl) / 2;
    } else {
        atc_threshold = 0;
    }
    d -= atc_threshold;
    disc = d;

    quality += (std::min(std::abs(d), 1.0) - quality) * (1.0 / 826.875);

    // Framer. Mark is d > 0.
    if (rx_state == RxState::WaitMark) {
        if (d > 0) rx_state = RxState::WaitStart;
    } else if (rx_state == RxState::WaitStart) {
        if (d <= 0 && prev_disc > 0) { // Mark-to-Space edge: the start bit begins
            rx_state = RxState::InChar;
            bit_clock = 0;
            bit_index = 0;
            bits = 0;
            vote_sum = 0;
            vote_count = 0;
        }
    } else {
        bit_clock += 1;
        const double p = bit_clock / samples_per_bit; // > 0: truncation is floor
        const auto k = static_cast<unsigned>(p);
        const double phase = p - static_cast<double>(k);
        bool in_char = true;
        if (k != bit_index) { // a bit has just ended
            const double v = vote_count > 0 ? vote_sum / vote_count : d;
            if (bit_index == 0 && v > 0) {
                rx_state = RxState::WaitStart; // the start bit was Mark: false start
                in_char = false;
            } else {
                if (bit_index >= 1 && bit_index <= 5 && v > 0)
                    bits = static_cast<std::uint8_t>(bits | (1u << (bit_index - 1)));
                bit_index = k;
                vote_sum = 0;
                vote_count = 0;
            }
        }
        if (in_char) {
            if (phase >= vote_lo_ && phase <= vote_hi_) {
                vote_sum += std::copysign(1.0, d); // +1 for D >= +0, -1 for D <= -0
                vote_count += 1;
            }
            // Middle of the first stop-bit period. bit_index > 6 only if
            // samples_per_bit was forced below 2 from outside.
            if (bit_index > 6 || (bit_index == 6 && phase >= 0.5)) {
                const double v = vote_count > 0 ? vote_sum / vote_count : d;
                if (v > 0 || settings.ignore_frame_error) {
                    if (squelch_open()) {
                        const char32_t c = decode_code(static_cast<std::uint8_t>(bits & 31),
                                                       figures, codeset, uos);
                        if (c != 0) {
                            out.push_back(c);
                            ++char_count;
                        }
                    }
                    rx_state = v > 0 ? RxState::WaitStart : RxState::WaitMark;
                } else {
                    ++frame_errors; // counted even with the squelch closed
                    rx_state = RxState::WaitMark;
                }
            }
        }
    }
    prev_disc = d;
}

double Demodulator::squelch_level() const {
    return std::clamp((quality - 0.12) / 0.3 * 1000.0, 0.0, 1200.0);
}

bool Demodulator::squelch_open() const {
    return squelch_level() >= settings.squelch;
}

} // namespace zeb
