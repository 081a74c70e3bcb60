/*
 * Counts consecutive rows whose tone pair agrees, and moves the Mark part of the way once enough
 * have.
 */
#include "spectrum/afc.h"

#include <algorithm>
#include <cmath>

namespace zeb {

AfcStep afc_step(const AfcState& state, const std::optional<TonePair>& pair, double mark, double shift,
                 double afc_time) {
    AfcStep r;
    if (!pair || !(pair->score > AFC_SIGNAL_SCORE) || !std::isfinite(pair->mark)) return r; // rows reset to 0
    // Compared with the previous row's frequency, not the first one's, so a slow drift keeps the
    // count going.
    const bool same = state.rows > 0 && std::abs(pair->mark - state.candidate) <= AFC_AGREE_HZ;
    r.state.candidate = pair->mark;
    r.state.rows = same ? state.rows + 1 : 1;
    if (r.state.rows < AFC_ROWS || std::abs(pair->mark - mark) < 2.0) return r;
    // Mark 1000, pair 1010 and afc_time 4 give floor(1002.5 + 0.5) = 1003.
    const double next = std::floor(mark + (pair->mark - mark) / std::max(afc_time, 1.0) + 0.5);
    const double hi = 2700.0 - shift;
    // A hand-edited shift above 2600 leaves no valid range: the Mark stays.
    if (hi >= 100.0 && std::isfinite(next)) r.mark = std::clamp(next, 100.0, hi);
    return r;
}

} // namespace zeb
