/*
 * Turns a frequency into a band name and judges words of received text as call signs or serial
 * numbers. The text checks first trim what surrounds a word, then test the rest. No match gives an
 * empty string, false or nullopt. Only constant tables are shared, so calls may come in any order.
 */
#include "log/calls.h"

#include <array>
#include <limits>

namespace zeb {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alnum(char c) { return is_digit(c) || is_upper(c) || (c >= 'a' && c <= 'z'); }

struct Band {
    std::uint64_t from, to;
    const char* name;
};
constexpr std::array<Band, 12> bands{{
    {1800, 2000, "160m"},     {3500, 4000, "80m"},     {5300, 5410, "60m"},
    {7000, 7300, "40m"},      {10100, 10150, "30m"},   {14000, 14350, "20m"},
    {18068, 18168, "17m"},    {21000, 21450, "15m"},   {24890, 24990, "12m"},
    {28000, 29700, "10m"},    {50000, 54000, "6m"},    {144000, 148000, "2m"},
}};

// Returns a view into the caller's text, which must outlive it; characters inside the word stay.
template <class Keep> std::string_view trim_if_not(std::string_view s, Keep keep) {
    while (!s.empty() && !keep(s.front())) s.remove_prefix(1);
    while (!s.empty() && !keep(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

// The fraction is cut off before the lookup: 7300.9 is still 40m, 6999.9 is no band. Zero,
// negatives and NaN leave `k` at 0, outside the table.
std::string band_name(double khz) {
    std::uint64_t k = 0;
    // Casting a double this large to 64 bits would be undefined, so it is capped first.
    if (khz >= 18446744073709551616.0) {
        k = std::numeric_limits<std::uint64_t>::max();
    } else if (khz > 0) { // false for NaN
        k = static_cast<std::uint64_t>(khz);
    }
    for (const Band& b : bands) {
        if (k >= b.from && k <= b.to) return b.name;
    }
    return {};
}

std::string_view call_part(std::string_view text) {
    return trim_if_not(text, [](char c) { return c == '/' || is_alnum(c); });
}

// Only the longest part between slashes is judged: IK1ABC/P passes as IK1ABC, its last digit at
// index 2 giving prefix 3 and suffix 3.
bool is_callsign(std::string_view text) {
    const std::string_view t = call_part(text);
    std::string_view part;
    for (std::size_t start = 0;;) {
        const std::size_t slash = t.find('/', start);
        const std::string_view p = t.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // With equal lengths the later part wins.
        if (p.size() >= part.size()) part = p;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (part.size() < 3 || part.size() > 7) return false;
    for (char c : part) {
        if (!is_upper(c) && !is_digit(c)) return false;
    }
    if (!is_upper(part.back())) return false;
    const std::size_t last_digit = part.find_last_of("0123456789");
    if (last_digit == std::string_view::npos) return false;
    // The prefix includes the last digit.
    const std::size_t prefix = last_digit + 1;
    const std::size_t suffix = part.size() - prefix;
    return prefix >= 2 && prefix <= 4 && suffix >= 1 && suffix <= 4;
}

// Leading zeros are kept, so PPQ gives 001. Digits mixed with letters fail, as `row` holds no
// digits.
std::optional<std::string> as_serial(std::string_view word) {
    const std::string_view w = trim_if_not(word, is_alnum);
    if (w.empty() || w.size() > 4) return std::nullopt;
    std::string digits;
    bool all_digits = true;
    for (char c : w) all_digits = all_digits && is_digit(c);
    if (all_digits) {
        digits = std::string(w);
    } else {
        // Figures received in letters shift: the letter on the same key as the digit.
        static constexpr std::string_view row = "PQWERTYUIO"; // index = digit
        if (w.size() < 2) return std::nullopt;
        for (char c : w) {
            const std::size_t d = row.find(c);
            if (d == std::string_view::npos) return std::nullopt;
            digits += static_cast<char>('0' + d);
        }
    }
    // Tested after conversion, so TOO, read as 599, is refused too.
    if (digits == "599" || digits == "5999") return std::nullopt; // signal reports
    return digits;
}

// Pads but never cuts: 7 with 3 digits gives 007, 12345 stays whole.
std::string format_serial(std::uint32_t n, std::uint8_t digits) {
    const std::size_t width = digits < 1 ? 1 : digits > 5 ? 5 : digits;
    std::string s = std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

} // namespace zeb
