#include "contest/contest_part.h"

#include "contest/call_parts.h"

namespace zeb {

std::optional<Country> ContestPart::country(std::string_view call) const {
    const CountryTable* t = countries();
    if (!t) return std::nullopt;
    return t->lookup(call, wae);
}

bool ContestPart::known(std::string_view call) const {
    const ScpList* s = known_calls();
    return s && s->contains(plain_call(call));
}

namespace {

const char* continent_name(std::string_view c) {
    if (c == "AF") return "Africa";
    if (c == "AN") return "Antartide";
    if (c == "AS") return "Asia";
    if (c == "EU") return "Europa";
    if (c == "NA") return "Nord America";
    if (c == "OC") return "Oceania";
    if (c == "SA") return "Sud America";
    return "?";
}

} // namespace

std::string country_tip(const Country& c) {
    return std::string(continent_name(c.continent)) + ", zona CQ " + std::to_string(c.cq_zone) + ", zona ITU " +
           std::to_string(c.itu_zone);
}

std::string call_tip(const ContestPart& contest, std::string_view call) {
    std::string tip;
    if (const auto c = contest.country(call)) tip = c->entity->name + " (" + country_tip(*c) + ")";
    switch (contest.status(call)) {
    case CallStatus::Dupe: tip += tip.empty() ? "Già collegato su questa banda" : "\nGià collegato su questa banda"; break;
    case CallStatus::NewCountry: tip += "\nPaese nuovo"; break;
    case CallStatus::Plain: break;
    }
    return tip;
}

bool counts_wae(std::string_view key) { return key.starts_with("CQ-") || key.starts_with("DARC-WAEDC"); }

} // namespace zeb
