#include "platform/ports/dir_lock.h"

#include "platform/ports/files.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb::platform {

namespace {

// The folder takes new files (for this user, on a writable file system).
bool folder_takes_files(const std::filesystem::path& lock_file) {
    const std::filesystem::path dir = lock_file.has_parent_path() ? lock_file.parent_path() : ".";
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace

DirLock DirLock::claim(const std::filesystem::path& lock_file) {
    DirLock lock;
    // Close-on-exec: a dialog program started later must not keep the claim
    // alive after we end. Non-blocking: a FIFO in its place must not hold up
    // the start.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int e = errno;
        lock.state_ = folder_takes_files(lock_file) ? State::Failed : State::Unwritable;
        lock.error_ = std::system_category().message(e);
        return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        lock.state_ = State::Failed;
        lock.error_ = NOT_REGULAR_TEXT;
        return lock;
    }
    // flock, not fcntl: its lock belongs to this open file, so closing another
    // descriptor of the same file elsewhere in the process does not drop it.
    int r = 0;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        const int e = errno;
        ::close(fd);
        lock.state_ = e == EWOULDBLOCK ? State::Busy : State::Failed;
        if (lock.state_ == State::Failed) lock.error_ = std::system_category().message(e);
        return lock;
    }
    lock.handle_ = fd;
    lock.state_ = State::Held;
    return lock;
}

DirLock::~DirLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_)); // closing the only descriptor releases the lock
}

DirLock::DirLock(DirLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), state_(std::exchange(other.state_, State::None)),
      error_(std::move(other.error_)) {}

DirLock& DirLock::operator=(DirLock&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        handle_ = std::exchange(other.handle_, -1);
        state_ = std::exchange(other.state_, State::None);
        error_ = std::move(other.error_);
    }
    return *this;
}

} // namespace zeb::platform
