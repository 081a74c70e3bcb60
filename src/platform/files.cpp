/*
 * Pushes a whole buffer through the caller's write function, and picks the path a rename must land
 * on so that a symbolic link survives.
 */
#include "platform/files.h"

#include <cerrno>

namespace zeb {

int write_all(int fd, std::string_view text, const FileOps& ops) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::ptrdiff_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A zero return leaves the count unchanged, so looping on it might never end.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::filesystem::path replacement_target(const std::filesystem::path& link_or_file) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link_or_file, ec))) {
        std::filesystem::path real = std::filesystem::weakly_canonical(link_or_file, ec);
        if (!ec) return real;
    }
    return link_or_file;
}

} // namespace zeb
