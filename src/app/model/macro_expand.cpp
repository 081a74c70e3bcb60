/*
 * Prepares a macro for sending. needs_own_call inspects the raw text, so it has to see it before
 * expansion; expand_macro then gathers the values from the settings, the QSO and the given time,
 * and expand_macro_text does the replacing.
 */
#include "app/model/macro_expand.h"

#include "contest/exchange.h"
#include "settings/macros.h"
#include "log/calls.h"
#include "log/qso.h"
#include "platform/ports/platform.h"
#include "util/strings.h"

namespace zeb {

bool needs_own_call(const std::string& text, const Settings& s) {
    if (text.find("<MYCALL>") == std::string::npos) return false;
    const std::string call = ascii_upper(trim_space(s.my_call));
    // The default call is read from a fresh Settings, so this check follows the default if it
    // changes.
    return call.empty() || call == ascii_upper(Settings{}.my_call);
}

const std::vector<Macro>& active_macros(const Settings& s) { return s.contest_mode ? s.contest_macros : s.macros; }

ExpandedMacro expand_macro(const std::string& text, const Settings& s, const QsoEntry& qso,
                         std::chrono::system_clock::time_point utc) {
    MacroValues v;
    v.my_call = s.my_call;
    v.my_name = s.my_name;
    v.my_qth = s.my_qth;
    v.call = qso.call;
    v.name = qso.name;
    v.rst = qso.rst_sent;
    v.rnr = qso.srx;
    // <NR> is the exchange too, so the contest macros send whatever the contest asks for.
    v.xch = sent_exchange(s).text;
    v.nr = v.xch;
    v.contest = s.contest_name;
    v.utc = format_utc(utc, "%H%M");
    v.date = format_utc(utc, "%Y-%m-%d");
    return expand_macro_text(text, v);
}

} // namespace zeb
