/*
 * Moves whole contents through raw read and write calls, looping until all bytes are through or an
 * error other than an interruption stops it, and finds the file behind a symbolic link.
 */
#include "platform/ports/files.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace zeb {

int write_all(int fd, std::string_view text, const FileOps& ops) {
    std::size_t done = 0;
    while (done < text.size()) {
        // Resumes at `done`: if 4 of 10 bytes went in, the next call offers 6 from offset 4.
        const std::ptrdiff_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int read_all(int fd, std::string& text, std::size_t size_hint, ReadCall read, std::size_t max_bytes) {
    if (size_hint > max_bytes) return EFBIG;
    try {
        if (size_hint > 0) text.reserve(size_hint);
        char buf[65536];
        for (;;) {
            const std::ptrdiff_t n = read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            // Written as a subtraction because adding `n` to the size could overflow; it cannot
            // wrap while the text starts within the bound.
            if (static_cast<std::size_t>(n) > max_bytes - text.size()) return EFBIG;
            text.append(buf, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (const std::length_error&) {
        return ENOMEM;
    }
}

std::filesystem::path replacement_target(const std::filesystem::path& link_or_file) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link_or_file, ec))) {
        std::filesystem::path real = std::filesystem::weakly_canonical(link_or_file, ec);
        // A link that cannot be resolved is returned unchanged.
        if (!ec) return real;
    }
    return link_or_file;
}

} // namespace zeb
