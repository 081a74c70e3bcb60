#pragma once
// Lines of the receive/transmit text view.
#include "util/utf8.h" // append_utf8, for this header's users

#include <string>
#include <string_view>
#include <vector>

namespace zeb {

enum class Kind { Rx, Tx, Info };

struct Segment {
    Kind kind;
    std::string text;
};

struct Line {
    std::vector<Segment> segments;
    bool empty() const { return segments.empty(); }
    std::string text() const;
};

inline constexpr std::size_t LINE_LIMIT = 3000;
inline constexpr std::size_t LINE_DROP = 500;

void push_text(std::vector<Line>& lines, Kind kind, std::string_view text);
void push_text(Line& line, Kind kind, std::string_view text);
// Appends an empty line, dropping the 500 oldest when 3000 or more were held.
void new_line(std::vector<Line>& lines);

} // namespace zeb
