#pragma once
// Which heard calls are dupes and which come from a country not worked yet:
// the log indexed once, again only when the log, the band, the contest or
// the country table changed.
#include "contest/country.h"
#include "log/qso.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zeb {

enum class CallStatus { Plain, Dupe, NewCountry };

struct MarkRules {
    bool contest = false;    // contest mode: this contest's QSOs only, countries per band as multipliers count
    std::string contest_key; // the contest as logged (trimmed name)
    std::string band;        // band_name of the dial
    bool wae = true;         // WAE entities count as countries (CQ contests)
    bool operator==(const MarkRules&) const = default;
};

class CallMarks {
public:
    // `table_revision` tells one reading of the country file from the next.
    void update(const std::vector<QsoEntry>& log, const MarkRules& rules, const CountryTable* countries,
                std::uint64_t table_revision);
    // `call` as heard (trimmed and upper-cased here). A dupe: worked on this
    // band (in contest mode: in this contest, the dupe rule); a new country:
    // not yet in the log (in contest mode: not yet on this band in this
    // contest); needs the country file.
    CallStatus status(std::string_view call) const;

private:
    std::unordered_set<std::string> worked_;           // calls worked on this band (this contest)
    std::unordered_set<const Entity*> countries_seen_; // countries worked, as the rules count them
    const CountryTable* countries_ = nullptr;
    std::uint64_t table_revision_ = 0;
    MarkRules rules_;
    // What the index was built from.
    std::size_t log_size_ = 0;
    const QsoEntry* log_data_ = nullptr;
    bool built_ = false;
};

} // namespace zeb
