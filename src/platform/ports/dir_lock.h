#pragma once
// An exclusive claim on a folder among processes, held through a lock file in
// it. The system drops the claim when the holder ends, however it ends, so a
// crash never leaves the folder claimed.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zeb::platform {

class DirLock {
public:
    enum class State {
        None,       // not tried
        Held,       // this object holds the claim
        Busy,       // someone else holds it (another process, or another DirLock here)
        Failed,     // the folder takes files but this lock file cannot be opened or locked
                    // (a folder in its place, another user's file): `error` says why
        Unwritable, // the folder takes no file at all (missing, read-only): nothing could
                    // be written there anyway; `error` says why
    };

    DirLock() = default;
    // Claims through `lock_file` (created if missing, never removed), without
    // waiting: a claim held elsewhere gives Busy at once. Only a regular file
    // serves; it is opened without blocking (a FIFO in its place fails).
    static DirLock claim(const std::filesystem::path& lock_file);

    ~DirLock();
    DirLock(DirLock&& other) noexcept;
    DirLock& operator=(DirLock&& other) noexcept;
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    bool busy() const { return state_ == State::Busy; }
    // Whether the folder may be written: held, or past any claim since it
    // takes no file anyway (the writes then fail and say so themselves).
    // Busy and Failed keep this copy from writing: a claim it cannot take may
    // be one another copy cannot take either, and both would write.
    bool may_write() const { return state_ == State::Held || state_ == State::Unwritable; }
    const std::string& error() const { return error_; }

private:
    // The open lock file: a descriptor or a HANDLE, -1 when none.
    std::intptr_t handle_ = -1;
    State state_ = State::None;
    std::string error_;
};

} // namespace zeb::platform
