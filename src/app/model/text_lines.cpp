#include "app/model/text_lines.h"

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
    push_text(lines.back(), kind, text);
}

void push_text(Line& line, Kind kind, std::string_view text, bool unsure) {
    auto& segs = line.segments;
    if (segs.empty() || segs.back().kind != kind) segs.push_back(Segment{kind, {}, {}});
    Segment& seg = segs.back();
    if (unsure || !seg.unsure.empty()) seg.unsure.resize(seg.text.size(), false);
    seg.text.append(text);
    if (unsure || !seg.unsure.empty()) seg.unsure.resize(seg.text.size(), unsure);
}

void new_line(std::vector<Line>& lines) {
    if (lines.size() >= LINE_LIMIT) {
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(LINE_DROP));
    }
    lines.emplace_back();
}

} // namespace zeb
