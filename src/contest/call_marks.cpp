/*
 * Classifies heard calls against the log. update builds two sets, the calls worked on the current
 * band and the countries worked, and returns early while its inputs look unchanged; status then
 * only looks a call up in them, so update must run first. Countries are held as pointers into the
 * country table, which must therefore stay alive between the calls.
 */
#include "contest/call_marks.h"

#include "contest/call_parts.h"
#include "log/calls.h"

namespace zeb {

void CallMarks::update(const std::vector<QsoEntry>& log, const MarkRules& rules, const CountryTable* countries,
                       std::uint64_t table_revision) {
    // Compares the log's address and length, not its entries, so an unchanged log costs almost
    // nothing.
    if (built_ && log.size() == log_size_ && log.data() == log_data_ && rules == rules_ && countries == countries_ &&
        table_revision == table_revision_)
        return;
    table_revision_ = table_revision;
    built_ = true;
    log_size_ = log.size();
    log_data_ = log.data();
    rules_ = rules;
    countries_ = countries;
    worked_.clear();
    countries_seen_.clear();
    for (const QsoEntry& q : log) {
        if (rules.contest && q.contest != rules.contest_key) continue;
        const bool same_band = band_name(q.freq_khz) == rules.band;
        if (same_band) worked_.insert(plain_call(q.call));
        // Outside a contest every country of the whole log counts; in one, per band.
        if (countries && (same_band || !rules.contest)) {
            if (const auto c = countries->lookup(q.call, rules.wae)) countries_seen_.insert(c->entity);
        }
    }
}

CallStatus CallMarks::status(std::string_view call) const {
    const std::string c = plain_call(call);
    if (c.empty()) return CallStatus::Plain;
    // A dupe is reported before the country is considered.
    if (worked_.contains(c)) return CallStatus::Dupe;
    if (countries_) {
        if (const auto country = countries_->lookup(c, rules_.wae); country && !countries_seen_.contains(country->entity))
            return CallStatus::NewCountry;
    }
    return CallStatus::Plain;
}

} // namespace zeb
