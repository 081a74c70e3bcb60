#pragma once
// UTF-8 decoding and encoding: the one implementation behind the signal,
// settings and text-view code.
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb {

// One step of decoding at text[pos] (pos < text.size()).
struct Utf8Step {
    char32_t code = 0xFFFD; // U+FFFD when not valid
    std::size_t length = 1; // the whole sequence; when not valid, its longest valid prefix (at least 1)
    bool valid = false;
};
// Only well-formed UTF-8 is valid: no overlong forms, surrogates, values
// above U+10FFFF or truncated sequences.
Utf8Step utf8_step(std::string_view text, std::size_t pos);

// Decodes one character at `pos` and advances it; invalid bytes give U+FFFD, one byte each.
char32_t utf8_next(std::string_view text, std::size_t& pos);

// Decodes the whole text; each invalid sequence (its longest valid prefix,
// else one byte) becomes one U+FFFD.
std::u32string utf8_decode(std::string_view text);

// Number of characters (code points) of valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Invalid UTF-8 bytes replaced by U+FFFD, one each, so that what is written can be read back.
std::string utf8_sanitize(std::string_view text);

// UTF-8 form of one character (invalid scalar values become U+FFFD).
void append_utf8(std::string& out, char32_t c);

} // namespace zeb
