/*
 * Finds the contest exchange in a received line. received_exchange cuts the line into words,
 * checks that the line concerns us, then takes the words after each signal report in turn and
 * hands them to pick, which chooses a reader by exchange kind. The readers gather candidates and
 * let preferred settle on one. All comparisons expect the upper-case words that exchange_words
 * produces, and no state is kept between calls.
 */
#include "contest/autofill.h"

#include "log/calls.h"

#include <algorithm>
#include <array>

namespace zeb {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// The slash counts as part of a word, so a portable call such as IK2ZEB/P stays whole when the
// ends are trimmed.
bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

bool names_call(const std::vector<std::string>& words, std::string_view my_call) {
    const std::string me = plain_call(my_call);
    // With no call of our own set, no line can name us; without this test an empty string would
    // match the start of every word.
    if (me.empty()) return false;
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        if (w == me) return true;
        // A portable form of our call: IK2ZEB/P, I/IK2ZEB.
        return (w.starts_with(me) && w[me.size()] == '/') ||
               (w.ends_with(me) && w.size() > me.size() && w[w.size() - me.size() - 1] == '/');
    });
}

// The value that comes twice, else the first one.
std::optional<std::string> preferred(const std::vector<std::string>& values) {
    // A repeat is the better evidence on a noisy channel: 023 028 028 gives 028, while 023 028 has
    // no repeat and gives 023. With several repeated values, the one that appears first wins.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::find(values.begin() + static_cast<std::ptrdiff_t>(i) + 1, values.end(), values[i]) != values.end())
            return values[i];
    }
    if (values.empty()) return std::nullopt;
    return values.front();
}

// What the station is expected to send as its state or province, if anything.
bool is_area(std::string_view w, ExchangeKind kind, CallRegion region) {
    // In this kind "DX" is accepted from any region, and states and provinces only from a station
    // in the US or Canada or of unknown region.
    if (kind == ExchangeKind::ZoneState) {
        if (w == "DX") return true;
        return region != CallRegion::Other && region != CallRegion::Italy && (is_us_state(w) || is_ve_province(w));
    }
    switch (region) {
    case CallRegion::UsCanada: return is_us_state(w) || is_ve_province(w);
    case CallRegion::Italy: return is_it_province(w);
    // With the region unknown, all the lists are tried.
    case CallRegion::Unknown: return is_us_state(w) || is_ve_province(w) || is_it_province(w);
    case CallRegion::Other: return false;
    }
    return false;
}

std::optional<std::string> serial_in(std::span<const std::string> seg) {
    std::vector<std::string> found;
    for (const std::string& w : seg) {
        if (auto s = as_serial(w)) found.push_back(std::move(*s));
    }
    return preferred(found);
}

// Reads a zone, and with with_area also the state or province beside it. The vectors zones and at
// run in parallel: at[k] is the position in seg of zones[k], needed later to look at its
// neighbours.
std::optional<std::string> zone_state_in(std::span<const std::string> seg, bool with_area, CallRegion region) {
    const ExchangeKind kind = ExchangeKind::ZoneState;
    std::vector<std::string> zones;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < seg.size(); ++i) {
        if (with_area && is_area(seg[i], kind, region)) continue; // "PE" is a province, not 03
        if (auto z = as_zone(seg[i])) zones.push_back(std::move(*z)), at.push_back(i);
    }
    const auto zone = preferred(zones);
    if (!zone || !with_area) return zone;
    // Every copy of the chosen zone is tried, as the area may stand beside only one of them: in 05
    // 05 MA the first copy has no area next to it, the second gives "05 MA". The word after the
    // zone is tried before the word ahead of it.
    for (std::size_t k = 0; k < zones.size(); ++k) {
        if (zones[k] != *zone) continue;
        const std::size_t i = at[k];
        if (i + 1 < seg.size() && is_area(seg[i + 1], kind, region)) return *zone + " " + seg[i + 1];
        if (i > 0 && is_area(seg[i - 1], kind, region)) return *zone + " " + seg[i - 1];
    }
    return zone;
}

std::optional<std::string> state_or_serial_in(std::span<const std::string> seg, CallRegion region) {
    std::vector<std::string> areas, numbers;
    for (const std::string& w : seg) {
        // The area test comes first because letters can also read as figures in the other shift; a
        // word taken as an area is not counted as a number. Any area found then wins over all
        // numbers.
        if (is_area(w, ExchangeKind::StateOrSerial, region)) {
            areas.push_back(w);
        } else if (auto s = as_serial(w)) {
            numbers.push_back(std::move(*s));
        }
    }
    if (auto a = preferred(areas)) return a;
    return preferred(numbers);
}

// The region comes from the call of the station being worked and decides which area lists apply.
std::optional<std::string> pick(std::span<const std::string> seg, const HeardExchange& h) {
    const CallRegion region = call_region(h.their_call);
    switch (h.kind) {
    case ExchangeKind::Serial: return serial_in(seg);
    case ExchangeKind::Zone: return zone_state_in(seg, false, region);
    case ExchangeKind::ZoneState: return zone_state_in(seg, true, region);
    case ExchangeKind::StateOrSerial: return state_or_serial_in(seg, region);
    case ExchangeKind::Free: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool is_exchange_stop_word(std::string_view w) {
    // Some of these would read as figures in the other shift: TU stands for 57 and UR for 74.
    static constexpr std::array<std::string_view, 5> stop{"TU", "UR", "73", "RPT", "YOU"};
    return std::find(stop.begin(), stop.end(), w) != stop.end();
}

bool is_report_word(std::string_view w) { return w == "599" || w == "5NN" || w == "TOO" || w == "TNN"; }

std::vector<std::string> exchange_words(std::string_view line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && is_space(line[i])) ++i;
        std::size_t e = i;
        while (e < line.size() && !is_space(line[e])) ++e;
        std::string_view w = line.substr(i, e - i);
        i = e;
        while (!w.empty() && !word_char(w.front())) w.remove_prefix(1);
        while (!w.empty() && !word_char(w.back())) w.remove_suffix(1);
        // Cuts at each dash and drops empty pieces, so "599--023" still gives two words. Without a
        // further dash the piece runs to the end, and start then passes w.size() and ends the
        // loop.
        for (std::size_t start = 0; start < w.size();) {
            std::size_t dash = w.find('-', start);
            if (dash == std::string_view::npos) dash = w.size();
            std::string piece(w.substr(start, dash - start));
            for (char& c : piece) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            if (!piece.empty()) out.push_back(std::move(piece));
            start = dash + 1;
        }
    }
    return out;
}

std::optional<std::string> received_exchange(std::string_view line, const HeardExchange& h) {
    const std::vector<std::string> words = exchange_words(line);
    // Without our call in it, a line counts only if it is the first heard after our transmission;
    // otherwise it may be an exchange meant for someone else.
    if (!h.follows_our_tx && !names_call(words, h.my_call)) return std::nullopt;
    for (std::size_t r = 0; r < words.size(); ++r) {
        if (!is_report_word(words[r])) continue;
        // The exchange runs from the report to the next report, call sign or courtesy word.
        std::size_t end = r + 1;
        // A repeated report closes the stretch at once: in IK2ZEB 599 599 023 the first report has
        // no words after it and yields nothing, and the second yields 023. The first stretch that
        // yields a value wins, so repeats are weighed only within one stretch.
        while (end < words.size() && !is_report_word(words[end]) && !is_callsign(words[end]) &&
               !is_exchange_stop_word(words[end]))
            ++end;
        const std::span<const std::string> seg(words.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                                               words.begin() + static_cast<std::ptrdiff_t>(end));
        if (auto x = pick(seg, h)) return x;
    }
    return std::nullopt;
}

} // namespace zeb
