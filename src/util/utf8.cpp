/*
 * Decodes, counts, repairs and encodes UTF-8. Reading goes through utf8_step, which judges one
 * sequence and leaves the caller to advance; writing goes through append_utf8. The callers differ
 * in how far they move past bad bytes, so their character counts can differ for the same malformed
 * text.
 */
#include "util/utf8.h"

namespace zeb {

// The caller must keep pos below text.size(), since the first byte is read unchecked.
Utf8Step utf8_step(std::string_view text, std::size_t pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char b = p[pos];
    if (b < 0x80) return {b, 1, true};
    std::size_t len = 0;
    char32_t cp = 0;
    // The allowed range of the second byte excludes overlong forms,
    // surrogates and values above U+10FFFF, so no check is needed after.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return {};
    }
    std::size_t j = 1;
    for (; j < len && pos + j < text.size(); ++j) {
        const unsigned char c = p[pos + j];
        if (c < (j == 1 ? lo : 0x80) || c > (j == 1 ? hi : 0xBF)) break;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Here j counts the lead byte and the continuation bytes accepted before the text broke off or
    // went wrong; the offending byte is left out, as it may start a character of its own.
    if (j != len) return {0xFFFD, j, false};
    return {cp, len, true};
}

char32_t utf8_next(std::string_view text, std::size_t& pos) {
    const Utf8Step s = utf8_step(text, pos);
    pos += s.valid ? s.length : 1;
    return s.code;
}

// A broken sequence becomes one U+FFFD for its whole accepted prefix: E2 82 41 decodes to two
// characters.
std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step s = utf8_step(text, pos);
        out.push_back(s.code);
        pos += s.length;
    }
    return out;
}

// Counts a bad byte as one character each, as utf8_sanitize replaces them, so E2 82 41 has length
// 3.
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
        const Utf8Step s = utf8_step(text, pos);
        if (s.valid) {
            out.append(text.substr(pos, s.length));
            pos += s.length;
        } else {
            append_utf8(out, 0xFFFD);
            ++pos;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they are replaced before the
    // length is chosen.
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
