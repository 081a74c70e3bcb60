#pragma once
// The command-line tool's side of the system: its arguments and its
// standard streams.
#include <string>
#include <vector>

namespace zeb::platform {

// argv as UTF-8 text, argv[0] included (Windows hands main the ANSI code page).
std::vector<std::string> utf8_arguments(int argc, char** argv);
// Standard input and output carry bytes unchanged (Windows would turn a line
// feed into CR LF and stop reading at Ctrl-Z); a console shows UTF-8.
void binary_standard_streams();

} // namespace zeb::platform
