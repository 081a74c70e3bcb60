#include "platform/ports/console.h"

namespace zeb::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

// Streams are bytes already, and terminals take the locale's text.
void binary_standard_streams() {}

// A program started from a terminal has its streams already.
void attach_parent_console() {}

} // namespace zeb::platform
