// Tuning by pointer and the automatic signal search: only `mark` and `shift`
// of the settings change; the frame loop hands them to the demodulator.
#include "app/model/tuning.h"

#include "app/model/format.h"
#include "app/model/messages.h"
#include "app/model/receiver.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zeb {

void tune_pointer(DemodSettings& d, double freq, bool secondary) {
    const double target = secondary ? freq - d.shift : freq;
    if (!std::isfinite(target)) return;
    const double hi = 2700.0 - d.shift;
    // A hand-edited shift above 2500 leaves no room for the Mark: keep it
    // where it is rather than clamp into an inverted range.
    if (!(hi >= 200.0)) return;
    d.mark = std::clamp(std::round(target), 200.0, hi);
}

// A pair must stand this far above the noise (its score is relative to the
// median power). White noise alone scores about 8 and up to 17 here, so a
// lower bar (4 was the first choice) "finds" a signal on an empty band;
// an RTTY signal at -6 dB SNR in 2500 Hz still scores well above 20.
inline constexpr double FIND_THRESHOLD = 20.0;

void find_signal(const Receiver& receiver, DemodSettings& d, Messages& messages) {
    struct Search {
        double shift;
        double hi; // Space stays at or below 2700 Hz
    };
    static constexpr Search searches[] = {{170, 2530}, {200, 2500}, {425, 2275}, {850, 1850}};

    struct Candidate {
        double mark;
        double shift;
        double score;
    };
    std::optional<Candidate> best;
    for (const Search& s : searches) {
        const auto r = receiver.spectrum.best_pair(250, s.hi, s.shift);
        if (!r) continue;
        // 170 Hz is by far the commonest shift: it wins unless clearly beaten.
        const double score = static_cast<double>(r->score) * (s.shift == 170 ? 1.15 : 1.0);
        if (!best || score > best->score) best = Candidate{r->mark, s.shift, score};
    }
    if (!best || !(best->score > FIND_THRESHOLD) || !std::isfinite(best->mark)) {
        messages.set(Topic::Action, "Nessun segnale RTTY chiaro trovato");
        return;
    }
    d.mark = std::round(best->mark);
    d.shift = best->shift;
    messages.set(Topic::Action, "Segnale trovato: Mark " + whole(d.mark) + " Hz, shift " + whole(best->shift) + " Hz");
}

} // namespace zeb
