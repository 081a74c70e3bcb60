#pragma once
// A macro's text as it goes out: the variables filled in from the station,
// the QSO being entered and the clock.
#include "settings/macros.h"
#include "settings/settings.h"

#include <chrono>
#include <string>
#include <vector>

namespace zeb {

struct QsoEntry;

// The macros of the F keys: the contest set in contest mode.
const std::vector<Macro>& active_macros(const Settings& s);
// `text` with its variables replaced and its control tags taken out; <UTC>
// and <DATE> from one reading of the clock.
ExpandedMacro expand_macro(const std::string& text, const Settings& s, const QsoEntry& qso,
                         std::chrono::system_clock::time_point utc);

} // namespace zeb
