#include "platform/ports/serial.h"

namespace zeb {

std::string trimmed_port_name(const std::string& name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t\r\n");
    return name.substr(first, last - first + 1);
}

} // namespace zeb
