#include "platform/ports/dir_lock.h"

#include "platform/win32/wide.h"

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

} // namespace

DirLock DirLock::claim(const std::filesystem::path& lock_file) {
    DirLock lock;
    // Not inherited: a program started later must not keep the claim alive.
    const HANDLE h = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        lock.state_ = State::Failed;
        lock.error_ = win32::error_text(GetLastError());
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
