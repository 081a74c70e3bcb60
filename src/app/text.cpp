/*
 * Keeps a text view as a list of lines, where a line is a row of segments and a segment is a run
 * of one kind. push_text adds to the last line, new_line opens the next one and drops old lines
 * when the list is full, and Line::text joins the runs into a plain string.
 */
#include "app/text.h"

namespace zeb {

std::string Line::text() const {
    std::size_t n = 0;
    for (const auto& s : segments) n += s.text.size();
    std::string out;
    out.reserve(n);
    for (const auto& s : segments) out += s.text;
    return out;
}

void push_text(std::vector<Line>& lines, Kind kind, std::string_view text) {
    // The list is never empty by contract; an empty one gets its line back
    // rather than writing past the end.
    if (lines.empty()) lines.emplace_back();
    auto& segs = lines.back().segments;
    if (!segs.empty() && segs.back().kind == kind) {
        segs.back().text.append(text);
    } else {
        segs.push_back(Segment{kind, std::string(text)});
    }
}

void new_line(std::vector<Line>& lines) {
    // The erase needs LINE_DROP to be no larger than LINE_LIMIT, or its range would pass the end.
    if (lines.size() >= LINE_LIMIT) {
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(LINE_DROP));
    }
    lines.emplace_back();
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form; U+FFFD replaces them.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace zeb
