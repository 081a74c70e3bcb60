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

// Said when a macro would send the own call before it has been set.
inline constexpr const char* SET_OWN_CALL =
    "Prima di trasmettere scrivi il tuo nominativo in Impostazioni → Stazione";

// `text` sends <MYCALL> while the own call is still unset (empty, or the
// default N0CALL): on the air it would name a station that is not ours.
bool needs_own_call(const std::string& text, const Settings& s);

// The macros of the F keys: the contest set in contest mode.
const std::vector<Macro>& active_macros(const Settings& s);
// `text` with its variables replaced and its control tags taken out; <UTC>
// and <DATE> from one reading of the clock.
ExpandedMacro expand_macro(const std::string& text, const Settings& s, const QsoEntry& qso,
                         std::chrono::system_clock::time_point utc);

} // namespace zeb
