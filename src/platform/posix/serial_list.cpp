// Serial devices from the kernel's device tree: opening a port to probe it
// would raise RTS and DTR, and that can key a radio.
#include "platform/posix/serial_list.h"
#include "platform/ports/serial.h"
#include "util/natural_order.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace zeb {
namespace {

namespace fs = std::filesystem;

// A legacy UART slot without a chip behind it reports type 0 (unknown).
bool has_hardware(const fs::path& entry) {
    std::error_code ec;
    // Virtual consoles have no driver link here and drop out; a failed lookup counts as no driver.
    if (!fs::exists(entry / "device" / "driver", ec))
        return false;
    std::ifstream type(entry / "type");
    int t = -1;
    if (type >> t)
        return t != 0;
    // With no readable number in the type file, the driver link alone is enough.
    return true;
}

std::vector<std::string> names_in(const fs::path& dir, bool (*keep)(const fs::path&)) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (keep(it->path()))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    return names;
}

} // namespace

std::vector<std::string> list_ports_in(const fs::path& tty_class, const fs::path& by_id, const fs::path& dev) {
    std::vector<std::string> ports;
    for (const auto& n : names_in(tty_class, has_hardware))
        ports.push_back((dev / n).string());
    // These follow the kernel names as a separately sorted group, so one device can be listed
    // under both paths.
    for (const auto& n : names_in(by_id, [](const fs::path&) { return true; }))
        ports.push_back((by_id / n).string());
    return ports;
}

std::vector<std::string> list_ports() {
    return list_ports_in("/sys/class/tty", "/dev/serial/by-id", "/dev");
}

} // namespace zeb
