#pragma once
// The AFC decision: whether a spectrum row's best tone pair is a signal worth
// following, and where the Mark goes if so.
#include "spectrum/spectrum.h"

#include <optional>

namespace zeb {

// Over 10 minutes of white noise best_pair scores a median of 4 and at most
// 12 to 17; a keyed pair at -6 dB in 2500 Hz scores a median of 30 (22 in
// one row of ten), at -8 dB 20. The signal finder's "no signal" line is 20.
inline constexpr float AFC_SIGNAL_SCORE = 20.0f;
// The pair must stay put (within AFC_AGREE_HZ) over this many rows in a row:
// noise peaks wander from row to row, a station does not.
inline constexpr unsigned AFC_ROWS = 3;
inline constexpr double AFC_AGREE_HZ = 3.0;

struct AfcState {
    double candidate = 0; // Mark frequency of the pair the last rows agreed on
    unsigned rows = 0;    // how many rows in a row have agreed on it
};

struct AfcStep {
    AfcState state;
    std::optional<double> mark; // the new Mark, when it moves
};

// One step per spectrum row. `pair` is best_pair's answer over the search
// range around `mark`; the Mark moves by 1/afc_time of the error (at least
// 1 is used), rounded to whole hertz, only for a pair that scores as a
// signal and has held still for AFC_ROWS rows, and only when the error is
// 2 Hz or more. The result stays within 100 ... 2700 - shift.
AfcStep afc_step(const AfcState& state, const std::optional<TonePair>& pair, double mark, double shift,
                 double afc_time);

} // namespace zeb
