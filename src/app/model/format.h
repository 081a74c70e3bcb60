#pragma once
// Numbers as the operator sees them: locale independent, via std::to_chars.
#include <cstdint>
#include <string>

namespace zeb {

// Two decimals, then trailing zeros and a trailing point dropped: 45.45, 22.5, 100.
std::string trim_num(double v);
// Rounded to the nearest integer, halves away from zero ("as a whole number").
std::string whole(double v);
// Shortest form that reads back as the same number: 1, 1.5, 2.
std::string shortest(double v);
std::string uint_text(std::uint64_t v);

} // namespace zeb
