#include "dsp/sensitive_demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeb {

double log_bessel_i0(double z) {
    // Abramowitz and Stegun 9.8.1 and 9.8.2.
    if (z < 3.75) {
        const double t = (z / 3.75) * (z / 3.75);
        return std::log1p(
            t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    const double u = 3.75 / z;
    const double p =
        0.39894228 +
        u * (0.01328592 +
             u * (0.00225319 +
                  u * (-0.00157565 +
                       u * (0.00916281 + u * (-0.02057706 + u * (0.02635537 + u * (-0.01647633 + u * 0.00392377)))))));
    return z + 0.5 * std::log(p * p / z); // z - ln(z)/2 + ln p, one logarithm
}

namespace {

constexpr double TINY = 1e-30;

// Log-likelihood of "tone on" against "tone off" for a bit energy e, given
// the tone's noise floor and its on level (both in energy).
double tone_term(double e, double noise, double on) {
    // Beyond 40 dB per bit nothing is gained, and digital silence would
    // otherwise leave a floor of almost zero.
    noise = std::max(noise, on * 1e-4);
    const double rho = std::max(on / noise - 1.0, 0.05); // tone-to-noise ratio of one bit
    return log_bessel_i0(2.0 * std::sqrt(e / noise * rho)) - rho;
}

} // namespace

SensitiveDemodulator::SensitiveDemodulator(const DemodSettings& s) {
    block_chars_.reserve(4);
    confidence_.reserve(HeldChars::MAX + 2);
    apply(s);
}

void SensitiveDemodulator::process_block(std::span<const float> in, DetectorBlock& out) {
    run_block(in, out, block_chars_, confidence_, [this](double x) { step(x, block_chars_); },
              [this] { return open_; });
}

void SensitiveDemodulator::rest() {
    squelch_.reset(static_cast<std::size_t>(char_blocks_));
    held_.clear();
    shut_decided_ = -1;
    open_ = settings_.squelch <= 0;
    mark_out_ = space_out_ = 0;
}

void SensitiveDemodulator::apply(const DemodSettings& s) {
    const double m = std::clamp(s.mark, 100.0, 2650.0);
    const double sh = std::clamp(s.shift, 10.0, 2700.0 - m);
    const double f_mark = s.reverse ? m + sh : m;
    const double f_space = s.reverse ? m : m + sh;
    const double baud = s.baud >= 1 ? std::min(s.baud, SAMPLE_RATE / 4.0) : baud_;
    const bool retime = !(baud == baud_) || k_ < 0;
    settings_ = s;
    mark_ = m;
    shift_ = sh;
    baud_ = baud >= 1 ? baud : 45.45;
    if (retime) reset_timing();
    make_mixers(f_mark, f_space);
    if (settings_.squelch <= 0) open_ = true;
}

// Phasor steps e^(-j w n) for one block, straight from cos and sin so that
// they carry no accumulated rounding.
void SensitiveDemodulator::make_mixers(double f_mark, double f_space) {
    const double rate = static_cast<double>(SAMPLE_RATE);
    const double om = 2 * std::numbers::pi * f_mark / rate, os = 2 * std::numbers::pi * f_space / rate;
    const double ob = (om + os) / 2;
    for (unsigned n = 0; n < decim_; ++n) {
        mc_[n] = std::cos(om * n), ms_[n] = -std::sin(om * n);
        sc_[n] = std::cos(os * n), ss_[n] = -std::sin(os * n);
        bc_[n] = std::cos(ob * n), bs_[n] = -std::sin(ob * n);
    }
    wm_re_ = std::cos(om * decim_), wm_im_ = -std::sin(om * decim_);
    ws_re_ = std::cos(os * decim_), ws_im_ = -std::sin(os * decim_);
    wb_re_ = std::cos(ob * decim_), wb_im_ = -std::sin(ob * decim_);
}

void SensitiveDemodulator::mix_block() {
    double mr = 0, mi = 0, sr = 0, si = 0, br = 0, bi = 0;
    for (unsigned n = 0; n < decim_; ++n) {
        mr += x_[n] * mc_[n];
        mi += x_[n] * ms_[n];
        sr += x_[n] * sc_[n];
        si += x_[n] * ss_[n];
        br += x_[n] * bc_[n];
        bi += x_[n] * bs_[n];
    }
    ab_re_ = br;
    ab_im_ = bi;
    am_re_ = pm_re_ * mr - pm_im_ * mi;
    am_im_ = pm_re_ * mi + pm_im_ * mr;
    as_re_ = ps_re_ * sr - ps_im_ * si;
    as_im_ = ps_re_ * si + ps_im_ * sr;
    // p0 of the next block, back to unit length (the steps drift it by rounding).
    const double pr = pm_re_ * wm_re_ - pm_im_ * wm_im_, pi = pm_re_ * wm_im_ + pm_im_ * wm_re_;
    const double gm = 1.5 - 0.5 * (pr * pr + pi * pi);
    pm_re_ = pr * gm, pm_im_ = pi * gm;
    const double qr = ps_re_ * ws_re_ - ps_im_ * ws_im_, qi = ps_re_ * ws_im_ + ps_im_ * ws_re_;
    const double gs = 1.5 - 0.5 * (qr * qr + qi * qi);
    ps_re_ = qr * gs, ps_im_ = qi * gs;
    const double br2 = ab_re_, bi2 = ab_im_;
    ab_re_ = pb_re_ * br2 - pb_im_ * bi2;
    ab_im_ = pb_re_ * bi2 + pb_im_ * br2;
    const double ur = pb_re_ * wb_re_ - pb_im_ * wb_im_, ui = pb_re_ * wb_im_ + pb_im_ * wb_re_;
    const double gb = 1.5 - 0.5 * (ur * ur + ui * ui);
    pb_re_ = ur * gb, pb_im_ = ui * gb;
}

// A new bit rate: new block length, bit window and frame offsets. The tone
// levels and counters carry over.
void SensitiveDemodulator::reset_timing() {
    const double spb = static_cast<double>(SAMPLE_RATE) / baud_;
    // About 16 blocks per bit: timing to 1/16 bit costs nothing measurable.
    decim_ = static_cast<unsigned>(std::clamp(std::floor(spb / 16.0 + 0.5), 1.0, static_cast<double>(MAX_DECIM)));
    blocks_per_bit_ = spb / decim_;
    bit_len_ = std::clamp<std::size_t>(static_cast<std::size_t>(blocks_per_bit_ + 0.5), 1, MAX_BIT_BLOCKS);
    for (std::size_t b = 0; b < off_.size(); ++b)
        off_[b] = static_cast<std::int64_t>(std::floor(static_cast<double>(b) * blocks_per_bit_ + 0.5));
    auto blocks = [this](double bits) { return static_cast<std::int64_t>(std::floor(bits * blocks_per_bit_ + 0.5)); };
    gap_min_ = blocks(6.75); // one stop bit, less a quarter for a fast sender
    gap_max_ = blocks(10.0);
    lag_ = blocks(1.5); // less than half the shortest gap: no next frame competes yet
    bit_ring_.fill(0);
    bit_pos_ = 0;
    im_re_ = im_im_ = is_re_ = is_im_ = ib_re_ = ib_im_ = 0;
    am_re_ = am_im_ = as_re_ = as_im_ = ab_re_ = ab_im_ = 0;
    phase_ = 0;
    gm_.fill(0);
    gs_.fill(0);
    em_.fill(0);
    es_.fill(0);
    path_.fill(0);
    cm_.fill(0);
    cm_run_ = 0;
    best_.fill(0);
    key2_.fill(-1e300); // no start there
    prev_.fill(-1);
    best_at_.fill(-1);
    k_ = -1;
    last_ = -1;
    wait_mark_ = false;
    period_ = 7.5 * blocks_per_bit_;
    rhythm_ = 0;
    make_gap_prior();
    frames_ = 0;
    char_blocks_ = static_cast<std::int64_t>(std::floor(7.5 * blocks_per_bit_ + 0.5));
    squelch_.reset(static_cast<std::size_t>(char_blocks_));
    held_.clear();
    shut_decided_ = -1;
    open_ = settings_.squelch <= 0;
}

double SensitiveDemodulator::squelch_level() const {
    return squelch_.level();
}

// Slides the bit integrals by one block.
void SensitiveDemodulator::slide_integrals() {
    double* r = bit_ring_.data() + RING_STRIDE * bit_pos_;
    im_re_ += am_re_ - r[0];
    im_im_ += am_im_ - r[1];
    is_re_ += as_re_ - r[2];
    is_im_ += as_im_ - r[3];
    ib_re_ += ab_re_ - r[4];
    ib_im_ += ab_im_ - r[5];
    r[0] = am_re_, r[1] = am_im_, r[2] = as_re_, r[3] = as_im_, r[4] = ab_re_, r[5] = ab_im_;
    if (++bit_pos_ == bit_len_) {
        bit_pos_ = 0;
        // Rounding in the running sums is cleared once per bit.
        im_re_ = im_im_ = is_re_ = is_im_ = ib_re_ = ib_im_ = 0;
        for (std::size_t i = 0; i < bit_len_; ++i) {
            const double* q = bit_ring_.data() + RING_STRIDE * i;
            im_re_ += q[0], im_im_ += q[1], is_re_ += q[2], is_im_ += q[3], ib_re_ += q[4], ib_im_ += q[5];
        }
    }
    // Re(I conj(p_n)) with p_n = p0 w^n is Re((I conj(p0)) conj(w^n)).
    const double scale = 2.0 / static_cast<double>(bit_len_ * decim_);
    scope_m_re_ = (im_re_ * pm_re_ + im_im_ * pm_im_) * scale;
    scope_m_im_ = (im_im_ * pm_re_ - im_re_ * pm_im_) * scale;
    scope_s_re_ = (is_re_ * ps_re_ + is_im_ * ps_im_) * scale;
    scope_s_im_ = (is_im_ * ps_re_ - is_re_ * ps_im_) * scale;
}

// The two tones' likelihood terms of block i. Each tone is weighed by its
// own levels only when they are clearly apart (a selective fade); within a
// factor of a few the two tones' estimates are mostly noise, and their mean
// serves both better. Measured: on white noise and on selective fading
// alike, blending below about 10 dB of difference beats either extreme.
//
// The levels learned from frames are a character old when a block comes;
// a tone that has since faded by more than 6 dB (what the blocks where it
// was the stronger say over the last bit) is weighed at its level now, so
// that its absence in a fade is not read as the other tone's.
void SensitiveDemodulator::tone_terms(std::size_t i, double em, double es) {
    double on_m = on_m_, on_s = on_s_;
    if (frames_ >= 8) {
        if (now_m_ < FADED * on_m_) on_m = std::max(now_m_, noise_m_);
        if (now_s_ < FADED * on_s_) on_s = std::max(now_s_, noise_s_);
    }
    const Terms t = terms_at(em, es, on_m, on_s);
    gm_[i] = t.mark;
    gs_[i] = t.space;
}

SensitiveDemodulator::Terms SensitiveDemodulator::terms_at(double em, double es, double on_m, double on_s) const {
    const double lr = std::log((std::max(on_m - noise_m_, 0.0) + TINY) / (std::max(on_s - noise_s_, 0.0) + TINY)) / 2.5;
    const double mix = 1 / (1 + lr * lr * lr * lr);
    const double nc = 0.5 * (noise_m_ + noise_s_), oc = 0.5 * (on_m + on_s);
    return {tone_term(em, noise_m_ + mix * (nc - noise_m_), on_m + mix * (oc - on_m)),
            tone_term(es, noise_s_ + mix * (nc - noise_s_), on_s + mix * (oc - on_s))};
}

// Each tone's level over the frame's own bits as first decided (the median
// of its bits): when either differs from the learned level by more than a
// factor of two, the tone is fading in or out under the frame, and its bits
// are weighed and decided again at the frame's levels.
void SensitiveDemodulator::refresh_terms(std::int64_t d, bool (&mark_bit)[7]) {
    std::array<double, 7> m{}, sp{};
    std::size_t nm = 0, ns = 0;
    for (std::size_t b = 0; b < 7; ++b) {
        const std::size_t j = at(d + off_[b]);
        if (b == 6 || (b > 0 && mark_bit[b])) m[nm++] = em_[j];
        else sp[ns++] = es_[j];
    }
    std::nth_element(m.begin(), m.begin() + nm / 2, m.begin() + nm);
    std::nth_element(sp.begin(), sp.begin() + ns / 2, sp.begin() + ns);
    const double om = std::max(m[nm / 2], noise_m_), os = std::max(sp[ns / 2], noise_s_);
    const auto apart = [](double x, double learned) { return x < 0.5 * learned || x > 2 * learned; };
    if (!apart(om, on_m_) && !apart(os, on_s_)) return;
    for (std::size_t b = 0; b < 7; ++b) {
        const std::size_t j = at(d + off_[b]);
        const Terms t = terms_at(em_[j], es_[j], om, os);
        gm_[j] = t.mark;
        gs_[j] = t.space;
        mark_bit[b] = t.mark > t.space;
    }
}

void SensitiveDemodulator::block(std::vector<char32_t>& out) {
    phase_ = 0;
    confidence_.clear();
    mix_block();
    slide_integrals();

    const double em = im_re_ * im_re_ + im_im_ * im_im_;
    const double es = is_re_ * is_re_ + is_im_ * is_im_;
    const double am = std::sqrt(em), as = std::sqrt(es);
    disc_ = (am - as) / (am + as + TINY);
    const double eb = ib_re_ * ib_re_ + ib_im_ * ib_im_;
    squelch_.push(std::max(em, es), eb, open_ && k_ - opened_at_ > 2 * char_blocks_);

    ++k_;
    eb_[at(k_)] = eb;
    squelch_step(out);
    const std::size_t i = at(k_);
    em_[i] = em;
    es_[i] = es;
    track_levels(em, es);
    tone_terms(i, em, es);
    cm_run_ += gm_[i] / static_cast<double>(bit_len_);
    cm_[i] = cm_run_;

    const std::int64_t t = k_ - off_[6]; // the newest start whose frame is complete
    if (t < static_cast<std::int64_t>(bit_len_)) return;
    extend(t);
    if (t - lag_ >= static_cast<std::int64_t>(bit_len_)) decide(t - lag_, out);
}

// Until frames are being taken, the levels come from every block: the louder
// tone counts as on, the quieter as off.
void SensitiveDemodulator::track_levels(double em, double es) {
    const double fast = 1.0 / blocks_per_bit_;
    if (em > es) now_m_ += (em - now_m_) * fast;
    else now_s_ += (es - now_s_) * fast;
    const double a = 1.0 / (4.0 * blocks_per_bit_);
    if (k_ == 0) boot_off_m_ = boot_off_s_ = boot_on_m_ = boot_on_s_ = std::min(em, es) + TINY;
    if (em > es) {
        boot_on_m_ += (em - boot_on_m_) * a;
        boot_off_s_ += (es - boot_off_s_) * a;
    } else {
        boot_on_s_ += (es - boot_on_s_) * a;
        boot_off_m_ += (em - boot_off_m_) * a;
    }
    // Idle for more than two characters (a long Mark, a pause, or a station
    // just come up out of the noise): the levels come from the blocks again.
    if (last_ >= 0 && static_cast<double>(k_ - last_) > 2 * period_ + static_cast<double>(off_[6])) frames_ = 0;
    if (frames_ < 8) {
        // One tone may not have been heard yet (a long idle Mark): both get
        // the levels of the one that has, assuming equal tones until frames
        // say otherwise.
        noise_m_ = noise_s_ = std::max({boot_off_m_, boot_off_s_, TINY});
        on_m_ = on_s_ = std::max({boot_on_m_, boot_on_s_, noise_m_});
    }
}

// Log-likelihood of a frame whose start bit's window ends at block t,
// against noise alone: start Space, each data bit the likelier of the two,
// stop Mark.
double SensitiveDemodulator::frame_term(std::int64_t t) const {
    double f = gs_[at(t)] + gm_[at(t + off_[6])];
    for (std::size_t b = 1; b <= 5; ++b) {
        const std::size_t j = at(t + off_[b]);
        f += std::max(gm_[j], gs_[j]);
    }
    return f;
}

// The best sequence of frames that ends with a frame starting at t: from a
// start a weighed gap before, or from the best of all starts long before.
// The time between the stop of one frame and the start of the next is idle
// Mark, credited per block with the Mark term of the bit window there
// (cm_ holds its running sum), so that every sequence accounts for all the
// time it spans.
void SensitiveDemodulator::extend(std::int64_t t) {
    const std::int64_t first = static_cast<std::int64_t>(bit_len_);
    const double base = cm_[at(t - first)]; // idle credit up to where t's start bit begins
    const std::int64_t far = t - gap_max_ - 1;
    const bool have_far = far >= first && k_ - far < static_cast<std::int64_t>(HIST);
    double best = (have_far ? std::max(best_[at(far)], 0.0) : 0.0) + base + far_prior_;
    std::int64_t from = have_far && best_[at(far)] > 0.0 ? best_at_[at(far)] : -1;
    // The weighed gaps: the keys of their starts lie side by side in key2_.
    const std::int64_t u0 = t - gap_max_;
    const double* keys = key2_.data() + at(u0);
    const double* prior = gap_prior_rev_.data();
    const std::size_t span = gap_prior_rev_.size();
    // The best value in four independent lanes (max only, no branches),
    // then the first place that holds it.
    double l0 = -1e300, l1 = -1e300, l2 = -1e300, l3 = -1e300;
    std::size_t j = 0;
    for (; j + 4 <= span; j += 4) {
        l0 = std::max(l0, keys[j] + prior[j]);
        l1 = std::max(l1, keys[j + 1] + prior[j + 1]);
        l2 = std::max(l2, keys[j + 2] + prior[j + 2]);
        l3 = std::max(l3, keys[j + 3] + prior[j + 3]);
    }
    for (; j < span; ++j)
        l0 = std::max(l0, keys[j] + prior[j]);
    const double near = std::max(std::max(l0, l1), std::max(l2, l3));
    std::size_t near_at = 0;
    while (near_at + 1 < span && !(keys[near_at] + prior[near_at] == near))
        ++near_at;
    if (near + base > best) {
        best = near + base;
        from = u0 + static_cast<std::int64_t>(near_at);
    }
    const std::size_t i = at(t);
    path_[i] = best + frame_term(t);
    prev_[i] = from;
    // A sequence that ends with this frame, idle since: its score less the
    // idle credit so far, the same for every start.
    const double key = path_[i] - cm_[at(t + off_[6])];
    key2_[i] = key2_[i + HIST] = key;
    const double before = t == first ? 0.0 : best_[at(t - 1)];
    const std::int64_t before_at = t == first ? -1 : best_at_[at(t - 1)];
    const bool newer = key > before;
    best_[i] = newer ? key : before;
    best_at_[i] = newer ? t : before_at;
}

// The frame of the best sequence that starts at or before the horizon is
// taken, unless it was taken already or overlaps the last one taken. Like
// the standard framer, it must look more like a frame than like idle Mark
// (silence does not), and after a frame error a Mark bit must come first.
void SensitiveDemodulator::decide(std::int64_t horizon, std::vector<char32_t>& out) {
    std::int64_t s = best_at_[at(horizon + lag_)];
    while (s > horizon) s = prev_[at(s)];
    if (s < 0 || s <= horizon - lag_ || s == refused_ || (last_ >= 0 && s < last_ + gap_min_)) return;
    double against_idle = gs_[at(s)] - gm_[at(s)];
    for (std::size_t b = 1; b <= 5; ++b) {
        const std::size_t j = at(s + off_[b]);
        against_idle += std::max(0.0, gs_[j] - gm_[j]);
    }
    if (!(against_idle > 0)) return;
    if (wait_mark_) {
        bool mark = false;
        for (std::int64_t j = last_ + off_[6] + 1; j <= s - static_cast<std::int64_t>(bit_len_) && !mark; ++j)
            mark = gm_[at(j)] > gs_[at(j)];
        if (!mark) return;
    }
    commit(s, out);
}

void SensitiveDemodulator::make_gap_prior() {
    // Gaussian around the learned period (0.08 bit of jitter) over a uniform
    // floor for any gap, mixed by how well the stream keeps its rhythm.
    const double c = std::min(rhythm_, 0.95);
    const double w = 0.08 * blocks_per_bit_;
    const double span = static_cast<double>(gap_max_ - gap_min_ + 1);
    gap_prior_.resize(static_cast<std::size_t>(gap_max_ - gap_min_ + 1));
    for (std::int64_t g = gap_min_; g <= gap_max_; ++g) {
        const double dev = static_cast<double>(g) - period_;
        const double n = std::exp(-dev * dev / (2 * w * w)) / (std::sqrt(2 * std::numbers::pi) * w);
        gap_prior_[static_cast<std::size_t>(g - gap_min_)] = std::log(c * span * n + (1 - c));
    }
    far_prior_ = std::log(1 - c);
    gap_prior_rev_.assign(gap_prior_.rbegin(), gap_prior_.rend());
}

// How sure the decision of a frame's code was: from its least clear data
// bit, the log-likelihood margin m (nats) between its two tones, as
// m / (m + 4): a margin of 4 nats (odds of about 55 to 1) reads 0.5.
float SensitiveDemodulator::frame_confidence(std::int64_t d, std::uint8_t code) const {
    double margin = 1e300;
    for (std::size_t b = 1; b <= 5; ++b) {
        const std::size_t j = at(d + off_[b]);
        const double m = ((code >> (b - 1)) & 1u) ? gm_[j] - gs_[j] : gs_[j] - gm_[j];
        margin = std::min(margin, m);
    }
    margin = std::max(margin, 0.0);
    return static_cast<float>(margin / (margin + 4.0));
}

// The median of the data bits' tones as decided.
double SensitiveDemodulator::data_median(std::int64_t d, const bool (&mark_bit)[7]) const {
    std::array<double, 5> on{};
    for (std::size_t b = 1; b <= 5; ++b) {
        const std::size_t j = at(d + off_[b]);
        on[b - 1] = mark_bit[b] ? em_[j] : es_[j];
    }
    std::nth_element(on.begin(), on.begin() + 2, on.end());
    return on[2];
}

// A frame found not to be one: decided once, and no sequence goes through
// it any more, so that the frame it hid (the station's first, whose start
// bit it took for a data bit) can be the best.
void SensitiveDemodulator::refuse(std::int64_t d) {
    refused_ = d;
    const std::size_t i = at(d);
    path_[i] = key2_[i] = key2_[i + HIST] = -1e300;
    const std::int64_t newest = k_ - off_[6];
    for (std::int64_t t = d; t <= newest; ++t) {
        const std::size_t j = at(t), before = at(t - 1);
        const bool newer = key2_[j] > best_[before];
        best_[j] = newer ? key2_[j] : best_[before];
        best_at_[j] = newer ? t : best_at_[before];
    }
}

void SensitiveDemodulator::forget_stream() {
    last_ = -1;
    wait_mark_ = false;
    rhythm_ = 0;
    period_ = 7.5 * blocks_per_bit_;
    make_gap_prior();
}

void SensitiveDemodulator::learn_rhythm(std::int64_t d) {
    if (last_ >= 0 && d - last_ <= gap_max_) {
        const double gap = static_cast<double>(d - last_);
        const bool kept = std::abs(gap - period_) < 0.6 * blocks_per_bit_;
        if (kept) period_ += (gap - period_) / 8;
        rhythm_ += ((kept ? 1.0 : 0.0) - rhythm_) / 16;
        make_gap_prior();
    }
    last_ = d;
}

// The code of a frame: the likeliest bits, unless in figures a code that
// ends the figures (LTRS, or a space) is nearly as likely. Figures come in
// short runs, so after a few digits those two are each about a quarter of
// what follows, against 1/32 for any code: a prior of ln 8 nats. A lost
// LTRS would print the following words as figures.
std::uint8_t SensitiveDemodulator::likeliest_code(std::int64_t d, std::uint8_t ml) const {
    if (!figures_) return ml;
    auto score = [this, d](unsigned c) {
        double f = 0;
        for (std::size_t b = 1; b <= 5; ++b) {
            const std::size_t j = at(d + off_[b]);
            f += ((c >> (b - 1)) & 1u) ? gm_[j] : gs_[j];
        }
        return f;
    };
    const double prior = std::log(8.0);
    double best = score(ml);
    std::uint8_t code = ml;
    for (std::uint8_t c : {LTRS, std::uint8_t{4}}) {
        if (c != ml && score(c) + prior > best) {
            best = score(c) + prior;
            code = c;
        }
    }
    return code;
}

// The tone levels from a frame's bits as decided. A tone's on level follows
// fading as fast as its bits are clean: at a high tone-to-noise ratio one bit
// says much, at a low one little. A tone eight times above its level is a
// station that came up out of the noise (noise alone that far above is
// vanishingly rare): taken at once. The noise floor is steadier. Measured on
// white noise and on selective fading.
void SensitiveDemodulator::learn_levels(std::int64_t d, const bool (&mark_bit)[7]) {
    auto rate = [](double on, double noise) {
        const double r = on / noise - 1;
        return std::clamp(r / (r + 80), 1.0 / 8, 0.75);
    };
    const double a_on_m = rate(on_m_, noise_m_), a_on_s = rate(on_s_, noise_s_), a_off = 1.0 / 32.0;
    for (std::size_t b = 0; b < 7; ++b) {
        const std::size_t j = at(d + off_[b]);
        if (mark_bit[b]) {
            on_m_ = em_[j] > 8 * on_m_ ? em_[j] : on_m_ + (em_[j] - on_m_) * a_on_m;
            noise_s_ += (es_[j] - noise_s_) * a_off;
        } else {
            on_s_ = es_[j] > 8 * on_s_ ? es_[j] : on_s_ + (es_[j] - on_s_) * a_on_s;
            noise_m_ += (em_[j] - noise_m_) * a_off;
        }
    }
    noise_m_ = std::max(noise_m_, TINY);
    noise_s_ = std::max(noise_s_, TINY);
    ++frames_;
}

// A frame of the best sequence: its code, its levels, its rhythm, its
// character. A stop that looks Space is a frame error; the character is
// dropped only when that Space is as clear as the data bits are (a marginal
// stop bit in noise still carries a good character).
void SensitiveDemodulator::commit(std::int64_t d, std::vector<char32_t>& out) {
    std::uint8_t code = 0;
    bool mark_bit[7];
    for (std::size_t b = 0; b < 7; ++b) {
        const std::size_t j = at(d + off_[b]);
        mark_bit[b] = gm_[j] > gs_[j];
    }
    refresh_terms(d, mark_bit);
    for (std::size_t b = 1; b <= 5; ++b)
        if (mark_bit[b]) code = static_cast<std::uint8_t>(code | (1u << (b - 1)));
    code = likeliest_code(d, code);
    for (std::size_t b = 1; b <= 5; ++b)
        mark_bit[b] = ((code >> (b - 1)) & 1u) != 0;
    const bool stop_ok = mark_bit[6];
    double clear = 0; // mean clarity of the data bits
    for (std::size_t b = 1; b <= 5; ++b) {
        const std::size_t j = at(d + off_[b]);
        clear += std::abs(gm_[j] - gs_[j]) / 5;
    }
    const std::size_t js = at(d + off_[6]);
    const bool stop_bad = gs_[js] - gm_[js] > clear;
    // With a squelch set, the start bit must be a quarter as clear as the
    // data bits are, and its Space not far weaker than their tones: a frame
    // that straddles the noise before a station and its first Mark has its
    // start in the noise, and is not the station's. Nor is a frame whose
    // bits are mostly noise. Neither is taken: the station's first frame
    // may begin inside it.
    mark_bit[0] = false;
    mark_bit[6] = true;
    const double level = frame_level(d, mark_bit);
    if (not_the_station(d, mark_bit, clear, level)) {
        refuse(d);
        return;
    }

    mark_bit[0] = false; // as decided: start Space, stop Mark
    mark_bit[6] = true;
    learn_levels(d, mark_bit);
    learn_rhythm(d);

    wait_mark_ = !stop_ok;
    if (!stop_ok) {
        ++frame_errors_;
        if (!settings_.ignore_frame_error && stop_bad) return;
    }
    const float confidence = frame_confidence(d, code);
    last_shut_ = !open_;
    if (open_) {
        const char32_t ch = decode_code(code, figures_, codeset_, uos_);
        if (ch != 0) emit(ch, confidence, out);
        return;
    }
    // Shut: kept back for a character time, with the shift state as it was
    // before, should the squelch not open.
    if (shut_decided_ < 0) shut_figures_ = figures_;
    shut_decided_ = k_;
    const char32_t ch = decode_code(code, figures_, codeset_, uos_);
    if (ch != 0) held_.hold(ch, confidence, k_, d, level);
}

// The squelch's measure over the frame's own bits as decided, from its
// median bit: a frame that straddles the noise before a station and its
// first bits has most of its bits in the noise, however strong the rest.
double SensitiveDemodulator::frame_level(std::int64_t d, const bool (&mark_bit)[7]) const {
    std::array<double, 7> on{};
    double between = 0;
    for (std::size_t b = 0; b < 7; ++b) {
        const std::size_t j = at(d + off_[b]);
        on[b] = mark_bit[b] ? em_[j] : es_[j];
        between += eb_[j] / 7;
    }
    std::nth_element(on.begin(), on.begin() + 3, on.end());
    return ToneSquelch::level_of(on[3], between);
}

// Whether a decided frame is not the station's, with a squelch set. Its
// start bit's Space must not be far weaker than its data bits' tones (a
// frame begun in the noise before a station, or on a phase jump of its
// Mark). Inside a reception whose signal is still clear, that is all. Where
// it fades towards the closing point, a frame must be as clear as that
// point (the noise just after a transmission is not). Otherwise, as the
// squelch opens or while it is shut, a frame must be as clear as the
// threshold, its start a quarter as clear as its data bits, a Mark must
// come before it (a stop or the idle tone), and its first bits must not be
// far weaker than the station is now: a frame whose start lies in the
// noise before a station's first Mark takes its level from that Mark.
bool SensitiveDemodulator::not_the_station(std::int64_t d, const bool (&mark_bit)[7], double clear,
                                           double level) const {
    const double threshold = settings_.squelch;
    if (threshold <= 0) return false;
    const bool receiving = open_ && k_ - opened_at_ > 2 * char_blocks_;
    const std::size_t j0 = at(d);
    const double data = data_median(d, mark_bit);
    // Inside a reception against the Space tone's own level: in a selective
    // fade of the Space the data bits' tones say nothing about it.
    if (receiving ? es_[j0] < 0.02 * on_s_ : es_[j0] < 0.3 * data) return true;
    if (receiving && squelch_.level() >= threshold) return false;
    if (receiving) return level < threshold - SQUELCH_HYSTERESIS;
    const auto bit = static_cast<std::int64_t>(bit_len_);
    const double mark_before = em_[at(d - bit)];
    double now = 0; // the better tone over the last bit: the station, if one is there
    for (std::int64_t j = k_ - bit + 1; j <= k_; ++j) now += std::max(em_[at(j)], es_[at(j)]) / static_cast<double>(bit);
    double early = 0; // the frame's first three bits as decided
    for (std::size_t b = 0; b < 3; ++b) {
        const std::size_t j = at(d + off_[b]);
        early += (mark_bit[b] ? em_[j] : es_[j]) / 3;
    }
    return level < threshold || gs_[j0] - gm_[j0] < 0.25 * clear || mark_before < 0.3 * data || early < 0.5 * now;
}

void SensitiveDemodulator::emit(char32_t c, float confidence, std::vector<char32_t>& out) {
    out.push_back(c);
    confidence_.push_back(confidence);
    ++char_count_;
}

// Opens at the threshold and shuts a little below it, so that a station
// right at the threshold does not flicker. On opening, what was kept back
// comes out; shut for a character time, what was kept back is forgotten.
void SensitiveDemodulator::squelch_step(std::vector<char32_t>& out) {
    const auto bit_blocks = static_cast<std::int64_t>(bit_len_);
    const double level = squelch_.level();
    const double threshold = settings_.squelch;
    const bool was = open_;
    open_ = threshold <= 0 || level >= threshold || (was && level >= threshold - SQUELCH_HYSTERESIS);
    if (open_ && !was) opened_at_ = k_;
    if (open_) {
        bool released = false;
        if (!held_.empty())
            held_.release([&](char32_t c, float confidence, std::int64_t start, double frame) {
                // Only frames inside the character that opened it, and as
                // clear as the threshold: the noise just before a station is
                // not its first word.
                if (start >= k_ - char_blocks_ - bit_blocks && frame >= threshold) {
                    emit(c, confidence, out);
                    released = true;
                }
            });
        // The frames taken in the noise before are no part of the station's
        // stream: its first frame may overlap the last of them, and its
        // rhythm is its own.
        if (!was && last_shut_ && !released) forget_stream();
        shut_decided_ = -1;
        return;
    }
    held_.expire(k_ - char_blocks_);
    if (shut_decided_ >= 0 && k_ - shut_decided_ > char_blocks_) {
        figures_ = shut_figures_;
        shut_decided_ = -1;
    }
}

} // namespace zeb
