#include "platform/ports/dir_lock.h"

#include "platform/ports/files.h"

#include "platform/win32/wide.h"

#include <string>
#include <utility>

#include <windows.h>

namespace zeb::platform {

namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

void release(std::intptr_t h) {
    // Closing the handle drops its lock; the system also drops it when the
    // process ends, however it ends.
    if (h != -1) CloseHandle(as_handle(h));
}

// The folder takes new files: a probe file can be made there (and goes
// again when closed). Access rights on Windows are lists, not bits, so
// making a file is the one sure test.
bool folder_takes_files(const std::filesystem::path& lock_file) {
    std::filesystem::path probe = lock_file;
    probe += L".probe-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(h);
    return true;
}

} // namespace

DirLock DirLock::claim(const std::filesystem::path& lock_file) {
    DirLock lock;
    // Not inherited: a program started later must not keep the claim alive.
    const HANDLE h = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        lock.state_ = folder_takes_files(lock_file) ? State::Failed : State::Unwritable;
        lock.error_ = win32::error_text(err);
        return lock;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) { // a device or a pipe by that name
        CloseHandle(h);
        lock.state_ = State::Failed;
        lock.error_ = NOT_REGULAR_TEXT;
        return lock;
    }
    // One byte far beyond any content: the lock file stays readable and
    // writable by whoever holds the claim.
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        CloseHandle(h);
        lock.state_ = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? State::Busy : State::Failed;
        if (lock.state_ == State::Failed) lock.error_ = win32::error_text(err);
        return lock;
    }
    lock.handle_ = reinterpret_cast<std::intptr_t>(h);
    lock.state_ = State::Held;
    return lock;
}

DirLock::~DirLock() { release(handle_); }

DirLock::DirLock(DirLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), state_(std::exchange(other.state_, State::None)),
      error_(std::move(other.error_)) {}

DirLock& DirLock::operator=(DirLock&& other) noexcept {
    if (this != &other) {
        release(handle_);
        handle_ = std::exchange(other.handle_, -1);
        state_ = std::exchange(other.state_, State::None);
        error_ = std::move(other.error_);
    }
    return *this;
}

} // namespace zeb::platform
