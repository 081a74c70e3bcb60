/*
 * Finds white space at either end of UTF-8 text by decoding characters, and upper-cases ASCII
 * without regard to locale. Trimming returns a view into the caller's text, which must outlive it.
 */
#include "util/strings.h"

namespace zeb {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

std::size_t space_length_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    const Utf8Step s = utf8_step(text, pos);
    return s.valid && is_white_space(s.code) ? s.length : 0;
}

std::size_t space_length_before(std::string_view text, std::size_t end) {
    // White-space characters are at most three bytes long.
    for (std::size_t n = 1; n <= 3 && n <= end; ++n) {
        // The match must end exactly at `end`: for " x", two bytes back there is a space, but its
        // length is 1, not 2.
        if (space_length_at(text, end - n) == n) return n;
    }
    return 0;
}

std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    while (std::size_t n = space_length_at(text, begin)) begin += n;
    std::size_t end = text.size();
    // For text of white space alone, begin has already reached the end and the result is empty.
    while (end > begin) {
        const std::size_t n = space_length_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

} // namespace zeb
