#pragma once
// Replacing a data file from a thread of its own, so that a big file (a log
// of 200 000 QSOs takes half a second to write) does not hold up the frame.
// Each save is a snapshot taken on the caller's thread; the worker turns it
// into text and replaces the file with replace_data_file, one save after
// the other. A save still waiting when a newer one comes is dropped: the
// newer snapshot holds everything it had.
#include "platform/ports/files.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zeb {

class BackgroundSave {
public:
    // The file's text, made on the worker from the snapshot it holds.
    using Render = std::function<std::string()>;

    explicit BackgroundSave(const FileOps& ops = system_file_ops());
    // Finishes what is waiting first: the last save is on disk when the
    // object is gone.
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // `failure` + the error is what take_failures gives if this save fails.
    void save(std::filesystem::path path, Render render, std::string failure);
    // The texts of the saves that failed since the last call, in order.
    std::vector<std::string> take_failures();
    // Until nothing waits and nothing is being written.
    void wait();
    // Something waits or is being written.
    bool busy();

private:
    struct Job {
        std::filesystem::path path;
        Render render;
        std::string failure;
    };
    void run();

    const FileOps& ops_;
    std::mutex m_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    bool writing_ = false;
    bool stop_ = false;
    std::vector<std::string> failures_;
    std::thread worker_; // last: started once the rest exists
};

} // namespace zeb
