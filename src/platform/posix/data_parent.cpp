#include "platform/ports/data_parent.h"

#include <cstdlib>

namespace zeb::platform {

namespace fs = std::filesystem;

std::filesystem::path data_parent_folder() {
    // APPDATA places the folder as on Windows; elsewhere the XDG data home.
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return fs::path(appdata);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share";
    }
    return fs::path(".");
}

} // namespace zeb::platform
