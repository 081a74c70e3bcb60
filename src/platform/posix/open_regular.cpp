#include "platform/posix/open_regular.h"

#include "platform/ports/files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb::platform {

namespace {

Opened failed(int err) { return Opened{-1, err, errno_text(err)}; }

Opened refused(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    return Opened{-1, 0, NOT_REGULAR_TEXT};
}

} // namespace

Opened open_regular(const std::filesystem::path& path, int flags) {
    struct stat st {};
    // Refused before the open where the name already shows it: opening a
    // device can have effects of its own (a serial port raises its lines).
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refused(st);
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    // Again on what was opened: the name may have changed in between.
    Opened r;
    if (::fstat(fd, &st) != 0) r = failed(errno);
    else if (!S_ISREG(st.st_mode)) r = refused(st);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) r = failed(errno);
    else if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) r = failed(errno);
    else r.fd = fd;
    if (r.fd < 0) ::close(fd);
    return r;
}

} // namespace zeb::platform
