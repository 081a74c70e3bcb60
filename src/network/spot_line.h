#pragma once
// The DX-cluster spot line that loggers read from skimmers, in its fixed
// columns:
//   0 "DX de " and the spotter with "-#:"; the frequency in kHz ending at
//   column 23; the call from column 26; the comment from column 39 (30 wide);
//   the time "HHMMZ" from column 70.
#include <chrono>
#include <string>
#include <string_view>

namespace zeb {

struct Spot {
    std::string call;
    double khz = 0;   // radio frequency of the Mark
    int snr_db = 0;
    double baud = 45.45;
    bool cq = false;
};

// "RTTY 12 dB 45 BPS CQ", without " CQ" for a station that did not call it.
std::string spot_comment(const Spot& s);

// "HHMM" of the UTC time.
std::string utc_hhmm(std::chrono::system_clock::time_point t);

// The whole line, without its line end. A spotter call too long for the
// frequency's column is cut (the columns matter more to loggers).
std::string spot_line(std::string_view my_call, const Spot& s, std::chrono::system_clock::time_point t);

} // namespace zeb
