#include "contest/country.h"

#include "contest/call_parts.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zeb {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_call_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

std::optional<double> number(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::uint8_t> zone(std::string_view s, int highest) {
    s = trim(s);
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > highest) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

bool continent(std::string_view s, char out[2]) {
    static constexpr std::array<std::string_view, 7> known{"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
    s = trim(s);
    for (std::string_view k : known) {
        if (s.size() == 2 && upper(s[0]) == k[0] && upper(s[1]) == k[1]) {
            out[0] = k[0], out[1] = k[1];
            return true;
        }
    }
    return false;
}

bool in_range(double v, double lo, double hi) { return v >= lo && v <= hi; }

} // namespace

// Reads the file line by line: a country line, then its prefixes and exact
// calls up to the ";", over as many lines as they take.
class CtyParser {
public:
    explicit CtyParser(CountryTable& t) : t_(t) {}

    // An empty text, or what is wrong and where.
    std::string run(std::string_view text) {
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        std::size_t line_no = 0;
        while (!text.empty()) {
            const std::size_t nl = text.find('\n');
            const std::string_view line = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            ++line_no;
            if (std::string what = in_list_ ? list(line) : country(line); !what.empty())
                return "cty.dat, riga " + std::to_string(line_no) + ": " + what;
        }
        if (in_list_)
            return "cty.dat, riga " + std::to_string(line_no) + ": manca il «;» che chiude i prefissi di " +
                   t_.entities_.back().name;
        if (t_.entities_.empty()) return "cty.dat: il file non contiene paesi";
        return {};
    }

private:
    CountryTable& t_;
    Place base_;
    bool in_list_ = false;

    std::string country(std::string_view line) {
        if (trim(line).empty()) return {};
        std::array<std::string_view, 8> f;
        for (std::string_view& field : f) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) return "riga di paese con meno di otto campi separati da «:»";
            field = trim(line.substr(0, colon));
            line.remove_prefix(colon + 1);
        }
        Entity e;
        e.name = std::string(f[0]);
        if (e.name.empty()) return "nome del paese vuoto";
        const auto cq = zone(f[1], 40);
        if (!cq) return "zona CQ «" + std::string(f[1]) + "» non valida";
        const auto itu = zone(f[2], 90);
        if (!itu) return "zona ITU «" + std::string(f[2]) + "» non valida";
        Place p;
        if (!continent(f[3], p.continent)) return "continente «" + std::string(f[3]) + "» non valido";
        const auto lat = number(f[4]), lon = number(f[5]), tz = number(f[6]);
        if (!lat || !in_range(*lat, -90, 90)) return "latitudine «" + std::string(f[4]) + "» non valida";
        if (!lon || !in_range(*lon, -180, 180)) return "longitudine «" + std::string(f[5]) + "» non valida";
        if (!tz || !in_range(*tz, -14, 14)) return "fuso orario «" + std::string(f[6]) + "» non valido";
        std::string_view prefix = f[7];
        e.wae = prefix.starts_with('*');
        if (e.wae) prefix.remove_prefix(1);
        if (prefix.empty()) return "prefisso principale vuoto";
        for (char c : prefix) {
            if (!is_call_char(c)) return "prefisso principale «" + std::string(f[7]) + "» non valido";
        }
        e.prefix = std::string(prefix);
        p.entity = static_cast<std::uint32_t>(t_.entities_.size());
        p.cq_zone = *cq;
        p.itu_zone = *itu;
        p.lat = static_cast<float>(*lat);
        p.lon_west = static_cast<float>(*lon);
        p.utc_offset = static_cast<float>(*tz);
        t_.entities_.push_back(std::move(e));
        base_ = p;
        in_list_ = true;
        return list(line); // usually nothing is left after the eighth ":"
    }

    std::string list(std::string_view line) {
        while (!line.empty()) {
            const std::size_t end = line.find_first_of(",;");
            const std::string_view token = trim(line.substr(0, end));
            if (!token.empty()) {
                if (std::string what = alias(token); !what.empty()) return what;
            }
            if (end == std::string_view::npos) break;
            const bool closed = line[end] == ';';
            line.remove_prefix(end + 1);
            if (closed) {
                in_list_ = false;
                if (!trim(line).empty()) return "testo dopo il «;»";
                break;
            }
        }
        return {};
    }

    // "=" marks an exact call; (cq) [itu] <lat/lon> {cont} ~tz~ override the country line.
    std::string alias(std::string_view token) {
        const std::string bad = "prefisso «" + std::string(token) + "» non valido";
        std::string_view t = token;
        const bool exact = t.starts_with('=');
        if (exact) t.remove_prefix(1);
        std::string key;
        while (!t.empty() && is_call_char(t.front())) {
            key += upper(t.front());
            t.remove_prefix(1);
        }
        if (key.empty()) return bad;
        Place p = base_;
        while (!t.empty()) {
            const char open = t.front();
            static constexpr std::string_view opens = "([<{~", closes = ")]>}~";
            const std::size_t kind = opens.find(open);
            if (kind == std::string_view::npos) return bad;
            const std::size_t close = t.find(closes[kind], 1);
            if (close == std::string_view::npos) return bad;
            const std::string_view v = t.substr(1, close - 1);
            t.remove_prefix(close + 1);
            if (!override_value(kind, v, p)) return bad;
        }
        auto& map = exact ? t_.exact_ : t_.prefixes_;
        map.try_emplace(std::move(key), p); // the first entry for a prefix wins
        return {};
    }

    static bool override_value(std::size_t kind, std::string_view v, Place& p) {
        switch (kind) {
        case 0: {
            const auto z = zone(v, 40);
            return z && (p.cq_zone = *z, true);
        }
        case 1: {
            const auto z = zone(v, 90);
            return z && (p.itu_zone = *z, true);
        }
        case 2: {
            const std::size_t slash = v.find('/');
            if (slash == std::string_view::npos) return false;
            const auto lat = number(v.substr(0, slash)), lon = number(v.substr(slash + 1));
            if (!lat || !lon || !in_range(*lat, -90, 90) || !in_range(*lon, -180, 180)) return false;
            p.lat = static_cast<float>(*lat), p.lon_west = static_cast<float>(*lon);
            return true;
        }
        case 3: return continent(v, p.continent);
        default: {
            const auto tz = number(v);
            return tz && in_range(*tz, -14, 14) && (p.utc_offset = static_cast<float>(*tz), true);
        }
        }
    }
};

Result<CountryTable> CountryTable::parse(std::string_view text) {
    CountryTable t;
    CtyParser parser(t);
    if (std::string error = parser.run(text); !error.empty()) return Error{std::move(error)};
    for (const auto& [prefix, place] : t.prefixes_) t.longest_prefix_ = std::max(t.longest_prefix_, prefix.size());
    return t;
}

Country CountryTable::country(const Place& p) const {
    Country c;
    c.entity = &entities_[p.entity];
    c.cq_zone = p.cq_zone;
    c.itu_zone = p.itu_zone;
    c.continent = std::string_view(p.continent, 2);
    c.lat = p.lat;
    c.lon_west = p.lon_west;
    c.utc_offset = p.utc_offset;
    return c;
}

std::optional<Country> CountryTable::find_exact(const std::string& call, bool wae) const {
    const auto it = exact_.find(call);
    if (it == exact_.end() || (!wae && entities_[it->second.entity].wae)) return std::nullopt;
    return country(it->second);
}

std::optional<Country> CountryTable::find_prefix(std::string_view text, bool wae) const {
    std::string key(text.substr(0, longest_prefix_));
    while (!key.empty()) {
        const auto it = prefixes_.find(key);
        if (it != prefixes_.end() && (wae || !entities_[it->second.entity].wae)) return country(it->second);
        key.pop_back();
    }
    return std::nullopt;
}

std::optional<Country> CountryTable::lookup(std::string_view call, bool wae) const {
    const std::string whole = plain_call(call);
    if (whole.empty()) return std::nullopt;
    if (auto c = find_exact(whole, wae)) return c;
    const CallParts parts = split_call(whole);
    if (parts.maritime || parts.location.empty()) return std::nullopt;
    if (parts.own_country) {
        if (auto c = find_exact(std::string(parts.location), wae)) return c;
    }
    return find_prefix(parts.location, wae);
}

} // namespace zeb
