#pragma once
// Text rules of the receive view that need no drawing: the word under the
// pointer, trimming, what a chosen word does, the context menu, copy-all.
#include "app/model/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The last "-"-separated piece accepted by as_serial, or the first with `first`.
std::optional<std::string> serial_piece(std::string_view w, bool first = false);

// What a double-clicked (or menu-chosen) word does to the QSO.
struct WordUse {
    enum class What { Nothing, Call, Serial } what = What::Nothing;
    std::string value;
};
WordUse use_word(std::string_view word, bool contest_mode);
// Applies a WordUse: the QSO field and the status message.
void apply_word_use(const WordUse& use, QsoEntry& qso, std::string& status);

struct MenuEntry {
    enum class Action { UseCall, UseSerial, CopyWord, CopyAll } action;
    std::string label;
};
std::vector<MenuEntry> context_entries(std::string_view ctx_word, bool contest_mode);

// The displayed lines (at most the last 400), each followed by a line feed.
std::string displayed_text(const std::vector<Line>& lines);
// All lines, each followed by a line feed.
std::string all_text(const std::vector<Line>& lines);

// How a word of the view is coloured.
enum class WordClass { Plain, Call, Serial };
WordClass classify_word(std::string_view word, Kind kind, bool contest_mode);
// `needle_upper` is the trimmed, upper-cased search text (not empty).
bool word_matches(std::string_view word, std::string_view needle_upper);

// Width of each character in the view's font.
struct Advance {
    std::array<float, 128> ascii{};
    std::function<float(char32_t)> other; // beyond ASCII; ascii['M'] when unset
    float operator()(char32_t c) const {
        if (c < 128) return ascii[c];
        return other ? other(c) : ascii['M'];
    }
};

// One drawn piece of a word (a word broken over two rows gives two runs).
struct TextRun {
    std::uint32_t byte = 0, len = 0; // in TextLayout::block
    float x = 0, w = 0;
    std::uint32_t row = 0;
    Kind kind = Kind::Rx;
    WordClass cls = WordClass::Plain;
    bool hit = false; // matches the search
};
struct TextRow {
    std::uint32_t begin = 0, end = 0; // bytes of block, the row's trailing spaces and line feed included
};
struct TextLayout {
    std::string block; // displayed_text(), laid out as one block
    std::vector<TextRun> runs;
    std::vector<TextRow> rows;
};

// Lays out the displayed lines, wrapping words at `wrap_width` (none when <= 0).
void layout_text(const std::vector<Line>& lines, float wrap_width, const Advance& adv, bool contest_mode,
                 std::string_view needle_upper, TextLayout& out);
// Byte index in block of the character at x on `row`: past the row's end its
// last character, below the last row the block's last character.
std::size_t char_at(const TextLayout& layout, const Advance& adv, float x, std::size_t row);

} // namespace zeb
