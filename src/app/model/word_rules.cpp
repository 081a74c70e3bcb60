/*
 * Turns words of the receive text into actions and colours. A word is cut out of the text by byte
 * position, trimmed and upper-cased, then tested as a callsign first and, in contest mode only, as
 * a serial or region; the result is a small value that a separate step writes into the QSO. The
 * context menu and the colouring apply the same callsign-before-serial order without touching the
 * QSO. Nothing here keeps state between calls.
 */
#include "app/model/word_rules.h"

#include "contest/exchange.h"

#include "log/calls.h"
#include "log/qso.h"
#include "util/strings.h"

#include <algorithm>

namespace zeb {

namespace {

bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

bool is_space_char(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Only the ends are cut, so "(599-012)," becomes "599-012" with its inner dash kept for
// serial_piece. The result is a view into the caller's text and must not outlive it.
std::string_view trim_word(std::string_view w) {
    while (!w.empty() && !word_char(w.front())) w.remove_prefix(1);
    while (!w.empty() && !word_char(w.back())) w.remove_suffix(1);
    return w;
}

WordRange word_at(std::string_view text, std::size_t i) {
    if (text.empty()) return {};
    // The empty check has to come first, or size() - 1 would wrap around.
    i = std::min(i, text.size() - 1);
    // In "CQ  DX", index 2 steps back onto Q and gives 0 to 2, while index 3 follows another space
    // and gives an empty range.
    if (is_space_char(text[i]) && i > 0 && !is_space_char(text[i - 1])) --i;
    if (is_space_char(text[i])) return {i, i};
    std::size_t b = i, e = i + 1;
    while (b > 0 && !is_space_char(text[b - 1])) --b;
    while (e < text.size() && !is_space_char(text[e])) ++e;
    return {b, e};
}

namespace {

bool has_letter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

} // namespace

std::optional<std::string> serial_piece(std::string_view w, bool first, bool letters) {
    std::optional<std::string> found;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = w.find('-', start);
        const std::string_view piece = w.substr(start, dash == std::string_view::npos ? w.npos : dash - start);
        auto s = as_serial(piece);
        // Without `letters`, a piece holding any ASCII letter is refused even if as_serial takes
        // it.
        if (s && (letters || !has_letter(piece))) {
            found = std::move(s);
            if (first) return found;
        }
        if (dash == std::string_view::npos) break;
        // After a trailing dash this equals w.size(), which substr accepts, giving one last empty
        // piece.
        start = dash + 1;
    }
    return found;
}

namespace {

bool is_region(std::string_view w) {
    return is_us_state(w) || is_ve_province(w) || is_it_province(w);
}

} // namespace

WordUse use_word(std::string_view word, bool contest_mode, bool letters, bool regions) {
    const std::string w = ascii_upper(trim_word(word));
    if (w.empty()) return {};
    if (is_callsign(w)) return {WordUse::What::Call, w};
    // Outside contest mode a number has no field to go to.
    if (!contest_mode) return {};
    if (auto s = serial_piece(w, false, letters)) return {WordUse::What::Serial, *s};
    // A region must be the whole trimmed word, not a dash-separated piece, and travels as
    // What::Serial because it fills the same field.
    if (regions && is_region(w)) return {WordUse::What::Serial, w};
    return {};
}

std::string apply_word_use(const WordUse& use, QsoEntry& qso, bool serial) {
    switch (use.what) {
    case WordUse::What::Nothing: return {};
    case WordUse::What::Call:
        qso.call = use.value;
        return "Nominativo " + use.value + " copiato nel QSO";
    case WordUse::What::Serial:
        qso.srx = use.value;
        // `serial` changes only the message; srx is written either way.
        if (!serial) return "Scambio " + use.value + " copiato in Scambio ric.";
        return "Progressivo " + use.value + " copiato in N. ric.";
    }
    return {};
}

std::vector<MenuEntry> context_entries(std::string_view ctx_word, bool contest_mode, bool letters, bool regions) {
    std::vector<MenuEntry> out;
    if (!ctx_word.empty()) {
        const std::string w = ascii_upper(ctx_word);
        if (is_callsign(w))
            out.push_back({MenuEntry::Action::UseCall, "Usa «" + w + "» come nominativo"});
        else if (contest_mode && serial_piece(w, true, letters))
            out.push_back({MenuEntry::Action::UseSerial, "Usa «" + w + "» come progressivo ricevuto"});
        else if (contest_mode && regions && is_region(ascii_upper(trim_word(w))))
            out.push_back({MenuEntry::Action::UseSerial, "Usa «" + w + "» come scambio ricevuto"});
        out.push_back({MenuEntry::Action::CopyWord, "Copia «" + std::string(ctx_word) + "»"});
    }
    out.push_back({MenuEntry::Action::CopyAll, "Copia tutto il testo ricevuto"});
    return out;
}

namespace {

std::string join(const std::vector<Line>& lines, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        for (const Segment& s : lines[i].segments) out += s.text;
        out += '\n';
    }
    return out;
}

} // namespace

std::string displayed_text(const std::vector<Line>& lines) {
    // The size test keeps the unsigned subtraction from wrapping; 1000 lines with a limit of 400
    // start at index 600.
    return join(lines, lines.size() > VIEW_LINES ? lines.size() - VIEW_LINES : 0);
}

std::string all_text(const std::vector<Line>& lines) { return join(lines, 0); }

WordClass classify_word(std::string_view word, Kind kind, bool contest_mode, bool letters) {
    if (kind != Kind::Rx || word.empty()) return WordClass::Plain;
    if (is_callsign(word)) return WordClass::Call;
    if (contest_mode && serial_piece(word, true, letters)) return WordClass::Serial;
    return WordClass::Plain;
}

bool word_matches(std::string_view word, std::string_view needle_upper) {
    // std::search finds an empty needle everywhere, so without this test every word would match.
    if (needle_upper.empty() || word.size() < needle_upper.size()) return false;
    // Only the word's side is folded, so a lower-case letter in the needle could never match.
    auto eq = [](char a, char b) { return up(a) == b; };
    return std::search(word.begin(), word.end(), needle_upper.begin(), needle_upper.end(), eq) != word.end();
}

} // namespace zeb
