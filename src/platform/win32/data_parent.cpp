#include "platform/ports/data_parent.h"

#include <cstdlib>

namespace zeb::platform {

std::filesystem::path data_parent_folder() {
    // The wide variable: a user name outside the ANSI code page stays whole.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) return std::filesystem::path(appdata);
    return std::filesystem::path(".");
}

} // namespace zeb::platform
