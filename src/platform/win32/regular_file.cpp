/*
 * Opens existing disk files for reading and reads them at given offsets. All checks are made on
 * the open handle, not on the path, so they concern the very file that is read later. The handle
 * then passes into a C runtime descriptor, which the object owns and closes, and read_at gets the
 * handle back from it for ReadFile.
 */
#include "platform/ports/regular_file.h"

#include "platform/ports/files.h"

#include "platform/win32/wide.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zeb::platform {

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The same texts as the other systems give (the C library's, by errno).
Error system_error(unsigned long code) { return Error{std::strerror(win32::errno_of(code))}; }

} // namespace

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
    // Backup semantics: a folder opens too, and is refused below with its own text.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) return system_error(GetLastError());
    // Pipes, consoles and devices (NUL, COM1) are not disk files.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    if (!disk || !GetFileInformationByHandle(h, &info)) {
        // Only a failed information call has an error code to report, and it must be read before
        // CloseHandle can replace it. Zero marks the refusal of something that is not a disk file.
        const DWORD err = disk ? GetLastError() : 0;
        CloseHandle(h);
        if (err != 0) return system_error(err);
        return Error{NOT_REGULAR_TEXT};
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        CloseHandle(h);
        return Error{std::strerror(EISDIR)};
    }
    // On success the descriptor owns the handle, so _close releases both; until then each failure
    // path needs CloseHandle.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return Error{std::strerror(EMFILE)};
    }
    // The size at opening: high 1 and low 5 give 4294967301. read_at does not consult it.
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return RegularFile(fd, size);
}

// Leaving -1 in the source keeps its destructor from closing the moved descriptor.
RegularFile::RegularFile(RegularFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)), size_(o.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) _close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        size_ = o.size_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) _close(fd_);
}

// Positioned reads through OVERLAPPED offsets, as pread does: no shared file position.
Result<std::size_t> RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        ov.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = out.size() - done;
        // ReadFile counts in a DWORD, so each request is capped at 1 GiB; a 2.5 GiB buffer needs
        // at least three rounds.
        const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(handle_of(fd_), out.data() + done, want, &got, &ov)) {
            const DWORD err = GetLastError();
            // Reading at or past the end is no error here: the caller gets a count below
            // out.size(), possibly 0.
            if (err == ERROR_HANDLE_EOF) break;
            return system_error(err);
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

} // namespace zeb::platform
