#include "dsp/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double INPUT_RATE = 11025.0;
constexpr double FS = Demodulator::FS;

// sum of a[i] * b[i]; four chains so the adds overlap. Scalar loads on
// purpose: the newest sample was stored just before, and a wider load that
// straddles it stalls on store forwarding.
double dot(const double* a, const double* b, std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i) s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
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

// min/max rather than std::clamp: branch-free on values that swing sample by sample.
inline double clip(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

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
    : taps(std::move(t)), history(taps.size(), 0.0), rtaps(taps.rbegin(), taps.rend()),
      window(2 * taps.size(), 0.0) {}

void Fir::push(double x) {
    const std::size_t n = history.size();
    if (n == 0) return;
    history[pos] = x;
    window[pos] = x;
    window[pos + n] = x;
    if (++pos == n) pos = 0;
}

double Fir::output() const {
    const std::size_t n = history.size();
    if (n == 0) return 0;
    // window[pos .. pos+n-1] holds the ring oldest to newest, which the
    // reversed taps match: one dot product of fixed length.
    return dot(rtaps.data(), window.data() + pos, n);
}

double Fir::filter(double x) {
    push(x);
    return output();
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
    : lowpass(lowpass_taps(31, 2600, INPUT_RATE)), bandpass(std::vector<double>{1.0}) {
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

    settings = s;
    settings.mark = m;
    settings.shift = sh;
}

void Demodulator::process(double sample, std::vector<char32_t>& out) {
    // A NaN or infinity from a float WAV file would poison every state variable for good.
    if (!std::isfinite(sample)) sample = 0;
    lowpass.push(sample);
    const bool skip = decimate_phase;
    decimate_phase = !decimate_phase;
    if (skip) return;

    double x = lowpass.output();
    if (settings.bpf) x = bandpass.filter(x);

    const double ax = std::abs(x);
    static constexpr double agc_rate[2] = {0.0005, 0.05}; // falling, rising
    agc_level += (ax - agc_level) * agc_rate[ax > agc_level];
    agc_level = std::max(agc_level, 1e-6);
    x /= agc_level;
    if (settings.limiter) x = clip(x, -1.5, 1.5);

    const double ym = mark_res.b0 * x + mark_res.a1 * mark_res.y1 + mark_res.a2 * mark_res.y2;
    mark_res.y2 = mark_res.y1;
    mark_res.y1 = ym;
    const double ys = space_res.b0 * x + space_res.a1 * space_res.y1 + space_res.a2 * space_res.y2;
    space_res.y2 = space_res.y1;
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
        double& level = d > atc_threshold ? atc_mark_level : atc_space_level;
        level += atc_gain * (d - level);
        atc_mark_level = clip(atc_mark_level, 0.05, 1.0);
        atc_space_level = clip(atc_space_level, -1.0, -0.05);
        atc_threshold = (atc_mark_level + atc_space_level) / 2;
    } else {
        atc_threshold = 0;
    }
    d -= atc_threshold;
    disc = d;

    quality += (std::min(std::abs(d), 1.0) - quality) * (1.0 / 826.875);

    switch (rx_state) {
    case RxState::WaitMark:
        if (d > 0) rx_state = RxState::WaitStart;
        break;
    case RxState::WaitStart:
        if (d <= 0 && prev_disc > 0) {
            rx_state = RxState::InChar;
            bit_clock = 0;
            bit_index = 0;
            bits = 0;
            vote_sum = 0;
            vote_count = 0;
        }
        break;
    case RxState::InChar: {
        bit_clock += 1;
        const double p = bit_clock / samples_per_bit;
        const double fk = std::floor(p);
        const unsigned k = fk > 0 ? static_cast<unsigned>(fk) : 0u;
        const double phase = p - fk;
        if (k != bit_index) {
            const double v = vote_count > 0 ? vote_sum / vote_count : d;
            if (bit_index == 0 && v > 0) {
                rx_state = RxState::WaitStart; // false start
                break;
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
        break;
    }
    }
    prev_disc = d;
}

double Demodulator::squelch_level() const {
    return std::clamp((quality - 0.12) / 0.3 * 1000.0, 0.0, 1200.0);
}

bool Demodulator::squelch_open() const { return squelch_level() >= settings.squelch; }

} // namespace zeb
