#pragma once
// The log as ADIF and a contest as Cabrillo 3.0, byte for byte.
#include "log/qso.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeb {

std::string adif(const std::vector<QsoEntry>& log);
// Only the entries whose `contest` equals `contest_key` become QSO lines.
std::string cabrillo(const std::vector<QsoEntry>& log, std::string_view contest_key,
                     std::string_view my_call);

} // namespace zeb
