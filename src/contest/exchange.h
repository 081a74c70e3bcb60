#pragma once
// What a contest exchanges besides the report: the kinds, the tables of
// state and province abbreviations, CQ zones, and the official contest ids.
#include "contest/call_parts.h"
#include "log/export.h"
#include "settings/settings.h" // ExchangeKind

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeb {

struct ExchangeKindInfo {
    ExchangeKind kind;
    const char* name;  // as stored in settings.json
    const char* label; // as the Contest page shows it
};
std::span<const ExchangeKindInfo> exchange_kinds();
const ExchangeKindInfo& exchange_kind_info(ExchangeKind kind);
std::optional<ExchangeKind> exchange_kind_named(std::string_view name);

// The kinds whose exchange may be a state or province.
bool exchanges_region(ExchangeKind kind);

// Upper-case abbreviations.
bool is_us_state(std::string_view word);
bool is_ve_province(std::string_view word);
bool is_it_province(std::string_view word);

// A CQ zone 1-40 in one upper-case word, as received: digits, or figures
// received in letters shift ("QT" is 15); the digits as written ("05").
std::optional<std::string> as_zone(std::string_view word);

// Official Cabrillo contest names and the exchange each one asks for.
struct ContestId {
    const char* id;
    ExchangeKind kind;
};
std::span<const ContestId> contest_ids();
std::optional<ExchangeKind> contest_id_kind(std::string_view id);

// The received exchange as the operator types it in a kind other than
// Serial: upper case, letters and digits, at most one inner space.
std::string tidy_exchange(std::string_view text);
// The received exchange as logged: trimmed; in ZoneState a zone from
// outside the USA and Canada gets the "DX" the contest's log checker expects.
std::string logged_exchange(ExchangeKind kind, std::string_view text, std::string_view call);

// The exchange this station sends: the own exchange, or the serial in
// Serial and in StateOrSerial without one (a station outside the USA,
// Canada or Italy sends its serial there).
struct SentExchange {
    std::string text;    // <XCH>, and the QSO's `stx`
    bool serial = false; // the serial number: it advances with each QSO logged
};
SentExchange sent_exchange(const Settings& s);

// The Cabrillo header lines of the settings, in the order the file has them.
std::array<CabrilloTag, 12> cabrillo_tags(const CabrilloHeader& h);

// What the ADIF export adds for a received exchange: the CQ zone, and the
// state or province of a station in the USA or Canada.
AdifExtra exchange_fields(ExchangeKind kind, std::string_view srx, std::string_view call);
// The kind a logged QSO was exchanged in: the current one for the current
// contest, an official id's own for the others, else Serial.
ExchangeKind logged_kind(std::string_view contest, std::string_view current_key, ExchangeKind current);
// The ADIF export's extra fields for every entry, by its contest's kind.
AdifExtras adif_extras(std::string current_key, ExchangeKind current);

} // namespace zeb
