#pragma once
// Text for formats that take one line of plain ASCII per field (ADIF's
// strings, Cabrillo's lines): line breaks and control characters become
// spaces, and for ADIF the accented letters lose their accents.
#include <string>
#include <string_view>

namespace zeb {

// Each control character (C0, DEL, C1, the Unicode line and paragraph
// separators) replaced by one space; everything else kept as it is.
std::string one_line(std::string_view utf8);

// ASCII only: printable ASCII kept, control characters as in one_line,
// Latin letters without their marks ("Forlì" gives "Forli", "ß" "ss"), a few
// signs spelt out, and any other character, or an invalid byte, as "?".
std::string ascii_fold(std::string_view utf8);

} // namespace zeb
