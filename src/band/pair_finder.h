#pragma once
// Every tone pair of one shift in a spectrum row, not only the strongest.
#include "spectrum/spectrum.h"

#include <vector>

namespace zeb {

struct PairPeak {
    double mark = 0;  // lower tone, Hz
    float both = 0;   // the weaker tone's power over the noise
    float score = 0;  // best_pair's score, over the noise
};

// Noise alone over the whole band for 10 minutes puts neither tone of any
// pair this far above the noise's mean power for more than a row or two; a
// keyed pair at -4 dB in 2500 Hz stands well above it.
inline constexpr float PAIR_BOTH_MIN = 5.0f;

// The noise's mean power in one bin, from the quieter bins.
double noise_per_bin(const Spectrum& spectrum);

// The pairs whose both tones stand above PAIR_BOTH_MIN, each the best within
// PEAK_RADIUS_HZ, Marks from lo to hi, lowest first. Of a run of pairs each
// one shift above the other, as two stations 2 shifts apart make (one's
// Space and the other's Mark look like a pair too), every other one is
// kept: the run's ends are real, and so is every second one from them.
std::vector<PairPeak> find_pairs(const Spectrum& spectrum, double lo, double hi, double shift);

inline constexpr double PEAK_RADIUS_HZ = 30.0;

// Two pairs are one shift apart (a's upper tone is b's lower one) within
// this much: keyed tones are broad, and two stations a little more or less
// than two shifts apart make such a cross pair too.
inline constexpr double LINK_HZ = 40.0;
inline bool linked(double lower_mark, double upper_mark, double shift) {
    const double d = upper_mark - lower_mark - shift;
    return d <= LINK_HZ && d >= -LINK_HZ;
}

// Of a run of pairs linked one to the next (sorted by Mark), the ones to
// keep: the ends and every second one from them when the run is odd; of an
// even run, the parity whose `weight` is the larger.
std::vector<bool> keep_in_run(const std::vector<double>& weight);

// The power of the pair at mark (both tones, a few bins each) over the noise
// in 2500 Hz, in dB.
double pair_snr_db(const Spectrum& spectrum, double mark, double shift);

} // namespace zeb
