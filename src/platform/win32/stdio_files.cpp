/*
 * Turns descriptors from open_regular into C streams, and seeks and resizes such streams with
 * 64-bit offsets.
 */
#include "platform/ports/stdio_files.h"

#include "platform/ports/files.h"
#include "platform/win32/open_regular.h"

#include <cerrno>

#include <fcntl.h>
#include <io.h>

namespace zeb::platform {

namespace {

Result<std::FILE*> open_stream(const std::filesystem::path& path, int flags, const char* mode) {
    const Opened opened = open_regular(path, flags);
    if (opened.fd < 0) return Error{opened.error};
    std::FILE* f = _fdopen(opened.fd, mode);
    if (!f) {
        // Saved before _close can overwrite errno. The descriptor is closed by hand only here;
        // after a successful _fdopen, fclose closes it.
        const int err = errno;
        _close(opened.fd);
        return Error{errno_text(err)};
    }
    return f;
}

} // namespace

Result<std::FILE*> open_for_writing(const std::filesystem::path& path) {
    return open_stream(path, _O_WRONLY | _O_CREAT | _O_TRUNC, "wb");
}

Result<std::FILE*> open_for_append(const std::filesystem::path& path) {
    return open_stream(path, _O_WRONLY | _O_CREAT | _O_APPEND, "ab");
}

bool seek_to(std::FILE* f, std::uint64_t offset) {
    return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool truncate_to(std::FILE* f, std::uint64_t size) {
    // Acts on the descriptor beneath the stream, so bytes still in the stream's buffer are not
    // counted.
    return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
}

} // namespace zeb::platform
