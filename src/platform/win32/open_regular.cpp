/*
 * Checks a path's attributes, opens it untruncated, then tests the descriptor's type before any
 * truncation.
 */
#include "platform/win32/open_regular.h"

#include "platform/ports/files.h"

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace zeb::platform {

namespace {

Opened failed(int err) { return Opened{-1, err, errno_text(err)}; }

} // namespace

Opened open_regular(const std::filesystem::path& path, int flags) {
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, so without the first
    // test it would pass for a folder.
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return failed(EISDIR);
    const int fd = _wopen(path.c_str(), (flags & ~_O_TRUNC) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return failed(errno);
    Opened r;
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) r = Opened{-1, 0, NOT_REGULAR_TEXT};
    else if ((flags & _O_TRUNC) != 0 && _chsize_s(fd, 0) != 0) r = failed(errno);
    else r.fd = fd;
    // Covers refusal and failed truncation alike; errno is already in r before _close can change
    // it.
    if (r.fd < 0) _close(fd);
    return r;
}

} // namespace zeb::platform
