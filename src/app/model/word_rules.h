#pragma once
// What a word of the received text is and does: the word under the
// pointer, trimming, what a chosen word does, the context menu, copy-all,
// colouring and search.
#include "app/model/text_lines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct QsoEntry;

inline constexpr std::size_t VIEW_LINES = 400; // lines laid out (and copied)

// Drops from both ends every character that is not an ASCII letter, digit or "/".
std::string_view trim_word(std::string_view w);
// ASCII white space: what separates the words of the view.
bool is_space_char(char c);

// Byte range of the word at byte index i of `text` (the last character when
// i is past the end). Whitespace just after a word belongs to that word; any
// other whitespace gives an empty range.
struct WordRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
};
WordRange word_at(std::string_view text, std::size_t i);

// The last "-"-separated piece accepted by as_serial, or the first with
// `first`. Without `letters` only figures count: outside a serial contest a
// word like TO is a province (Torino), not 59 received in letters shift.
std::optional<std::string> serial_piece(std::string_view w, bool first = false, bool letters = true);

// What a double-clicked (or menu-chosen) word does to the QSO.
struct WordUse {
    enum class What { Nothing, Call, Serial } what = What::Nothing;
    std::string value;
};
// `regions`: the contest exchanges a state or province, whose abbreviation
// (MA, ON, TO) goes to the received exchange as a number would.
WordUse use_word(std::string_view word, bool contest_mode, bool letters = true, bool regions = false);
// Applies a WordUse to the QSO field; the operator's message (empty for none).
// `serial`: the received box is "N. ric." (a serial contest), else "Scambio ric.".
std::string apply_word_use(const WordUse& use, QsoEntry& qso, bool serial = true);

struct MenuEntry {
    enum class Action { UseCall, UseSerial, CopyWord, CopyAll } action;
    std::string label;
};
std::vector<MenuEntry> context_entries(std::string_view ctx_word, bool contest_mode, bool letters = true,
                                       bool regions = false);

// The displayed lines (at most the last 400), each followed by a line feed.
std::string displayed_text(const std::vector<Line>& lines);
// All lines, each followed by a line feed.
std::string all_text(const std::vector<Line>& lines);

// How a word of the view is coloured.
enum class WordClass { Plain, Call, Serial };
WordClass classify_word(std::string_view word, Kind kind, bool contest_mode, bool letters = true);
// `needle_upper` is the trimmed, upper-cased search text (not empty).
bool word_matches(std::string_view word, std::string_view needle_upper);

} // namespace zeb
