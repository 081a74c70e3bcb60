// The port names Windows programs offer: probing a port would raise RTS and
// DTR, and that can key a radio.
#include "platform/ports/serial.h"

#include <charconv>

namespace zeb {

std::vector<std::string> list_ports() {
    std::vector<std::string> names;
    for (int n = 1; n <= 20; ++n) {
        char digits[4];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        names.push_back("COM" + std::string(digits, end));
    }
    return names;
}

} // namespace zeb
