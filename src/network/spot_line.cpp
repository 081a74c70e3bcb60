/*
 * Builds the text of one spot from left to right: each field is written, then spaces fill the gap
 * up to the next fixed column. Call signs are first reduced to the characters they are written
 * with. The calls and the comment are cut to their widths, so that a long one does not push the
 * later fields along.
 */
#include "network/spot_line.h"

#include <charconv>
#include <cmath>

namespace zeb {

namespace {

std::string fixed1(double v) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

void pad_to(std::string& s, std::size_t column, std::size_t at_least = 1) {
    s.append(s.size() + at_least > column ? at_least : column - s.size(), ' ');
}

// Upper case letters, digits and '/', as call signs are written.
std::string clean_call(std::string_view c) {
    std::string out;
    for (char ch : c) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '/') out += ch;
    }
    return out;
}

} // namespace

std::string spot_comment(const Spot& s) {
    std::string c = "RTTY " + std::to_string(s.snr_db) + " dB ";
    c += std::to_string(static_cast<long>(std::floor(s.baud))) + " BPS";
    if (s.cq) c += " CQ";
    return c;
}

std::string utc_hhmm(std::chrono::system_clock::time_point t) {
    const auto secs = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    // The second modulo keeps times before 1970 in range: -60 s gives 86340, which is 23:59.
    const long long day = ((secs % 86400) + 86400) % 86400;
    const long long h = day / 3600, m = day / 60 % 60;
    std::string out;
    out += static_cast<char>('0' + h / 10);
    out += static_cast<char>('0' + h % 10);
    out += static_cast<char>('0' + m / 10);
    out += static_cast<char>('0' + m % 10);
    return out;
}

std::string spot_line(std::string_view my_call, const Spot& s, std::chrono::system_clock::time_point t) {
    // Rounded here so that halves go away from zero: 14085.25 becomes 14085.3, where formatting
    // the exact tie directly would give the even digit, 14085.2.
    const std::string freq = fixed1(std::round(s.khz * 10) / 10);
    std::string spotter = clean_call(my_call);
    // "DX de " + spotter + "-#:" + a space + the frequency ends at column 23.
    const std::size_t room = freq.size() + 10 < 24 ? 24 - freq.size() - 10 : 0;
    // With "14085.0" (7 characters) room is 24 - 7 - 10 = 7, so a longer spotter call loses its
    // end.
    if (spotter.size() > room) spotter.resize(room);
    std::string line = "DX de " + spotter + "-#:";
    pad_to(line, 24 - freq.size());
    line += freq;
    pad_to(line, 26, 2);
    std::string call = clean_call(s.call).substr(0, 12);
    line += call;
    pad_to(line, 39);
    line += spot_comment(s).substr(0, 30);
    pad_to(line, 70);
    line += utc_hhmm(t) + "Z";
    return line;
}

} // namespace zeb
