/*
 * Reads and writes whole files on Windows, and replaces a file without ever writing into the old
 * one. A replacement goes to a new temporary file beside the target, is flushed and closed, and
 * only then is renamed over it. The write, flush and rename go through a FileOps table, so a
 * caller can supply its own. Failures travel as errno values, translated from Win32 codes where
 * needed, and leave the public functions as text.
 */
#include "platform/ports/files.h"

#include "platform/win32/open_regular.h"
#include "platform/win32/wide.h"
#include "util/path_utf8.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace zeb {

namespace fs = std::filesystem;

namespace {

std::ptrdiff_t system_write(int fd, const void* data, std::size_t size) {
    // _write returns an int, so one call is capped at INT_MAX: of 3000000000 bytes at most
    // 2147483647 go out, and the result tells the caller how many did.
    const unsigned chunk = size > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}

// The data reaches the disk before the rename makes it the file.
int system_fsync(int fd) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) {
        errno = h == INVALID_HANDLE_VALUE ? EBADF : win32::errno_of(GetLastError());
        return -1;
    }
    return 0;
}

// Replaces an existing file in one step, written through to the disk. A
// folder (an unreadable data file kept aside) can only be moved to a free name.
int system_rename(const char* from, const char* to) {
    const std::wstring wfrom = win32::widen(from), wto = win32::widen(to);
    const DWORD attrs = GetFileAttributesW(wfrom.c_str());
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    // The attributes are the source's. If they cannot be read, it is treated as a file.
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) flags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExW(wfrom.c_str(), wto.c_str(), flags)) {
        errno = win32::errno_of(GetLastError());
        return -1;
    }
    return 0;
}

// Windows says "access denied" where the target is a folder; the text that
// names the cause is more use to the operator.
int folder_aware(int err, const fs::path& target) {
    std::error_code ec;
    // The error_code overload does not throw; a failed query leaves the original error standing.
    return err == EACCES && fs::is_directory(target, ec) ? EISDIR : err;
}

// A new temporary file beside `path`, never an existing one.
int create_temp(const fs::path& path, fs::path& name) {
    std::random_device rd;
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".tmp-";
        for (int i = 0; i < 6; ++i) suffix += digits[rd() % 36];
        name = path;
        name += utf8_path(suffix);
        const int fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                              _S_IREAD | _S_IWRITE);
        // Only a name already taken is worth another try. Any other error returns at once, with
        // errno still set for the caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

std::string errno_text(int e) { return std::generic_category().message(e); }

namespace {

std::ptrdiff_t system_read(int fd, void* buf, std::size_t size) {
    return _read(fd, buf, size > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(size));
}

// Zero covers an empty file, one that is not regular and a failed query alike.
std::size_t size_of(int fd) {
    struct _stat64 st {};
    if (_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFREG) != 0 && st.st_size > 0)
        return static_cast<std::size_t>(st.st_size);
    return 0;
}

} // namespace

FileRead read_file(const fs::path& path, std::size_t max_bytes) {
    FileRead r;
    const platform::Opened opened = platform::open_regular(path, _O_RDONLY);
    const int fd = opened.fd;
    if (fd < 0) {
        // Lets the caller tell an absent file from one that cannot be read.
        r.missing = opened.err == ENOENT;
        r.error = opened.error;
        return r;
    }
    std::string text;
    const int err = read_all(fd, text, size_of(fd), system_read, max_bytes);
    _close(fd);
    if (err != 0) {
        text = std::string(); // the memory back before anything else is tried
        r.error = errno_text(err);
        return r;
    }
    r.text = std::move(text);
    return r;
}

const FileOps& system_file_ops() {
    static const FileOps ops{system_write, system_fsync, system_rename};
    return ops;
}

std::string replace_file(const fs::path& link_or_file, std::string_view text, const FileOps& ops) {
    // The temporary file is made beside this path, so the rename stays within one folder.
    fs::path path = replacement_target(link_or_file);
    std::error_code ec;
    fs::path name;
    const int fd = create_temp(path, name);
    if (fd < 0) return errno_text(errno);
    int err = write_all(fd, text, ops);
    if (err == 0 && ops.fsync(fd) != 0) err = errno;
    // Closed even after an error, and before the rename, since Windows will not move a file held
    // open this way. The first error is the one kept.
    if (_close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ops.rename(path_utf8(name).c_str(), path_utf8(path).c_str()) != 0) err = folder_aware(errno, path);
    if (err != 0) {
        // The error is already in err, so whatever the unlink does to errno is harmless.
        _wunlink(name.c_str());
        return errno_text(err);
    }
    return {};
}

std::string write_file(const fs::path& path, std::string_view text) {
    // Truncates on opening: unlike with replace_file, a failed write has already lost the old
    // content.
    const platform::Opened opened = platform::open_regular(path, _O_WRONLY | _O_CREAT | _O_TRUNC);
    const int fd = opened.fd;
    // With no error number, the refusal is explained only by the text from open_regular.
    if (fd < 0) return opened.err != 0 ? errno_text(folder_aware(opened.err, path)) : opened.error;
    int err = write_all(fd, text, system_file_ops());
    if (_close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? std::string() : errno_text(err);
}

} // namespace zeb
