// The sideband decides which way the VFO moves.
#include "radio/vfo_tuning.h"

#include <string>

namespace zeb {

// The match is exact and case-sensitive, so an empty or lower-case mode gives None.
Sideband sideband_of(std::string_view mode) {
    for (const std::string_view m : {"USB", "RTTYR", "PKTUSB"})
        if (mode == m) return Sideband::Upper;
    for (const std::string_view m : {"LSB", "RTTY", "PKTLSB"})
        if (mode == m) return Sideband::Lower;
    return Sideband::None;
}

Result<double> tuned_vfo(double vfo_hz, std::string_view mode, double clicked_hz, double target_hz, bool flip) {
    const Sideband side = sideband_of(mode);
    if (side == Sideband::None) {
        const std::string name = mode.empty() ? "un modo sconosciuto" : std::string(mode);
        return Error{"La radio è in " + name + ", senza banda laterale: la sintonia dal waterfall funziona in USB, LSB, RTTY o PKT"};
    }
    // The comparison inverts the side when flip is set: upper becomes lower and lower becomes
    // upper.
    const bool upper = (side == Sideband::Upper) != flip;
    // With the VFO at 14080000, a click at 1500 and a target of 2125 the offset is -625: upper
    // sideband gives 14079375, lower 14080625.
    const double offset = clicked_hz - target_hz;
    return upper ? vfo_hz + offset : vfo_hz - offset;
}

} // namespace zeb
