/*
 * Turns the newest received lines into one text block, with rows and coloured runs that refer to
 * it by byte offset, and maps a horizontal position in a row back to a byte. layout_text goes
 * through the segments word by word, opens rows as the width runs out and passes byte ranges to
 * push_runs, which splits them by the decoder's certainty. char_at adds up the character widths
 * anew, so it needs the same Advance the layout was made with.
 */
#include "app/model/text_layout.h"

#include "util/utf8.h"

namespace zeb {

namespace {

float width_of(std::string_view s, const Advance& adv) {
    float w = 0;
    for (std::size_t i = 0; i < s.size();) w += adv(utf8_next(s, i));
    return w;
}

// Bytes [p, q) of `seg`'s text as runs from x on the last row, one for each
// stretch of sure or unsure characters.
void push_runs(TextLayout& out, TextRun run, const Segment& seg, std::size_t base, std::size_t p, std::size_t q,
               float x, const Advance& adv) {
    // Runs go to the newest row, so a caller that wraps must open the new row before calling this.
    run.row = static_cast<std::uint32_t>(out.rows.size() - 1);
    const std::string_view t = seg.text;
    while (p < q) {
        std::size_t e = p + 1;
        run.unsure = seg.unsure_at(p);
        while (e < q && seg.unsure_at(e) == run.unsure) ++e;
        // Certainty is asked for each byte, so it may change within a character. The run then
        // takes in the remaining continuation bytes and keeps the certainty of its first byte.
        if (e < q && (static_cast<unsigned char>(t[e]) & 0xC0) == 0x80) { // never inside a character
            while (e < q && (static_cast<unsigned char>(t[e]) & 0xC0) == 0x80) ++e;
        }
        run.byte = static_cast<std::uint32_t>(base + p);
        run.len = static_cast<std::uint32_t>(e - p);
        run.x = x;
        run.w = width_of(t.substr(p, e - p), adv);
        out.runs.push_back(run);
        x += run.w;
        p = e;
    }
}

} // namespace

void layout_text(const std::vector<Line>& lines, float wrap_width, const Advance& adv, bool contest_mode,
                 std::string_view needle_upper, TextLayout& out, bool letters) {
    out.block.clear();
    out.runs.clear();
    out.rows.clear();
    const bool wrap = wrap_width > 0;
    const float space_w = adv(' ');
    const std::size_t first = lines.size() > VIEW_LINES ? lines.size() - VIEW_LINES : 0;

    for (std::size_t li = first; li < lines.size(); ++li) {
        out.rows.push_back({static_cast<std::uint32_t>(out.block.size()), 0});
        float x = 0;
        // `at` is an offset in the block, not in the segment. It ends one row and begins the next,
        // so the rows cover the block without gaps.
        auto new_row = [&](std::size_t at) {
            out.rows.back().end = static_cast<std::uint32_t>(at);
            out.rows.push_back({static_cast<std::uint32_t>(at), 0});
            x = 0;
        };
        for (const Segment& seg : lines[li].segments) {
            const std::string_view t = seg.text;
            const std::size_t base = out.block.size();
            out.block += t;
            std::size_t i = 0;
            while (i < t.size()) {
                if (t[i] == ' ') {
                    x += space_w; // spaces hang past the edge rather than wrap
                    ++i;
                    continue;
                }
                // A word also ends where its segment ends, so letters that continue in the next
                // segment are classified and matched apart.
                std::size_t e = i;
                while (e < t.size() && t[e] != ' ') ++e;
                const std::string_view w = t.substr(i, e - i);
                TextRun run;
                run.kind = seg.kind;
                run.cls = classify_word(w, seg.kind, contest_mode, letters);
                run.hit = !needle_upper.empty() && word_matches(w, needle_upper);
                const float ww = width_of(w, adv);
                // With a width of 100, a word of 30 at x = 80 moves to a new row. At x = 0 no row
                // is opened, as it would only leave an empty one behind.
                if (wrap && x > 0 && x + ww > wrap_width) new_row(base + i);
                if (!wrap || ww <= wrap_width - x) {
                    push_runs(out, run, seg, base, i, e, x, adv);
                    x += ww;
                } else {
                    // Longer than a whole row: break it between characters.
                    std::size_t p = i;
                    while (p < e) {
                        std::size_t q = p;
                        float pw = 0;
                        while (q < e) {
                            std::size_t n = q;
                            const float a = adv(utf8_next(t, n));
                            // The first character is taken even when it is wider than the row;
                            // otherwise q would stay at p and the loop would never end.
                            if (q > p && pw + a > wrap_width - x) break;
                            pw += a;
                            q = n;
                        }
                        push_runs(out, run, seg, base, p, q, x, adv);
                        x += pw;
                        // No row is opened after the last piece, so the next word continues beside
                        // it.
                        if (q < e) new_row(base + q);
                        p = q;
                    }
                }
                i = e;
            }
        }
        out.block += '\n';
        out.rows.back().end = static_cast<std::uint32_t>(out.block.size());
    }
}

std::size_t char_at(const TextLayout& layout, const Advance& adv, float x, std::size_t row) {
    if (layout.block.empty()) return 0;
    if (row >= layout.rows.size()) return layout.block.size() - 1;
    const TextRow& r = layout.rows[row];
    const std::string_view b = layout.block;
    float cx = 0;
    std::size_t last = r.begin;
    for (std::size_t i = r.begin; i < r.end;) {
        last = i;
        std::size_t n = i;
        const char32_t c = utf8_next(b, n);
        // The line feed counts as zero wide, so it is never hit directly but is what a position
        // past the end of a line's last row gives. A negative x gives the row's first character.
        const float a = c == '\n' ? 0.0f : adv(c);
        if (x < cx + a) return i;
        cx += a;
        i = n;
    }
    return last;
}

} // namespace zeb
