#include "contest/exchange.h"

#include "log/calls.h"

#include <algorithm>
#include <array>

namespace zeb {

namespace {

constexpr std::array<ExchangeKindInfo, 5> kinds{{
    {ExchangeKind::Serial, "Serial", "Progressivo"},
    {ExchangeKind::Zone, "Zone", "Zona CQ"},
    {ExchangeKind::ZoneState, "ZoneState", "Zona + Stato/Provincia"},
    {ExchangeKind::StateOrSerial, "StateOrSerial", "Stato/Provincia o progressivo"},
    {ExchangeKind::Free, "Free", "Libero"},
}};

// Sorted, so that a lookup is a binary search.
constexpr std::array<std::string_view, 51> us_states{
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL", "IN", "KS",
    "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV",
    "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};
constexpr std::array<std::string_view, 13> ve_provinces{"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                                        "NU", "ON", "PE", "QC", "SK", "YT"};
constexpr std::array<std::string_view, 107> it_provinces{
    "AG", "AL", "AN", "AO", "AP", "AQ", "AR", "AT", "AV", "BA", "BG", "BI", "BL", "BN", "BO", "BR",
    "BS", "BT", "BZ", "CA", "CB", "CE", "CH", "CL", "CN", "CO", "CR", "CS", "CT", "CZ", "EN", "FC",
    "FE", "FG", "FI", "FM", "FR", "GE", "GO", "GR", "IM", "IS", "KR", "LC", "LE", "LI", "LO", "LT",
    "LU", "MB", "MC", "ME", "MI", "MN", "MO", "MS", "MT", "NA", "NO", "NU", "OR", "PA", "PC", "PD",
    "PE", "PG", "PI", "PN", "PO", "PR", "PT", "PU", "PV", "PZ", "RA", "RC", "RE", "RG", "RI", "RM",
    "RN", "RO", "SA", "SI", "SO", "SP", "SR", "SS", "SU", "SV", "TA", "TE", "TN", "TO", "TP", "TR",
    "TS", "TV", "UD", "VA", "VB", "VC", "VE", "VI", "VR", "VT", "VV"};

template <std::size_t N> constexpr bool sorted(const std::array<std::string_view, N>& a) {
    for (std::size_t i = 1; i < N; ++i) {
        if (!(a[i - 1] < a[i])) return false;
    }
    return true;
}
static_assert(sorted(us_states) && sorted(ve_provinces) && sorted(it_provinces));

template <std::size_t N> bool listed(const std::array<std::string_view, N>& a, std::string_view w) {
    return std::binary_search(a.begin(), a.end(), w);
}

constexpr std::array<ContestId, 9> ids{{
    {"CQ-WW-RTTY", ExchangeKind::ZoneState},
    {"CQ-WPX-RTTY", ExchangeKind::Serial},
    {"ARRL-RTTY", ExchangeKind::StateOrSerial},
    {"BARTG-RTTY", ExchangeKind::Serial},
    {"BARTG-SPRINT", ExchangeKind::Serial},
    {"ARI-DX", ExchangeKind::StateOrSerial},
    {"DARC-WAEDC-RTTY", ExchangeKind::Serial},
    {"NAQP-RTTY", ExchangeKind::Free},
    {"JARTS-WW-RTTY", ExchangeKind::Free},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z'); }

std::string_view trim_blank(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The words of a logged exchange ("05 MA": two).
std::array<std::string_view, 2> words_of(std::string_view s) {
    s = trim_blank(s);
    const std::size_t sp = s.find(' ');
    if (sp == std::string_view::npos) return {s, {}};
    return {s.substr(0, sp), trim_blank(s.substr(sp + 1))};
}

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

} // namespace

std::span<const ExchangeKindInfo> exchange_kinds() { return kinds; }

const ExchangeKindInfo& exchange_kind_info(ExchangeKind kind) {
    for (const ExchangeKindInfo& k : kinds) {
        if (k.kind == kind) return k;
    }
    return kinds[0];
}

std::optional<ExchangeKind> exchange_kind_named(std::string_view name) {
    for (const ExchangeKindInfo& k : kinds) {
        if (name == k.name) return k.kind;
    }
    return std::nullopt;
}

bool exchanges_region(ExchangeKind kind) {
    return kind == ExchangeKind::ZoneState || kind == ExchangeKind::StateOrSerial || kind == ExchangeKind::Free;
}

bool is_us_state(std::string_view w) { return listed(us_states, w); }
bool is_ve_province(std::string_view w) { return listed(ve_provinces, w); }
bool is_it_province(std::string_view w) { return listed(it_provinces, w); }

std::optional<std::string> as_zone(std::string_view word) {
    if (word.empty() || word.size() > 2 || !std::all_of(word.begin(), word.end(), is_alnum)) return std::nullopt;
    std::optional<std::string> digits = all_digits(word) ? std::string(word) : as_serial(word);
    if (!digits) return std::nullopt;
    const int n = std::stoi(*digits);
    if (n < 1 || n > 40) return std::nullopt;
    return digits;
}

std::span<const ContestId> contest_ids() { return ids; }

std::optional<ExchangeKind> contest_id_kind(std::string_view id) {
    for (const ContestId& c : ids) {
        if (id == c.id) return c.kind;
    }
    return std::nullopt;
}

std::string tidy_exchange(std::string_view text) {
    std::string out;
    bool spaced = false;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (is_alnum(c)) {
            out += c;
        } else if (c == ' ' && !out.empty() && out.back() != ' ' && !spaced) {
            out += ' '; // kept while typing the second word
            spaced = true;
        }
    }
    return out;
}

std::string logged_exchange(ExchangeKind kind, std::string_view text, std::string_view call) {
    const std::string out(trim_blank(text));
    if (kind == ExchangeKind::ZoneState && out.find(' ') == std::string::npos && as_zone(out) &&
        call_region(call) != CallRegion::UsCanada)
        return out + " DX";
    return out;
}

AdifExtra exchange_fields(ExchangeKind kind, std::string_view srx, std::string_view call) {
    AdifExtra f;
    const auto w = words_of(srx);
    if ((kind == ExchangeKind::Zone || kind == ExchangeKind::ZoneState) && all_digits(w[0]) && as_zone(w[0]))
        f.cqz = std::to_string(std::stoi(std::string(w[0])));
    if (kind == ExchangeKind::ZoneState || kind == ExchangeKind::StateOrSerial) {
        const std::string_view area = kind == ExchangeKind::ZoneState ? w[1] : w[0];
        if (call_region(call) == CallRegion::UsCanada && (is_us_state(area) || is_ve_province(area)))
            f.state = std::string(area);
    }
    return f;
}

SentExchange sent_exchange(const Settings& s) {
    const std::string own(trim_blank(s.my_exchange));
    const bool serial = s.contest_exchange == ExchangeKind::Serial ||
                        (s.contest_exchange == ExchangeKind::StateOrSerial && own.empty());
    if (serial) return {format_serial(s.serial_next, s.serial_digits), true};
    return {own, false};
}

std::array<CabrilloTag, 12> cabrillo_tags(const CabrilloHeader& h) {
    return {{
        {"CATEGORY-OPERATOR", h.category_operator},
        {"CATEGORY-ASSISTED", h.category_assisted},
        {"CATEGORY-BAND", h.category_band},
        {"CATEGORY-POWER", h.category_power},
        {"CATEGORY-STATION", h.category_station},
        {"CATEGORY-TRANSMITTER", h.category_transmitter},
        {"CLUB", h.club},
        {"NAME", h.name},
        {"ADDRESS", h.address, true},
        {"EMAIL", h.email},
        {"OPERATORS", h.operators},
        {"SOAPBOX", h.soapbox, true},
    }};
}

ExchangeKind logged_kind(std::string_view contest, std::string_view current_key, ExchangeKind current) {
    if (contest == current_key) return current;
    return contest_id_kind(contest).value_or(ExchangeKind::Serial);
}

AdifExtras adif_extras(std::string current_key, ExchangeKind current) {
    return [key = std::move(current_key), current](const QsoEntry& q) {
        if (q.contest.empty()) return AdifExtra{}; // an ordinary QSO exchanges nothing
        return exchange_fields(logged_kind(q.contest, key, current), q.srx, q.call);
    };
}

} // namespace zeb
