#pragma once
// Tuning the radio from the waterfall: the VFO moves so that the clicked
// tone lands on the Mark (or the Space), the audio markers stay put.
#include "util/result.h"

#include <string_view>

namespace zeb {

enum class Sideband { Upper, Lower, None };

// USB, RTTYR and PKTUSB are upper sideband; LSB, RTTY (by the usual
// convention) and PKTLSB lower; anything else (FM, AM, CW...) has none.
Sideband sideband_of(std::string_view mode);

// The new VFO frequency in Hz: +(clicked − target) in upper sideband,
// −(clicked − target) in lower; flip swaps the two for a radio that differs.
// A mode without a sideband gives the operator's message instead.
Result<double> tuned_vfo(double vfo_hz, std::string_view mode, double clicked_hz, double target_hz, bool flip);

} // namespace zeb
