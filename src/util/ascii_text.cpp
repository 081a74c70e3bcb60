/*
 * Walks UTF-8 text one decoding step at a time and builds a plainer copy. Both public functions
 * turn control characters into spaces; one_line copies the rest unchanged, while ascii_fold looks
 * up non-ASCII characters in two tables and a few single cases.
 */
#include "util/ascii_text.h"

#include "util/utf8.h"

namespace zeb {
namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// U+00A0 to U+00FF, one entry each.
constexpr std::string_view LATIN1[96] = {
    " ", "!", "c", "L", "?", "Y", "|", "S", "\"", "(C)", "a", "<<", "-", "", "(R)", "-",
    "o", "+-", "2", "3", "'", "u", "P", ".", ",", "1", "o", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};

// U+0100 to U+017F, one letter each but for the four ligatures below.
constexpr std::string_view LATIN_A = "AaAaAaCcCcCcCcDd"
                                     "DdEeEeEeEeEeGgGg"
                                     "GgGgHhHhIiIiIiIi"
                                     "Ii..JjKkkLlLlLlL"
                                     "lLlNnNnNnnNnOoOo"
                                     "Oo..RrRrRrSsSsSs"
                                     "SsTtTtTtUuUuUuUu"
                                     "UuUuWwYyYZzZzZzs";

std::string_view latin(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return LATIN1[c - 0xA0];
    // These four come before the LATIN_A lookup, where their places hold only a "." to keep the
    // later indexes aligned.
    switch (c) {
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    default: break;
    }
    // U+0107 gives index 7, the second "c" form in the first row.
    if (c >= 0x100 && c <= 0x17F) return LATIN_A.substr(c - 0x100, 1);
    switch (c) {
    case 0x2018: case 0x2019: return "'";
    case 0x201C: case 0x201D: return "\"";
    case 0x2013: case 0x2014: return "-";
    case 0x2026: return "...";
    case 0x20AC: return "EUR";
    default: return "?";
    }
}

} // namespace

std::string one_line(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Step s = utf8_step(utf8, pos);
        // Invalid bytes go through the other branch and are copied as they stand.
        if (s.valid && is_control(s.code)) out += ' ';
        else out.append(utf8.substr(pos, s.length));
        pos += s.length;
    }
    return out;
}

std::string ascii_fold(std::string_view utf8) {
    std::string out;
    // Only a first guess, since the result can outgrow the input: U+00BC takes two bytes and
    // becomes the three of "1/4".
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Step s = utf8_step(utf8, pos);
        // The length is at least 1 even for invalid input, so the loop ends. An invalid sequence
        // of several bytes gives a single "?".
        pos += s.length;
        if (!s.valid) out += '?';
        else if (is_control(s.code)) out += ' ';
        else if (s.code < 0x80) out += static_cast<char>(s.code);
        else out += latin(s.code);
    }
    return out;
}

} // namespace zeb
