#pragma once
// The contest part: what the data folder's contest files know, and what the
// log makes of the calls heard (dupes, new countries).
#include "contest/call_marks.h"
#include "contest/contest_files.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

struct ContestPart {
    // The country of a call as shown, with the rules' WAE choice; none without the file.
    std::optional<Country> country(std::string_view call) const;
    bool known(std::string_view call) const; // MASTER.SCP holds it
    CallStatus status(std::string_view call) const { return marks.status(call); }
    const CountryTable* countries() const { return files ? files->countries() : nullptr; }
    const ScpList* known_calls() const { return files ? files->known_calls() : nullptr; }

    std::unique_ptr<ContestFiles> files; // none where the operator's files stay unread (screenshot mode)
    CallMarks marks;
    bool wae = false; // WAE entities count, as in the CQ and WAE contests
};

// "Europa, zona CQ 14, zona ITU 28": the continent and zones shown beside a country's name.
std::string country_tip(const Country& c);
// A heard call's tooltip: its country (with the tip above) and what the log says of it.
std::string call_tip(const ContestPart& contest, std::string_view call);

// Whether a contest counts the WAE entities as countries: the CQ and DARC ones.
bool counts_wae(std::string_view contest_key);

} // namespace zeb
