#pragma once
// Opening a file by name only when it is a disk file, as on the other
// systems: a device (NUL, CON) or a pipe is refused, a folder gets its own
// text rather than "access denied".
#include <filesystem>
#include <string>

namespace zeb::platform {

struct Opened {
    int fd = -1;       // a C runtime descriptor, when opened
    int err = 0;       // the errno value of a system failure, 0 for a refusal
    std::string error; // the system's text, or NOT_REGULAR_TEXT
};

// `flags` as for _wopen (binary and not inherited are added); _O_TRUNC takes
// effect only once the file is known to be a disk file.
Opened open_regular(const std::filesystem::path& path, int flags);

} // namespace zeb::platform
