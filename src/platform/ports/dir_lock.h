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
        None,   // not tried
        Held,   // this object holds the claim
        Busy,   // someone else holds it (another process, or another DirLock here)
        Failed, // the lock file could not be opened or locked; `error` says why
    };

    DirLock() = default;
    // Claims through `lock_file` (created if missing, never removed), without
    // waiting: a claim held elsewhere gives Busy at once.
    static DirLock claim(const std::filesystem::path& lock_file);

    ~DirLock();
    DirLock(DirLock&& other) noexcept;
    DirLock& operator=(DirLock&& other) noexcept;
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    bool busy() const { return state_ == State::Busy; }
    const std::string& error() const { return error_; }

private:
    // The open lock file: a descriptor or a HANDLE, -1 when none.
    std::intptr_t handle_ = -1;
    State state_ = State::None;
    std::string error_;
};

} // namespace zeb::platform
