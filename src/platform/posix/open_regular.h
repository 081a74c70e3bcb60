#pragma once
// Opening a file by name only when it is a regular one (or a link to one),
// without waiting on anything else: a FIFO with nobody at the other end
// would block an ordinary open for good, and a device never ends.
#include <filesystem>
#include <string>

namespace zeb::platform {

struct Opened {
    int fd = -1;       // blocking again, when opened
    int err = 0;       // the errno value of a system failure, 0 for a refusal
    std::string error; // the system's text, or NOT_REGULAR_TEXT
};

// `flags` as for open(2); O_NONBLOCK, O_NOCTTY and O_CLOEXEC are added, and
// O_TRUNC takes effect only once the file is known to be regular.
Opened open_regular(const std::filesystem::path& path, int flags);

} // namespace zeb::platform
