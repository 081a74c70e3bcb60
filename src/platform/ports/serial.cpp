/*
 * Puts a list of serial port names in order, without empty or repeated ones, and strips white
 * space around a single name.
 */
#include "platform/ports/serial.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace zeb {

namespace {

// The number of "COMn" (any case, n from 1), else 0.
unsigned com_number(const std::string& name) {
    if (name.size() < 4 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm') return 0;
    unsigned n = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + 3, end, n);
    // The digits must fill the rest of the name: "com12" gives 12, but "COM1x", "COM01" and a
    // number too big for unsigned give 0.
    return ec == std::errc() && ptr == end && name[3] != '0' ? n : 0;
}

} // namespace

std::vector<std::string> sorted_port_names(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    // COM ports first (key 0), by number; the rest by text.
    const auto key = [](const std::string& n) {
        const unsigned com = com_number(n);
        // False sorts before true, and COM2 comes before COM10. The name itself comes last, so
        // identical names end up adjacent for unique, while "com2" and "COM2" both stay.
        return std::tuple(com == 0, com, n);
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string trimmed_port_name(const std::string& name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t\r\n");
    return name.substr(first, last - first + 1);
}

} // namespace zeb
