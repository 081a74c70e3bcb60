#pragma once
// The programs' side of the system: their arguments and their standard
// streams.
#include <string>
#include <vector>

namespace zeb::platform {

// argv as UTF-8 text, argv[0] included (Windows hands main the ANSI code page).
std::vector<std::string> utf8_arguments(int argc, char** argv);
// Standard input and output carry bytes unchanged (Windows would turn a line
// feed into CR LF and stop reading at Ctrl-Z); a console shows UTF-8.
void binary_standard_streams();
// The window program: a Windows program of the window kind has no standard
// error unless redirected; started from a console, it writes to that one
// (in UTF-8). Nothing elsewhere.
void attach_parent_console();

} // namespace zeb::platform
