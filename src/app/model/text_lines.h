#pragma once
// Lines of the receive/transmit text view.
#include "util/utf8.h" // append_utf8, for this header's users

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeb {

enum class Kind { Rx, Tx, Info };

struct Segment {
    Segment(Kind k, std::string t, std::vector<bool> u = {}) : kind(k), text(std::move(t)), unsure(std::move(u)) {}
    Kind kind;
    std::string text;
    // One flag per byte of `text`: the decoder was unsure of that character.
    // Empty while it was sure of all of them (always, with the standard decoder).
    std::vector<bool> unsure;
    bool unsure_at(std::size_t byte) const { return byte < unsure.size() && unsure[byte]; }
};

struct Line {
    std::vector<Segment> segments;
    bool empty() const { return segments.empty(); }
    std::string text() const;
};

inline constexpr std::size_t LINE_LIMIT = 3000;
inline constexpr std::size_t LINE_DROP = 500;

void push_text(std::vector<Line>& lines, Kind kind, std::string_view text);
void push_text(Line& line, Kind kind, std::string_view text, bool unsure = false);
// Appends an empty line, dropping the 500 oldest when 3000 or more were held.
void new_line(std::vector<Line>& lines);

} // namespace zeb
