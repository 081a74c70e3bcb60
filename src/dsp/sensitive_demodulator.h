#pragma once
// Weak-signal FSK detector. Each tone is mixed to zero and integrated over
// one bit (the matched filter for a tone of unknown phase); the two bit
// energies, normalised by the tones' noise floor, give on/off likelihoods;
// the characters are the likeliest sequence of frames (start and stop
// included) over every start time, weighted by the character rhythm the
// stream has shown so far, each decided 1.5 bit after its first stop bit.
// The same Detector as Demodulator; the settings it does not use (the
// resonator, envelope, band-pass, ATC, limiter and majority ones) are kept
// for the standard detector. ignore_frame_error: a frame whose stop looks
// Space is counted as a frame error, its character dropped only when that
// Space is as clear as the data bits (or never, with ignore_frame_error).
#include "dsp/baudot.h"
#include "dsp/demod_settings.h"
#include "dsp/detector.h"
#include "dsp/tone_squelch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb {

// ln I0(z) for z >= 0 (modified Bessel function of order zero), to about
// 1e-7 relative: the log-likelihood of a tone in a noisy envelope.
double log_bessel_i0(double z);

class SensitiveDemodulator final : public Detector {
public:
    explicit SensitiveDemodulator(const DemodSettings& s);
    void apply(const DemodSettings& s) override;
    void process_block(std::span<const float> in, DetectorBlock& out) override;
    // One sample at 11025 Hz, bounded here; appends at most one character.
    void process(double sample, std::vector<char32_t>& out) { step(bound_sample(sample), out); }
    double squelch_level() const override;
    void rest() override;
    double clamped_baud() const { return baud_; }

    // Character timing as learned: samples (at 11025 Hz) from one start to the next.
    double char_period() const { return period_ * static_cast<double>(decim_); }

private:
    friend struct SensitiveProbe; // the tests' view of the state below

    void step(double sample, std::vector<char32_t>& out);
    std::vector<char32_t> block_chars_; // one sample's characters inside process_block

    // The squelch: its evidence, open or shut as of the last block, and
    // what was decided while it was shut.
    void squelch_step(std::vector<char32_t>& out);
    void emit(char32_t c, float confidence, std::vector<char32_t>& out);
    float frame_confidence(std::int64_t d, std::uint8_t code) const;
    std::vector<float> confidence_; // of the characters the current block gave, in order
    bool not_the_station(std::int64_t d, const bool (&mark_bit)[7], double clear, double level) const;
    // Open at the threshold, shut 5 dB below it: a weak station's level
    // wanders over a character.
    static constexpr double SQUELCH_HYSTERESIS = 250;
    ToneSquelch squelch_;
    bool open_ = false;
    HeldChars held_;
    std::int64_t shut_decided_ = -1; // block of the last decision while shut, -1 after a char time
    bool shut_figures_ = false;      // the shift state before that run of decisions
    std::int64_t char_blocks_ = 121; // one character time in blocks

    // Set by apply.
    double baud_ = 45.45;         // the rate in force

    static constexpr std::size_t HIST = 1024; // blocks of history, a power of two
    static constexpr std::size_t MAX_BIT_BLOCKS = 64;

    void block(std::vector<char32_t>& out);
    void slide_integrals();
    void tone_terms(std::size_t i, double em, double es);
    struct Terms {
        double mark, space;
    };
    Terms terms_at(double em, double es, double on_m, double on_s) const;
    void refresh_terms(std::int64_t d, bool (&mark_bit)[7]);
    static constexpr double FADED = 0.25; // a tone's level now against the learned one
    void track_levels(double em, double es);
    double frame_term(std::int64_t t) const;
    void extend(std::int64_t t);
    void decide(std::int64_t horizon, std::vector<char32_t>& out);
    std::uint8_t likeliest_code(std::int64_t d, std::uint8_t ml) const;
    void learn_levels(std::int64_t d, const bool (&mark_bit)[7]);
    void commit(std::int64_t d, std::vector<char32_t>& out);
    void learn_rhythm(std::int64_t d);
    void forget_stream();
    void refuse(std::int64_t d);
    double data_median(std::int64_t d, const bool (&mark_bit)[7]) const;
    void make_gap_prior();
    void reset_timing();
    std::size_t at(std::int64_t k) const { return static_cast<std::size_t>(k) & (HIST - 1); }

    // Mixers. A block's samples wait in x_; at its end each tone's sum is
    // the block's dot product with the tone's phasor steps w^n, times the
    // phasor p0 at the block's first sample, which then moves on by w^D.
    static constexpr std::size_t MAX_DECIM = 512;
    void make_mixers(double f_mark, double f_space);
    void mix_block();
    std::array<double, MAX_DECIM> x_{};
    std::array<double, MAX_DECIM> mc_{}, ms_{}, sc_{}, ss_{}; // w^n of Mark and Space (cos, sin)
    std::array<double, MAX_DECIM> bc_{}, bs_{};               // the same midway between them, for the squelch
    double pm_re_ = 1, pm_im_ = 0, ps_re_ = 1, ps_im_ = 0;     // p0 of each tone
    double pb_re_ = 1, pb_im_ = 0;
    double wm_re_ = 1, wm_im_ = 0, ws_re_ = 1, ws_im_ = 0;     // w^D of each tone
    double wb_re_ = 1, wb_im_ = 0;
    double am_re_ = 0, am_im_ = 0, as_re_ = 0, as_im_ = 0;     // the block's sums
    double ab_re_ = 0, ab_im_ = 0;
    // The bit integrals times conj(p0), for the scope: Re(J conj(w^n)).
    double scope_m_re_ = 0, scope_m_im_ = 0, scope_s_re_ = 0, scope_s_im_ = 0;
    unsigned decim_ = 10; // samples per block
    unsigned phase_ = 0;  // samples into the current block

    // Bit integrals: a sliding sum of the last bit_len_ block sums per tone
    // (and midway).
    static constexpr std::size_t RING_STRIDE = 6;
    std::array<double, RING_STRIDE * MAX_BIT_BLOCKS> bit_ring_{};
    std::size_t bit_len_ = 24, bit_pos_ = 0;
    double im_re_ = 0, im_im_ = 0, is_re_ = 0, is_im_ = 0, ib_re_ = 0, ib_im_ = 0;

    // Per block: the two tones' likelihood terms and energies.
    std::array<double, HIST> gm_{}, gs_{}, em_{}, es_{};
    std::array<double, HIST> eb_{}; // the midway energy, for the squelch
    double frame_level(std::int64_t d, const bool (&mark_bit)[7]) const;
    std::int64_t k_ = -1; // index of the newest block
    double blocks_per_bit_ = 24;
    std::array<std::int64_t, 7> off_{}; // bit b's window ends off_[b] blocks after the start bit's

    // The likeliest sequence of frames, by start (the block where the start
    // bit's window ends): its score relative to an idle Mark, the start of
    // the frame before it on that sequence, and the best score of any start
    // up to here with that start.
    std::array<double, HIST> path_{}, best_{}, cm_{};
    double cm_run_ = 0;
    std::array<std::int64_t, HIST> prev_{}, best_at_{};
    std::int64_t gap_min_ = 0, gap_max_ = 0; // start-to-start gaps that the rhythm weighs
    std::vector<double> gap_prior_;          // log prior of each of those gaps
    std::vector<double> gap_prior_rev_;      // the same, longest gap first
    // Each start's score less the idle credit up to its stop, kept twice in
    // a row so that any window of starts is contiguous.
    std::array<double, 2 * HIST> key2_{};
    double far_prior_ = 0;                   // log prior of a longer gap
    std::int64_t lag_ = 0;                   // blocks a start waits before it is decided
    std::int64_t last_ = -1;                 // start of the last frame taken, -1 for none
    std::int64_t refused_ = -1;              // start of the last frame refused
    bool last_shut_ = false;                 // the last frame was taken with the squelch shut
    std::int64_t opened_at_ = 0;             // block where the squelch last opened
    double last_score_ = 0;
    bool wait_mark_ = false;                 // that frame's stop was Space
    double period_ = 180;                    // learned start-to-start period, blocks
    double rhythm_ = 0;                      // how often the stream kept that period, 0 ... 1

    // Levels of each tone's bit energy: noise floor and tone-on level.
    double noise_m_ = 1e-20, noise_s_ = 1e-20, on_m_ = 1e-20, on_s_ = 1e-20;
    double now_m_ = 0, now_s_ = 0; // each tone's level over the last bit, where it was the stronger
    double boot_off_m_ = 0, boot_off_s_ = 0, boot_on_m_ = 0, boot_on_s_ = 0;
    std::uint64_t frames_ = 0; // frames taken since the timing was reset
};

// The per-sample path: the sample is stored for its block, and the scope
// gets the bit-integrated tones at this sample's phase. Everything else
// happens once per block.
inline void SensitiveDemodulator::step(double x, std::vector<char32_t>& out) {
    const unsigned n = phase_;
    x_[n] = x;
    mark_out_ = static_cast<float>(scope_m_re_ * mc_[n] + scope_m_im_ * ms_[n]);
    space_out_ = static_cast<float>(scope_s_re_ * sc_[n] + scope_s_im_ * ss_[n]);
    phase_ = n + 1;
    if (n + 1 == decim_) [[unlikely]]
        block(out);
}

} // namespace zeb
