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

using v2d = double __attribute__((vector_size(16)));

inline v2d load2(const double* p) {
    v2d v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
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
    for (; i + 2 <= n; i += 2) s0 += load2(a + i) * load2(b + i);
    const v2d s = (s0 + s1) + (s2 + s3);
    double r = s[0] + s[1];
    for (; i < n; ++i) r += a[i] * b[i];
    return r;
}

inline void fir_store(Fir& f, double x) {
    const std::size_t n = f.taps.size();
    f.history[f.pos] = x;
    f.history[f.pos + n] = x;
    f.pos = f.pos + 1 == n ? 0 : f.pos + 1;
}

// sum of t[i] * h[i] for i < n. The last few samples of h were stored
// moments ago, maybe still in the store buffer; a 16-byte load across such an
// 8-byte store cannot be forwarded and stalls, so those are read one by one.
inline double dot_recent(const double* t, const double* h, std::size_t n) {
    constexpr std::size_t RECENT = 4;
    const std::size_t old = n > RECENT ? n - RECENT : 0;
    double s = dot(t, h, old);
    for (std::size_t i = old; i < n; ++i) s += t[i] * h[i];
    return s;
}

// The filter output right after fir_store(f, newest): the reversed taps
// against history[pos .. pos+n-1], the newest sample taken from the register.
inline double fir_sum(const Fir& f, double newest) {
    const std::size_t n = f.taps.size();
    return dot_recent(f.rtaps.data(), f.history.data() + f.pos, n - 1) + f.rtaps[n - 1] * newest;
}

// The next output without its newest sample, which is not there yet: the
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

// Re-adds the ring once per turn so rounding in the running sum cannot drift.
[[gnu::noinline]] void resum(RunningMean& m) {
    double s = 0;
    for (double x : m.ring) s += x;
    m.sum = s;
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
        for (double& x : t) x /= sum;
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
    for (double& x : t) x /= gain;
    return t;
}

Demodulator::Demodulator(const DemodSettings& s)
    : lowpass(lowpass_taps(LOWPASS_TAPS, 2600, INPUT_RATE)), bandpass(std::vector<double>{1.0}) {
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
    const std::size_t len = std::max<std::size_t>(static_cast<std::size_t>(std::floor(FS / fc + 0.5)), 1);
    if (len != mark_avg.ring.size() || len != space_avg.ring.size()) {
        reset_mean(mark_avg, len);
        reset_mean(space_avg, len);
    }

    // Below two samples per bit the framer could step over the middle of the
    // stop bit and never leave InChar.
    if (s.baud >= 1) samples_per_bit = std::max(FS / s.baud, 2.0);

    const double t = s.atc_time >= 0.5 ? s.atc_time : 0.5;
    atc_gain = 1.0 / (t * samples_per_bit);

    const std::size_t n = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(s.bpf_taps, 8, MAX_BPF_TAPS));
    const double width = s.bpf_width > 0 ? s.bpf_width : 0.0;
    const double f_lo = std::max(std::min(m, m + sh) - width / 2, 50.0);
    const double f_hi = std::min(std::max(m, m + sh) + width / 2, FS / 2 - 10);
    bandpass = Fir(bandpass_taps(n, f_lo, f_hi, FS));
    bandpass_partial = 0; // the new history is all zeros

    settings = s;
    settings.mark = m;
    settings.shift = sh;
}

void Demodulator::process(double sample, std::vector<char32_t>& out) {
    // A NaN or infinity from a float WAV file would poison every state variable for good.
    if (!std::isfinite(sample)) sample = 0;
    fir_store(lowpass, sample);
    const bool skip = decimate_phase;
    decimate_phase = !decimate_phase;
    if (skip) {
        // Sum the filters now over everything but the sample still to come.
        // That work depends on no detector state, so it runs alongside the
        // previous sample's detector chain, and the next call only adds one term.
        lowpass_partial = dot_recent(lowpass.rtaps.data(), lowpass.history.data() + lowpass.pos + 1, LOWPASS_TAPS - 2) +
                          lowpass.rtaps[LOWPASS_TAPS - 2] * sample;
        if (settings.bpf) bandpass_partial = fir_partial(bandpass);
        return;
    }
    double x = lowpass_partial + lowpass.rtaps[LOWPASS_TAPS - 1] * sample;
    if (settings.bpf) {
        fir_store(bandpass, x);
        x = bandpass_partial + bandpass.rtaps.back() * x;
    }
    detect(x, out);
}

// Everything at the detector rate after the filters.
void Demodulator::detect(double x, std::vector<char32_t>& out) {
    const double ax = std::abs(x);
    // Rising steps at 0.05, falling steps at 0.0005: for a rise the larger
    // of the two candidates is the 0.05 step, for a fall it is the 0.0005
    // step, so max picks the right one without a branch or a table.
    double agc = agc_level;
    const double diff = ax - agc;
    agc = std::max(std::max(agc + diff * 0.05, agc + diff * 0.0005), 1e-6);
    agc_level = agc;
    x /= agc;
    if (settings.limiter) x = clip(x, -1.5, 1.5);

    const double ym1 = mark_res.y1, ys1 = space_res.y1;
    const double ym = mark_res.b0 * x + mark_res.a1 * ym1 + mark_res.a2 * mark_res.y2;
    const double ys = space_res.b0 * x + space_res.a1 * ys1 + space_res.a2 * space_res.y2;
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
    double d = (sm - ss) / (sm + ss + 1e-9 * static_cast<double>(mark_avg.ring.size()));

    if (settings.atc) {
        double ml = atc_mark_level, sl = atc_space_level;
        if (d > atc_threshold)
            ml += atc_gain * (d - ml);
        else
            sl += atc_gain * (d - sl);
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

    if (rx_state == RxState::InChar)
        frame(d, out);
    else if (rx_state == RxState::WaitMark) {
        if (d > 0) rx_state = RxState::WaitStart;
    } else if (d <= 0 && prev_disc > 0) {
        // Mark-to-Space edge while waiting for a start bit.
        rx_state = RxState::InChar;
        bit_clock = 0;
        bit_index = 0;
        bits = 0;
        vote_sum = 0;
        vote_count = 0;
    }
    prev_disc = d;
}

void Demodulator::frame(double d, std::vector<char32_t>& out) {
    bit_clock += 1;
    const double p = bit_clock / samples_per_bit; // > 0: truncation is floor
    const unsigned k = static_cast<unsigned>(p);
    const double phase = p - static_cast<double>(k);
    if (k != bit_index) {
        const double v = vote_count > 0 ? vote_sum / vote_count : d;
        if (bit_index == 0 && v > 0) {
            rx_state = RxState::WaitStart; // false start
            return;
        }
        if (bit_index >= 1 && bit_index <= 5 && v > 0)
            bits = static_cast<std::uint8_t>(bits | (1u << (bit_index - 1)));
        bit_index = k;
        vote_sum = 0;
        vote_count = 0;
    }
    const double lo = settings.majority ? 0.25 : 0.48;
    const double hi = settings.majority ? 0.75 : 0.52;
    if (phase >= lo && phase <= hi) {
        vote_sum += std::signbit(d) ? -1.0 : 1.0;
        vote_count += 1;
    }
    // bit_index > 6 only if samples_per_bit was forced below 2 from outside.
    if (bit_index > 6 || (bit_index == 6 && phase >= 0.5)) {
        const double v = vote_count > 0 ? vote_sum / vote_count : d;
        if (v > 0 || settings.ignore_frame_error) {
            if (squelch_open()) {
                const char32_t c = decode_code(bits & 31, figures, codeset, uos);
                if (c != 0) {
                    out.push_back(c);
                    ++char_count;
                }
            }
            rx_state = v > 0 ? RxState::WaitStart : RxState::WaitMark;
        } else {
            ++frame_errors;
            rx_state = RxState::WaitMark;
        }
    }
}

double Demodulator::squelch_level() const {
    return std::clamp((quality - 0.12) / 0.3 * 1000.0, 0.0, 1200.0);
}

bool Demodulator::squelch_open() const { return squelch_level() >= settings.squelch; }

} // namespace zeb
