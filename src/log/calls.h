#pragma once
// Bands, call signs and contest serial numbers as the log and the received
// text see them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

std::string band_name(double khz);

bool is_callsign(std::string_view text);
// `text` without what surrounds a call in it (anything but letters, digits and '/').
std::string_view call_part(std::string_view text);
std::optional<std::string> as_serial(std::string_view word);
std::string format_serial(std::uint32_t n, std::uint8_t digits);

} // namespace zeb
