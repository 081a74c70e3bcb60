#pragma once
// The demodulator's settings record, as stored in settings.json: plain data,
// without the detector that uses it.
#include <cstdint>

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

    // Field by field; a NaN never equals anything, so it is never "already applied".
    bool operator==(const DemodSettings&) const = default;
};

} // namespace zeb
