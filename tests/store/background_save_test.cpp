// Saves on a thread of their own: the caller goes on at once, the saves are
// written in order with the same atomic replacement, a failure comes back
// as its text, and nothing waiting is lost when the saver ends.
#include "store/background_save.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

using namespace zeb;
namespace fs = std::filesystem;

namespace {

// Writes wait at a gate the test opens; ENOSPC while `full`.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    bool full = false;
    int writes_started = 0;
};
Gate gate;

std::ptrdiff_t gated_write(int fd, const void* data, std::size_t n) {
    {
        std::unique_lock lock(gate.m);
        ++gate.writes_started;
        gate.cv.notify_all();
        gate.cv.wait(lock, [] { return gate.open; });
        if (gate.full) {
            errno = ENOSPC;
            return -1;
        }
    }
    return system_file_ops().write(fd, data, n);
}

const FileOps& gated_ops() {
    static const FileOps ops{gated_write, system_file_ops().fsync, system_file_ops().rename};
    return ops;
}

void set_gate(bool open, bool full = false) {
    std::lock_guard lock(gate.m);
    gate.open = open;
    gate.full = full;
    gate.cv.notify_all();
}

void wait_writing(int n) {
    std::unique_lock lock(gate.m);
    gate.cv.wait(lock, [&] { return gate.writes_started >= n; });
}

BackgroundSave::Render text(std::string t) {
    return [t] { return t; };
}

} // namespace

TEST(BackgroundSave, TheCallerGoesOnWhileTheFileIsWritten) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    test::spit(file, "[0]");
    gate.writes_started = 0;
    set_gate(false);
    BackgroundSave saver(gated_ops());
    saver.save(file, text("[1]"), "");
    wait_writing(1); // held in the middle of the write
    EXPECT_TRUE(saver.busy());
    EXPECT_EQ(test::slurp(file), "[0]") << "the old file stays whole until the new one is in";
    // Two more while the first is held: the newer replaces the one waiting.
    saver.save(file, text("[2]"), "");
    saver.save(file, text("[3]"), "");
    set_gate(true);
    saver.wait();
    EXPECT_FALSE(saver.busy());
    EXPECT_EQ(test::slurp(file), "[3]");
    EXPECT_EQ(gate.writes_started, 2) << "the one replaced while waiting is not written";
    EXPECT_TRUE(saver.take_failures().empty());
}

TEST(BackgroundSave, AFailureComesBackAsItsText) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    test::spit(file, "[0]");
    set_gate(true, true);
    BackgroundSave saver(gated_ops());
    saver.save(file, text("[1]"), "QSO con QQ2ABC salvato in memoria, ma log.json non è stato scritto: ");
    saver.wait();
    EXPECT_EQ(saver.take_failures(), std::vector<std::string>{"QSO con QQ2ABC salvato in memoria, ma log.json non è "
                                                              "stato scritto: " +
                                                              std::generic_category().message(ENOSPC)});
    EXPECT_TRUE(saver.take_failures().empty());
    EXPECT_EQ(test::slurp(file), "[0]");
    set_gate(true, false);
}

TEST(BackgroundSave, TheLastSaveIsWrittenBeforeTheSaverEnds) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    set_gate(true);
    {
        BackgroundSave saver;
        for (int i = 0; i < 50; ++i) saver.save(file, text("[" + std::to_string(i) + "]"), "");
    }
    EXPECT_EQ(test::slurp(file), "[49]");
}
