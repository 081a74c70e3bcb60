#pragma once
// Laying out the received lines for the view: words wrapped at a width in
// the view's font, each run coloured by its word's class and search match.
#include "app/model/text_lines.h"
#include "app/model/word_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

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
    bool hit = false;    // matches the search
    bool unsure = false; // the decoder's guesses (a word's sure and unsure stretches are runs apart)
};
struct TextRow {
    std::uint32_t begin = 0, end = 0; // bytes of block, the row's trailing spaces and line feed included
};
struct TextLayout {
    std::string block; // displayed_text(), laid out as one block
    std::vector<TextRun> runs;
    std::vector<TextRow> rows;
};

// Lays out the displayed lines, wrapping words at `wrap_width` (none when <= 0);
// `letters` as for classify_word.
void layout_text(const std::vector<Line>& lines, float wrap_width, const Advance& adv, bool contest_mode,
                 std::string_view needle_upper, TextLayout& out, bool letters = true);
// Byte index in block of the character at x on `row`: past the row's end its
// last character, below the last row the block's last character.
std::size_t char_at(const TextLayout& layout, const Advance& adv, float x, std::size_t row);

} // namespace zeb
