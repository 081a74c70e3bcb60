#pragma once
// What the serial probe sends, shared with the Linux side that checks it.
#include <array>
#include <cstdint>

namespace zeb::test {

inline constexpr double serial_baud = 45.45;
// Two LTRS, then "RY" and codes whose bytes a terminal driver would alter
// if the port were not raw (10 is a line feed, 13 a carriage return).
inline constexpr std::array<std::uint8_t, 9> serial_uart_codes{31, 31, 10, 21, 13, 0, 4, 8, 2};
// Space and mark alternate, then two marks: every kind of edge once.
inline constexpr std::uint8_t serial_soft_code = 0b11010;

} // namespace zeb::test
