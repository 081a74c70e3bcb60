#pragma once
// Small UTF-8 text helpers shared by the settings, log and export code.
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb {

// Length in bytes of the Unicode white-space character at `text[pos]`, 0 if none.
std::size_t space_length_at(std::string_view text, std::size_t pos);
// Length in bytes of a Unicode white-space character ending at `text[end - 1]`, 0 if none.
std::size_t space_length_before(std::string_view text, std::size_t end);

// White space (Unicode's White_Space set) removed from both ends.
std::string_view trim_space(std::string_view text);

// ASCII letters upper-cased, every other byte kept.
std::string ascii_upper(std::string_view text);

// Number of characters (code points) of valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Invalid UTF-8 sequences replaced by U+FFFD, so that what is written can be read back.
std::string utf8_sanitize(std::string_view text);

// Decodes one character at `pos` and advances it; invalid bytes give U+FFFD.
char32_t utf8_next(std::string_view text, std::size_t& pos);

} // namespace zeb
