#include "platform/console.h"

namespace zeb::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

// Streams are bytes already, and terminals take the locale's text.
void binary_standard_streams() {}

} // namespace zeb::platform
