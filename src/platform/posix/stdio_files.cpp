/*
 * Opens regular files as binary C streams for writing or appending, and seeks in or resizes an
 * open stream. Both ways of opening share one helper that turns a checked descriptor into a
 * stream.
 */
#include "platform/ports/stdio_files.h"

#include "platform/ports/files.h"
#include "platform/posix/open_regular.h"

#include <cerrno>

#include <fcntl.h>

#include <sys/types.h>
#include <unistd.h>

namespace zeb::platform {

namespace {

// On success the stream owns the descriptor, so fclose closes both.
Result<std::FILE*> open_stream(const std::filesystem::path& path, int flags, const char* mode) {
    const Opened opened = open_regular(path, flags);
    if (opened.fd < 0) return Error{opened.error};
    std::FILE* f = ::fdopen(opened.fd, mode);
    if (!f) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(opened.fd);
        return Error{errno_text(err)};
    }
    return f;
}

} // namespace

Result<std::FILE*> open_for_writing(const std::filesystem::path& path) {
    return open_stream(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
}

Result<std::FILE*> open_for_append(const std::filesystem::path& path) {
    return open_stream(path, O_WRONLY | O_CREAT | O_APPEND, "ab");
}

bool seek_to(std::FILE* f, std::uint64_t offset) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool truncate_to(std::FILE* f, std::uint64_t size) {
    // Acts on the descriptor beneath the stream: buffered bytes are not flushed and the position
    // does not move.
    return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}

} // namespace zeb::platform
