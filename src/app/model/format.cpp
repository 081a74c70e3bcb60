/*
 * Turns numbers into text, with chars() doing the floating-point conversions and each public
 * function choosing the notation or trimming the result.
 */
#include "app/model/format.h"

#include <charconv>
#include <cmath>

namespace zeb {

namespace {

std::string chars(double v, std::chars_format f, int precision) {
    // The longest fixed double with two decimals takes 313 characters: sign, 309 digits, point and
    // decimals.
    char buf[400];
    auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, v, f)
                           : std::to_chars(buf, buf + sizeof buf, v, f, precision);
    return std::string(buf, r.ptr);
}

} // namespace

std::string trim_num(double v) {
    std::string s = chars(v, std::chars_format::fixed, 2);
    if (s.find('.') == std::string::npos) return s; // nan, inf
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the loop above, so 100.00 becomes "100." and then "100", not "1".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string whole(double v) {
    // std::round rounds halves away from zero; below 2^53 the result is exact.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e15) return chars(std::round(v), std::chars_format::fixed, 0);
    // The test above keeps NaN, infinities and huge values away from this cast, where they would
    // be undefined behaviour.
    const long long n = static_cast<long long>(std::round(v));
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

std::string shortest(double v) { return chars(v, std::chars_format::general, -1); }

std::string uint_text(std::uint64_t v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace zeb
