/*
 * Hands file writes to one worker thread through a single waiting slot. save fills the slot, run
 * empties it and writes with the lock released, and errors collect until take_failures. The mutex
 * guards the slot, both flags and the failures.
 */
#include "store/background_save.h"

#include "store/data_file.h"

#include <cerrno>
#include <new>
#include <utility>

namespace zeb {

BackgroundSave::BackgroundSave(const FileOps& ops) : ops_(ops), worker_([this] { run(); }) {}

BackgroundSave::~BackgroundSave() {
    wait();
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundSave::save(std::filesystem::path path, Render render, std::string failure) {
    {
        std::lock_guard lock(m_);
        waiting_ = Job{std::move(path), std::move(render), std::move(failure)};
    }
    changed_.notify_all();
}

std::vector<std::string> BackgroundSave::take_failures() {
    std::lock_guard lock(m_);
    return std::exchange(failures_, {});
}

void BackgroundSave::wait() {
    std::unique_lock lock(m_);
    // Both are tested because run empties the slot before it writes.
    changed_.wait(lock, [&] { return !waiting_ && !writing_; });
}

bool BackgroundSave::busy() {
    std::lock_guard lock(m_);
    return waiting_ || writing_;
}

void BackgroundSave::run() {
    std::unique_lock lock(m_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || waiting_; });
        // Testing the slot rather than stop_ lets a job still queued at shutdown be written first.
        if (!waiting_) return; // stopped, with nothing left
        Job job = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        std::string error;
        try {
            error = replace_data_file(job.path, job.render(), ops_);
        } catch (const std::bad_alloc&) {
            // An exception leaving the thread would end the program, so lack of memory is reported
            // like a failed write.
            error = errno_text(ENOMEM);
        }
        const std::string failure = std::move(job.failure);
        job = Job{}; // the snapshot's memory back before the next one
        lock.lock();
        writing_ = false;
        if (!error.empty()) failures_.push_back(failure + error);
        // The worker and callers of wait share this condition, so all are woken.
        changed_.notify_all();
    }
}

} // namespace zeb
