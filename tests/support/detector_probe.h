#pragma once
// The tests' view inside the decoders: their state by the names the
// decoders give it, to read, and to set where a test builds a case.
#include "dsp/demodulator.h"
#include "dsp/detector.h"
#include "dsp/sensitive_demodulator.h"

#include <cstdint>

namespace zeb {

struct DetectorProbe {
    static double& disc(Detector& d) { return d.disc_; }
    static std::uint64_t& char_count(Detector& d) { return d.char_count_; }
    static std::uint64_t& frame_errors(Detector& d) { return d.frame_errors_; }
    static bool& figures(Detector& d) { return d.figures_; }
};

struct DemodulatorProbe {
    static double& quality(Demodulator& d) { return d.quality; }
    static double& samples_per_bit(Demodulator& d) { return d.samples_per_bit; }
    static const Resonator& mark_res(const Demodulator& d) { return d.mark_res; }
    static const Resonator& space_res(const Demodulator& d) { return d.space_res; }
    static double mark_res_y1(const Demodulator& d) { return d.res_y1_.a; }
    static const RunningMean& mark_avg(const Demodulator& d) { return d.mark_avg; }
    static const RunningMean& space_avg(const Demodulator& d) { return d.space_avg; }
    static const Fir& bandpass(const Demodulator& d) { return d.bandpass; }
    static RxState rx_state(const Demodulator& d) { return d.rx_state; }
    static double atc_threshold(const Demodulator& d) { return d.atc_threshold; }
    static double agc_level(const Demodulator& d) { return d.agc_level; }
    static unsigned bit_index(const Demodulator& d) { return d.bit_index; }
    static std::uint32_t vote_count(const Demodulator& d) { return d.vote_count; }
    static double vote_sum(const Demodulator& d) { return d.vote_sum; }
    static std::uint8_t bits(const Demodulator& d) { return d.bits; }
};

struct SensitiveProbe {
    // The squelch's level; the open state follows at the next block.
    static double& level(SensitiveDemodulator& d) { return d.squelch_.level_; }
};

} // namespace zeb
