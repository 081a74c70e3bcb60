// The data folder's claim within one process, on every system (the claim
// across processes, killed holder included, is in test_two_copies.cpp).
#include "platform/ports/dir_lock.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

using namespace zeb;
using platform::DirLock;

TEST(DirLock, OneHolderAtATimeAndTheClaimEndsWithIt) {
    test::TempDir tmp;
    const auto file = tmp.path / "zeb-tty.lock";
    auto mine = DirLock::claim(file);
    ASSERT_TRUE(mine.held()) << mine.error();
    // A second claim, even from the same process, is refused at once.
    const auto second = DirLock::claim(file);
    EXPECT_EQ(second.state(), DirLock::State::Busy);
    EXPECT_TRUE(second.error().empty());

    // Moving keeps the claim; the moved-from object holds nothing.
    DirLock moved = std::move(mine);
    EXPECT_TRUE(moved.held());
    EXPECT_TRUE(DirLock::claim(file).busy());
    moved = DirLock{};
    EXPECT_TRUE(DirLock::claim(file).held());
    // The lock file stays, for the next holder.
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A folder that is not there takes no file: nothing could be written, so
// there is nothing to keep from writing.
TEST(DirLock, AFolderThatIsNotThereIsUnwritableWithTheSystemsText) {
    test::TempDir tmp;
    const auto failed = DirLock::claim(tmp.path / "missing" / "zeb-tty.lock");
    EXPECT_EQ(failed.state(), DirLock::State::Unwritable);
    EXPECT_FALSE(failed.error().empty());
    EXPECT_FALSE(failed.held());
    EXPECT_TRUE(failed.may_write());
}

// A folder in the lock file's place, in a folder that takes files: the
// claim fails, with the system's reason, and keeps this copy from writing.
TEST(DirLock, AFolderInPlaceOfTheLockFileFailsAndKeepsFromWriting) {
    test::TempDir tmp;
    std::filesystem::create_directory(tmp.path / "zeb-tty.lock");
    const auto failed = DirLock::claim(tmp.path / "zeb-tty.lock");
    EXPECT_EQ(failed.state(), DirLock::State::Failed);
    EXPECT_FALSE(failed.error().empty());
    EXPECT_FALSE(failed.may_write());
    EXPECT_TRUE(DirLock::claim(tmp.path / "other.lock").may_write());
}
