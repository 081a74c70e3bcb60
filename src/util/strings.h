#pragma once
// Small UTF-8 text helpers shared by the settings, log and export code.
#include "util/utf8.h" // utf8_length, utf8_sanitize and utf8_next, for this header's users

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

} // namespace zeb
