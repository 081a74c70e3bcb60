#include "dsp/demodulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace zeb {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double INPUT_RATE = 11025.0;
constexpr double FS = Demodulator::FS;
constexpr std::size_t LOWPASS_TAPS = 31;

using demod_detail::Pair;

inline Pair load_pair(const double* p) {
    return {p[0], p[1]};
}

// sum of a[i] * b[i], in pairs and four chains so that the additions overlap.
inline double dot(const double* a, const double* b, std::size_t n) {
    Pair s0, s1, s2, s3;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        s0 = s0 + load_pair(a + i) * load_pair(b + i);
        s1 = s1 + load_pair(a + i + 2) * load_pair(b + i + 2);
        s2 = s2 + load_pair(a + i + 4) * load_pair(b + i + 4);
        s3 = s3 + load_pair(a + i + 6) * load_pair(b + i + 6);
    }
    for (; i + 2 <= n; i += 2)
        s0 = s0 + load_pair(a + i) * load_pair(b + i);
    const Pair s = (s0 + s1) + (s2 + s3);
    double r = s.a + s.b;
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

// The output right after f.store(newest): the reversed taps against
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

// The sum of a running mean's ring, made afresh once per turn so that
// rounding in the running sum cannot drift over hours (and leave silence
// reading as a signal).
inline double ring_sum(const double* r, std::size_t n) {
    Pair s0, s1;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 = s0 + load_pair(r + i);
        s1 = s1 + load_pair(r + i + 2);
    }
    const Pair s = s0 + s1;
    double sum = s.a + s.b;
    for (; i < n; ++i)
        sum += r[i];
    return sum;
}

} // namespace

Fir::Fir(std::vector<double> t)
    : taps(std::move(t)), history(2 * taps.size(), 0.0), rtaps(taps.rbegin(), taps.rend()) {}

void Fir::push(double x) {
    if (!taps.empty()) store(x);
}

double Fir::output() const {
    const std::size_t n = taps.size();
    if (n == 0) return 0;
    return fir_sum(*this, history[pos + n - 1]);
}

double Fir::filter(double x) {
    if (taps.empty()) return 0;
    store(x);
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
    for (std::size_t i = 0; i < LP_PAIRS; ++i)
        lp_coef_[i] = {lowpass.taps[LOWPASS_TAPS - 1 - 2 * i], lowpass.taps[LOWPASS_TAPS - 2 - 2 * i]};
    lp_tap0_ = lowpass.taps[0];
    block_chars_.reserve(4);
    apply(s);
}

void Demodulator::process_block(std::span<const float> in, DetectorBlock& out) {
    static const std::vector<float> sure; // every character: confidence 1
    run_block(in, out, block_chars_, sure, [this](double x) { step(x, block_chars_); },
              // without the virtual call
              [this] { return Demodulator::squelch_level() >= settings_.squelch; });
}

void Demodulator::rest() {
    quality = 0;
    mark_out_ = space_out_ = 0;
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
    res_a1_ = {mark_res.a1, space_res.a1};
    res_a2_ = {mark_res.a2, space_res.a2};
    res_b0_ = {mark_res.b0, space_res.b0};
    lim_lo_ = {-1.5 * mark_res.b0, -1.5 * space_res.b0};
    lim_hi_ = {1.5 * mark_res.b0, 1.5 * space_res.b0};

    const double fc = s.smooth_fc >= 1 ? s.smooth_fc : 1.0;
    const std::size_t len =
        std::max<std::size_t>(static_cast<std::size_t>(std::floor(FS / fc + 0.5)), 1);
    if (len != mark_avg.ring.size() || len != space_avg.ring.size()) {
        reset_mean(mark_avg, len);
        reset_mean(space_avg, len);
    }
    mean_len_ = len;
    mean_eps_ = 1e-9 * static_cast<double>(len);

    // Below two samples per bit the framer could step over the middle of the
    // stop bit and never leave InChar.
    if (s.baud >= 1) samples_per_bit = std::max(FS / s.baud, 2.0);

    const double t = s.atc_time >= 0.5 ? s.atc_time : 0.5;
    atc_gain_half_ = 0.5 / (t * samples_per_bit);
    atc_keep_half_ = 0.5 - atc_gain_half_;
    vote_lo_ = s.majority ? 0.25 : 0.48;
    vote_hi_ = s.majority ? 0.75 : 0.52;
    next_event_ = ev_full_ = 0; // the bit length or the window may have changed: look afresh

    const auto n = static_cast<std::size_t>(std::clamp<std::uint64_t>(s.bpf_taps, 8, MAX_BPF_TAPS));
    const double width = s.bpf_width > 0 ? s.bpf_width : 0.0;
    const double f_lo = std::max(std::min(m, m + sh) - width / 2, 50.0);
    const double f_hi = std::min(std::max(m, m + sh) + width / 2, FS / 2 - 10);
    bandpass = Fir(bandpass_taps(n, f_lo, f_hi, FS));
    bandpass_partial_ = 0; // the new history is all zeros

    mode_ = static_cast<std::uint8_t>((s.bpf ? MODE_BPF : 0) | (s.limiter ? MODE_LIMITER : 0) |
                                      (s.atc ? MODE_ATC : 0));
    settings_ = s;
    mark_ = m;
    shift_ = sh;
}

// The band-pass input is the detector-rate signal; all of its history for the
// next output is known once the odd input sample has come.
void Demodulator::bandpass_next() {
    bandpass_partial_ = fir_partial(bandpass);
}

void Demodulator::resum_means() {
    mark_avg.sum = ring_sum(mark_avg.ring.data(), mark_avg.ring.size());
    space_avg.sum = ring_sum(space_avg.ring.data(), space_avg.ring.size());
}

namespace {

// Which bit the bit clock bc lies in, and where inside it.
struct BitPos {
    unsigned k;
    double phase;
};

inline BitPos bit_pos(double bc, double samples_per_bit) {
    const double p = bc / samples_per_bit;
    // floor for p >= 0 (the usual case: bc >= 1, samples_per_bit >= 2); a
    // negative or NaN p, possible only with a samples_per_bit set from
    // outside, reads as bit 0
    const unsigned k = p >= 1 ? (p < 4294967295.0 ? static_cast<unsigned>(p) : 4294967295u) : 0u;
    return {k, p - static_cast<double>(k)};
}

} // namespace

// What the framer does at bit clock bc of bit `bit_index`, apart from counting
// and voting: 0 before the vote window, 1 inside it, 2 after it, 3 the stop
// decision falls due, 4 the bit has ended. Along the bit clock this never goes
// down (bc / samples_per_bit never does), so each value holds for one
// unbroken run of samples.
int Demodulator::framer_region(double bc) const {
    const BitPos b = bit_pos(bc, samples_per_bit);
    if (b.k != bit_index) return 4;
    if (bit_index > 6 || (bit_index == 6 && b.phase >= 0.5)) return 3;
    if (b.phase < vote_lo_) return 0;
    return b.phase <= vote_hi_ ? 1 : 2;
}

// The first bit clock after bc whose region is at least r, guessed from the
// bit length and then checked with framer_region itself, so that the
// framer's decisions come out exactly as if every sample were examined in
// full. 0 if the guess is too far off (a samples_per_bit forced from outside).
double Demodulator::first_region(double bc, int r, double at_bits) const {
    double b = std::ceil(at_bits * samples_per_bit);
    if (!(b > bc + 1)) b = bc + 1; // also NaN
    if (b > bc + 65536) b = bc + 65536;
    for (int i = 0; b > bc + 1 && framer_region(b - 1) >= r; ++i) {
        if (i == 3) return 0;
        b -= 1;
    }
    for (int i = 0; framer_region(b) < r; ++i) {
        if (i == 3) return 0;
        b += 1;
    }
    return b;
}

// Places the events of the current bit after bit clock bc, which lies in
// region `region` (0, 1 or 2): where the vote window opens, where it closes,
// and where the next full step is due.
void Demodulator::place_events(double bc, int region) {
    const double k = bit_index;
    // In bit 6 the stop decision, at its middle, comes before the window ends.
    const double stop = bit_index == 6 ? k + 0.5 : k + 1;
    double on = region >= 1 ? bc : first_region(bc, 1, std::min(k + vote_lo_, stop));
    double off = region >= 2 ? bc : first_region(std::max(bc, on - 1), 2, std::min(k + vote_hi_, stop));
    double full = first_region(std::max(bc, off - 1), 3, stop);
    if (on == 0 || off == 0 || full == 0) on = off = full = bc + 1; // examine each sample
    ev_on_ = on;
    ev_off_ = off;
    ev_full_ = full;
    event_spb_ = std::bit_cast<std::uint64_t>(samples_per_bit);
    voting_ = region == 1;
    next_event_ = region == 0 ? on : region == 1 ? off : full;
}

// One InChar sample in full, the bit clock already advanced: what the framer
// does at each sample, run only where something happens.
void Demodulator::framer_step(double d, std::vector<char32_t>& out) {
    const BitPos pos = bit_pos(bit_clock, samples_per_bit);
    if (pos.k != bit_index) { // a bit has just ended
        const double v = vote_count > 0 ? vote_sum / vote_count : d;
        if (bit_index == 0 && v > 0) {
            rx_state = RxState::WaitStart; // the start bit was Mark: false start
            return;
        }
        if (bit_index >= 1 && bit_index <= 5 && v > 0)
            bits = static_cast<std::uint8_t>(bits | (1u << (bit_index - 1)));
        bit_index = pos.k;
        vote_sum = 0;
        vote_count = 0;
    }
    if (pos.phase >= vote_lo_ && pos.phase <= vote_hi_) {
        vote_sum += std::copysign(1.0, d);
        vote_count += 1;
    }
    // Middle of the first stop-bit period. bit_index > 6 only if
    // samples_per_bit was forced below 2 from outside.
    if (bit_index > 6 || (bit_index == 6 && pos.phase >= 0.5)) {
        const double v = vote_count > 0 ? vote_sum / vote_count : d;
        if (v > 0 || settings_.ignore_frame_error) {
            if (Demodulator::squelch_level() >= settings_.squelch) {
                const char32_t c =
                    decode_code(static_cast<std::uint8_t>(bits & 31), figures_, codeset_, uos_);
                if (c != 0) {
                    out.push_back(c);
                    ++char_count_;
                }
            }
            rx_state = v > 0 ? RxState::WaitStart : RxState::WaitMark;
        } else {
            ++frame_errors_; // counted even with the squelch closed
            rx_state = RxState::WaitMark;
        }
        return;
    }
    place_events(bit_clock, pos.phase < vote_lo_ ? 0 : pos.phase <= vote_hi_ ? 1 : 2);
}

} // namespace zeb
