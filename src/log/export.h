#pragma once
// The log as ADIF and a contest as Cabrillo 3.0, byte for byte.
#include "log/qso.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// What an entry's received exchange means, which the log alone cannot tell
// (it depends on the contest's exchange): written after CONTEST_ID when set.
struct AdifExtra {
    std::string cqz;   // CQZ: a received CQ zone
    std::string state; // STATE: a US state or Canadian province
};
using AdifExtras = std::function<AdifExtra(const QsoEntry&)>;

std::string adif(const std::vector<QsoEntry>& log, const AdifExtras& extras = {});

// A header line after the fixed ones, left out when its value is empty; a
// value of several lines (ADDRESS, SOAPBOX) gives one line with the tag each.
struct CabrilloTag {
    std::string_view tag; // "CATEGORY-OPERATOR"
    std::string_view value;
    bool many_lines = false;
};

// Only the entries whose `contest` equals `contest_key` become QSO lines.
std::string cabrillo(const std::vector<QsoEntry>& log, std::string_view contest_key,
                     std::string_view my_call, std::span<const CabrilloTag> header = {});
// The name the save dialog proposes: "{contest}-{my_call}.log", the
// contest's spaces as "_", path separators as "-" (a portable call like
// IK1ABC/P names a file, not a folder) and control characters as "_".
std::string cabrillo_file_name(std::string_view contest_key, std::string_view my_call);

} // namespace zeb
