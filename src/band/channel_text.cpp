/*
 * Builds a channel's text from single characters. push() gathers them into the current word and
 * line; a space or line feed hands the word to end_word(), which looks for CQ and call signs, and
 * a line feed or the length limit hands the line to end_line(). The word must be ended before the
 * line, since end_line() passes on the CQ flag that the last word may set.
 */
#include "band/channel_text.h"

#include "log/calls.h" // is_callsign
#include "util/utf8.h"

#include <algorithm>

namespace zeb {

namespace {

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The word without the punctuation around it that a call or CQ may carry.
std::string_view trimmed(std::string_view w) {
    auto keep = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; };
    while (!w.empty() && !keep(w.front())) w.remove_prefix(1);
    while (!w.empty() && !keep(w.back())) w.remove_suffix(1);
    return w;
}

} // namespace

ChannelText::Step ChannelText::push(char32_t c, double now_s) {
    Step step;
    if (c == 7 || c == 13) return step;
    tail_.push_back(c == 10 ? U' ' : c);
    if (tail_.size() > TAIL) tail_.erase(0, tail_.size() - TAIL);
    if (c == 10 || c == U' ') {
        step.call = end_word();
        if (c == 10) {
            if (!line_.empty()) step.line = end_line();
        } else if (!line_.empty()) {
            line_ += ' ';
        }
        return step;
    }
    if (line_.empty()) line_start_ = now_s;
    append_utf8(word_, c);
    append_utf8(line_, c);
    // Counted in UTF-8 bytes, not characters; the cut also ends a word under way.
    if (line_.size() >= LONGEST) {
        step.call = end_word();
        step.line = end_line();
    }
    return step;
}

std::optional<std::string> ChannelText::end_word() {
    const std::string w = upper_ascii(trimmed(word_));
    word_.clear();
    if (w == "CQ") line_cq_ = true;
    if (w.empty() || !is_callsign(w) || w == upper_ascii(trimmed(my_call_))) return std::nullopt;
    // Kept past the line's end: later words that are no call leave it alone.
    call_ = w;
    return w;
}

std::string ChannelText::end_line() {
    std::string done = std::move(line_);
    while (!done.empty() && done.back() == ' ') done.pop_back();
    // A moved-from string has no certain content, so it is cleared.
    line_.clear();
    last_cq_ = line_cq_;
    line_cq_ = false;
    lines_.push_back(done);
    if (lines_.size() > KEEP_LINES) lines_.erase(lines_.begin());
    return done;
}

std::optional<std::string> ChannelText::flush() {
    end_word();
    if (line_.empty()) return std::nullopt;
    return end_line();
}

std::string ChannelText::tail() const {
    std::string out;
    for (char32_t c : tail_) append_utf8(out, c);
    return out;
}

} // namespace zeb
