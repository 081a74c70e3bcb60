#pragma once
// Names in the order a person reads them: ttyS2 before ttyS10.
#include <string_view>

namespace zeb {

// Runs of digits compare by value, however long (serial numbers of USB
// adapters run past 20 digits); everything else byte by byte. Names equal
// by that rule fall back to plain byte order, so the order is total.
bool natural_less(std::string_view a, std::string_view b);

} // namespace zeb
