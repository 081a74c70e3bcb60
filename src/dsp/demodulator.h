#pragma once
// Non-coherent two-tone FSK detector and asynchronous Baudot framer.
#include "dsp/baudot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

struct DemodSettings {
    double mark = 2125;
    double shift = 170;
    double baud = 45.45;
    bool reverse = false;
    double iir_bw = 60;
    double smooth_fc = 70;
    bool bpf = false;
    std::uint64_t bpf_taps = 56;
    double bpf_width = 100;
    bool afc = true;
    double afc_sweep = 50;
    double afc_time = 8;
    bool atc = true;
    double atc_time = 4;
    double squelch = 600;
    bool majority = true;
    bool ignore_frame_error = false;
    bool limiter = true;
    double stop_bits = 1.5;
};

// Field-by-field comparison; a NaN never equals anything.
bool demod_equal(const DemodSettings& a, const DemodSettings& b);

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

class Demodulator {
public:
    static constexpr double FS = 5512.5;
    static constexpr std::uint64_t MAX_BPF_TAPS = 4096;

    explicit Demodulator(const DemodSettings& s);
    void apply(const DemodSettings& s);
    // One sample at 11025 Hz; appends at most one character.
    void process(double sample, std::vector<char32_t>& out);
    double squelch_level() const;
    bool squelch_open() const;

    Fir lowpass;
    Fir bandpass;
    RunningMean mark_avg, space_avg;
    DemodSettings settings;
    Resonator mark_res, space_res;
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
    bool figures = false;
    bool uos = true;
    CodeSet codeset = CodeSet::Us;
    bool decimate_phase = false;
    double disc = 0;
    float mark_out = 0, space_out = 0;
    std::uint64_t char_count = 0, frame_errors = 0;

private:
    void detect(double x, std::vector<char32_t>& out); // one sample at FS, after the filters

    // The low-pass input lives in a ring of (even, odd) sample pairs, stored
    // twice in a row so that the 15 pairs of a window are contiguous; the
    // decimated output at an even sample is those pairs plus that sample.
    // `lowpass` supplies the taps; its own history is not used.
    alignas(16) double lp_ring_[60] = {};
    alignas(16) double lp_coef_[30] = {}; // taps matching the ring's pairs, oldest first
    std::size_t lp_pair_ = 0;             // where the next pair is written
    double lp_even_ = 0;                  // the even sample, waiting for its odd partner
    // Filter sums over all but the newest sample, made on the skipped input
    // sample for the next one (work that depends on no detector state).
    double lowpass_partial_ = 0;
    double bandpass_partial_ = 0;
    // Set by apply.
    double atc_gain_ = 0;       // 1 / (atc_time x samples_per_bit)
    double mean_eps_ = 1e-9;    // 1e-9 x the length of the running means
    double vote_lo_ = 0.25, vote_hi_ = 0.75;
};

} // namespace zeb
