/*
 * Reads and writes UTF-8 by hand, byte by byte, without the locale. The private decode alone
 * judges whether a sequence is valid, and the white-space tests, trimming, counting and sanitizing
 * all rest on it, directly or through utf8_next. No state is kept between calls. trim_space
 * returns a view into the caller's text, so that text must outlive the result.
 */
#include "settings/strings.h"

namespace zeb {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Decodes the sequence at `pos`; returns its length, 0 when it is not valid UTF-8.
std::size_t decode(std::string_view t, std::size_t pos, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(t[pos]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len;
    char32_t c;
    char32_t min;
    // C0 and C1 could only begin overlong forms, and F5 upward would pass 0x10FFFF, so they fall
    // through to 0 along with stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > t.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(t[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below its
    // minimum of 0x800, and F4 90 80 80 to 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out = c;
    return len;
}

void append_utf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::size_t space_length_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    char32_t c = 0;
    const std::size_t n = decode(text, pos, c);
    return n != 0 && is_white_space(c) ? n : 0;
}

std::size_t space_length_before(std::string_view text, std::size_t end) {
    // White-space characters are at most three bytes long.
    for (std::size_t n = 1; n <= 3 && n <= end; ++n) {
        // The length must equal n, or the character would not end at `end`. For U+3000 (E3 80 80),
        // n = 1 and 2 land on continuation bytes and give 0; n = 3 matches.
        if (space_length_at(text, end - n) == n) return n;
    }
    return 0;
}

std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    while (std::size_t n = space_length_at(text, begin)) begin += n;
    std::size_t end = text.size();
    // For text that is all white space, begin has already reached the end, so this is skipped and
    // the view is empty.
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

std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        utf8_next(text, pos);
        ++n;
    }
    return n;
}

std::string utf8_sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t n = decode(text, pos, c);
        // Stepping a single byte keeps a good character after a broken one: E2 82 41 becomes two
        // U+FFFD and then "A".
        if (n == 0) {
            append_utf8(out, 0xFFFD);
            ++pos;
        } else {
            out.append(text.substr(pos, n));
            pos += n;
        }
    }
    return out;
}

// `pos` must be below text.size(), since decode reads that byte unchecked. It advances by at least
// one, so loops over the text end.
char32_t utf8_next(std::string_view text, std::size_t& pos) {
    char32_t c = 0;
    const std::size_t n = decode(text, pos, c);
    if (n == 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += n;
    return c;
}

} // namespace zeb
