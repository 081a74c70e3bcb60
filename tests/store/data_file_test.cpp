/*
 * Exercises the layer that puts files on disk. replace_file writes a temporary file, syncs it and
 * renames it over the target; its system calls come from a FileOps table, so a test can make one
 * step fail and keep the others real. The result is an empty string on success and the system's
 * error text otherwise. On top of that, a load that meets an invalid file notes its path, and the
 * next save through replace_data_file first moves that file to an ".illeggibile-" name, then
 * writes and clears the note. Temporary files left by an interrupted save are recognised by name
 * and removed.
 */
#include "store/data_file.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "support/data_env.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace zeb;
namespace fs = std::filesystem;

namespace {

// Each failing operation sets its errno, like the system call it replaces.
std::ptrdiff_t write_fails(int, const void*, std::size_t) {
    // The tests compare the returned text with the message for this value, so errno has to be set
    // along with the -1.
    errno = ENOSPC;
    return -1;
}
std::ptrdiff_t write_half(int fd, const void* p, std::size_t n) {
    // Halves each request but passes a single byte whole: 5 bytes go as 2, then 1, 1 and 1. Half
    // of 1 would be 0, and a caller that loops until everything is written would make no progress.
    return system_file_ops().write(fd, p, n > 1 ? n / 2 : n);
}
int fsync_fails(int) {
    errno = EIO;
    return -1;
}
int rename_fails(const char*, const char*) {
    // Also stands in for the failed move aside in WhenTheMoveFailsNothingIsWritten, since that
    // move goes through the same table.
    errno = EXDEV;
    return -1;
}

// errno values: the C library's texts (std::system_category is the Win32 codes on Windows).
std::string sys_text(int e) { return std::generic_category().message(e); }

} // namespace

// One case for each step, with the other two left real, so the failure is met after the earlier
// steps have truly happened. In the rename case a complete temporary file is already on disk and
// still has to be removed.
TEST(ReplaceFile, AFailureAtAnyStepLeavesTheOldFileWhole) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    const auto& sys = system_file_ops();
    struct Case {
        const char* what;
        FileOps ops;
        int error;
    };
    const std::vector<Case> cases = {
        {"write", {write_fails, sys.fsync, sys.rename}, ENOSPC},
        {"fsync", {sys.write, fsync_fails, sys.rename}, EIO},
        {"rename", {sys.write, sys.fsync, rename_fails}, EXDEV},
    };
    for (const Case& c : cases) {
        // Written again for each case, so that no case depends on what the one before left behind.
        test::spit(file, "old content");
        EXPECT_EQ(replace_file(file, "new content", c.ops), sys_text(c.error)) << c.what;
        EXPECT_EQ(test::slurp(file), "old content") << c.what;
        EXPECT_EQ(test::names_starting(tmp.path, "log.json.tmp").size(), 0u) << c.what << ": temp left";
    }
}

// The first call takes 50000 of the 100000 bytes, the next 25000, and so on; the rest must be sent
// from where the last write stopped.
TEST(ReplaceFile, ShortWritesAreCompleted) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "settings.json";
    const std::string text(100000, 'x');
    const auto& sys = system_file_ops();
    EXPECT_EQ(replace_file(file, text, {write_half, sys.fsync, sys.rename}), "");
    EXPECT_EQ(test::slurp(file), text);
}

#ifndef _WIN32 // file size limits (RLIMIT_FSIZE) are POSIX
// Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
// ignored, write returns -1 with EFBIG instead.
TEST(ReplaceFile, AFullDiskLeavesTheOldFileWhole) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    test::spit(file, "[]");
    // A file size limit makes the temporary file's write fail part-way, as a full disk would.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges. 4096 is less than the 10000 bytes to be written, so some
    // of them reach the temporary file before the failure.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later: the limit holds for the whole process, so it and the
    // signal handler are put back before anything else may write.
    const std::string err = replace_file(file, std::string(10000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(err, sys_text(EFBIG));
    EXPECT_EQ(test::slurp(file), "[]");
    EXPECT_EQ(test::names_starting(tmp.path, "log.json.tmp").size(), 0u);
}

#endif

TEST(ReplaceFile, MissingFolderIsReportedAndPermissionsAreKept) {
    test::TempDir tmp;
    // The folder is not created on the way: the save fails and nothing appears.
    EXPECT_EQ(replace_file(tmp.path / "nope" / "log.json", "[]"), sys_text(ENOENT));
    EXPECT_FALSE(fs::exists(tmp.path / "nope"));
#ifndef _WIN32 // permission bits; Windows files take the folder's rights

    const fs::path file = tmp.path / "settings.json";
    test::spit(file, "{}");
    // chmod is not subject to the umask, so the old file has exactly 0640 whatever mask the test
    // run has.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(replace_file(file, "{\"uos\":true}"), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(test::slurp(file), "{\"uos\":true}");
#endif
}

#ifndef _WIN32 // POSIX modes, umask and links
// Sets the umask for the lifetime of the object.
class ScopedUmask {
public:
    // umask returns the mask it replaces, and that is the value to restore.
    explicit ScopedUmask(mode_t m) : old_(::umask(m)) {}
    ~ScopedUmask() { ::umask(old_); }
    // A copy would set the old mask a second time, at the end of its own life.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// A new file gets 0666 without the bits of the umask: 027 leaves 0640, 077 leaves 0600. With an
// old file the mask plays no part: 0644 stays under 077, and 0600 is not widened under 0.
TEST(ReplaceFile, ANewFileTakesTheUmasksModeAnOldOneKeepsItsOwn) {
    struct Case {
        mode_t umask;
        std::optional<mode_t> existing; // the old file's mode, if there is one
        mode_t expected;
    };
    const Case cases[] = {
        {022, std::nullopt, 0644}, {077, std::nullopt, 0600}, {002, std::nullopt, 0664},
        {027, std::nullopt, 0640}, {077, 0644, 0644},          {0, 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", old file "
                                        << (c.existing ? *c.existing : 0));
        test::TempDir tmp;
        const fs::path file = tmp.path / "log.json";
        if (c.existing) {
            test::spit(file, "[]");
            ASSERT_EQ(::chmod(file.c_str(), *c.existing), 0);
        }
        // Set after the old file has been made, so replace_file is what runs under it. The
        // destructor restores the mask at the end of each case.
        ScopedUmask mask(c.umask);
        EXPECT_EQ(replace_file(file, "[ ]"), "");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // 07777 takes in the set-id and sticky bits too, so none of them may appear.
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(test::slurp(file), "[ ]");
    }
}

TEST(SaveLeftovers, OnlyOurTemporaryNamesAreRemoved) {
    test::TempDir tmp;
    const std::vector<std::string> ours = {"settings.json.tmp-Ab3xY9", "log.json.tmp-000000",
                                           "log.json.tmp-zzzzzz"};
    // A leftover is one of the given file names, then ".tmp-" and exactly six ASCII letters or
    // digits. These miss by one point each, such as five or seven characters, an underscore, a
    // longer file name in front, a name not asked for or something after the six.
    const std::vector<std::string> others = {
        "log.json",         "settings.json",       "log.json.tmp-Ab3xY",       "log.json.tmp-Ab3xY9z",
        "log.json.tmp-Ab_xY9", "log.json.tmp-",    "xlog.json.tmp-Ab3xY9",     "notes.txt.tmp-Ab3xY9",
        "log.json.illeggibile-20261218-0915", "log.json.tmp-Ab3xY9.bak", "ricevuto-2026-12-18.txt",
    };
    for (const auto& n : ours) test::spit(tmp.path / n, "x");
    for (const auto& n : others) test::spit(tmp.path / n, "x");
    // A folder and a link with our pattern, and our pattern one level down, stay.
    fs::create_directory(tmp.path / "log.json.tmp-dir123");
    // "dir123" and "lnk123" have the right six characters, so the kind of entry alone keeps them.
    // The link leads to a regular file, so the check must look at the link itself and not at its
    // target.
    fs::create_symlink(tmp.path / "log.json", tmp.path / "log.json.tmp-lnk123");
    test::spit(tmp.path / "sub" / "log.json.tmp-Ab3xY9", "x");

    EXPECT_EQ(remove_save_leftovers(tmp.path, {"settings.json", "log.json"}), ours.size());
    for (const auto& n : ours) EXPECT_FALSE(fs::exists(tmp.path / n)) << n;
    for (const auto& n : others) EXPECT_TRUE(fs::exists(tmp.path / n)) << n;
    EXPECT_TRUE(fs::is_directory(tmp.path / "log.json.tmp-dir123"));
    EXPECT_TRUE(fs::is_symlink(tmp.path / "log.json.tmp-lnk123"));
    EXPECT_TRUE(fs::exists(tmp.path / "sub" / "log.json.tmp-Ab3xY9"));
    // A folder that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(remove_save_leftovers(tmp.path / "missing", {"log.json"}), 0u);
}

TEST(SaveLeftovers, TheNamesReplaceFileUsesMatchThePattern) {
    // A save that dies between creating its temporary file and the rename
    // leaves exactly such a name: provoke one with a failing rename that
    // looks at the name before replace_file cleans up.
    test::TempDir tmp;
    // Static, so that the lambda can reach it without a capture.
    static std::string seen;
    const auto& sys = system_file_ops();
    const FileOps ops{sys.write, sys.fsync, [](const char* from, const char*) {
                          seen = fs::path(from).filename().string();
                          errno = EIO;
                          return -1;
                      }};
    // The end of the name can differ from save to save, so several are tried rather than one that
    // might match by luck.
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(replace_file(tmp.path / "log.json", "[]", ops), "");
        EXPECT_TRUE(is_save_leftover(seen, {"log.json"})) << seen;
    }
}

#endif
#ifndef _WIN32 // symbolic links need a privilege on Windows
// A rename onto the link's own path would put a regular file in its place and leave the target
// with the old text. The target has to be the file replaced, so its folder is also where a stray
// temporary file is looked for.
TEST(ReplaceFile, ALinkStaysALink) {
    test::TempDir tmp;
    const fs::path target = tmp.path / "sync" / "log.json";
    test::spit(target, "[]");
    fs::create_symlink(target, tmp.path / "log.json");
    EXPECT_EQ(replace_file(tmp.path / "log.json", "[{}]"), "");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp.path / "log.json")));
    EXPECT_EQ(test::slurp(target), "[{}]");
    EXPECT_EQ(test::names_starting(target.parent_path(), "log.json.tmp").size(), 0u);
}

#endif

TEST(WriteFile, ReportsTheSystemError) {
    test::TempDir tmp;
    EXPECT_EQ(write_file(tmp.path / "x/registro.adi", "a"), sys_text(ENOENT));
    EXPECT_EQ(write_file(tmp.path, "a"), sys_text(EISDIR));
    // The old text is longer than the new, so a write that did not truncate would leave its tail
    // behind.
    test::spit(tmp.path / "r.adi", "something much longer");
    EXPECT_EQ(write_file(tmp.path / "r.adi", "short"), "");
    EXPECT_EQ(test::slurp(tmp.path / "r.adi"), "short");
}

TEST(ReplaceFile, NamesOutsideAsciiAreUtf8) {
    // On Windows a narrow path is the ANSI code page: UTF-8 names must reach
    // the system as UTF-16, in every call.
    test::TempDir tmp;
    const fs::path folder = tmp.path / utf8_path("città €");
    fs::create_directories(folder);
    const fs::path file = folder / utf8_path("registro é.json");
    for (const std::string text : {"[1]", "[2]"}) {
        EXPECT_EQ(replace_file(file, text), "") << text;
        EXPECT_EQ(read_file(file).text, text);
    }
    EXPECT_EQ(write_file(folder / utf8_path("ü.adi"), "x"), "");
    // Noted by hand, without a failed load, so that the next write takes the move-aside path with
    // a name outside ASCII.
    note_unreadable(file);
    EXPECT_EQ(replace_data_file(file, "[3]"), "");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(path_utf8(e.path().filename()));
    // A directory is listed in no fixed order. Sorted by bytes, a name comes before a longer one
    // that begins with it, and "ü" comes after "r".
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "registro é.json");
    // 29 counts bytes, not characters: 9 for "registro " with its space, 2 for "é", 5 for ".json"
    // and 13 for ".illeggibile-".
    EXPECT_EQ(names[1].substr(0, 29), "registro é.json.illeggibile-");
    EXPECT_EQ(names[2], "ü.adi");
    EXPECT_EQ(read_file(file).text, "[3]");
    EXPECT_EQ(read_file(folder / utf8_path(names[1])).text, "[2]");
}

TEST(AsideName, UsesTheUtcMinute) {
    // 2026-12-18 09:15:59 UTC
    const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1797585359));
    // The seconds are dropped, not rounded: 09:15:59 still gives 0915.
    EXPECT_EQ(aside_path("/d/log.json", t), fs::path("/d/log.json.illeggibile-20261218-0915"));
}

TEST(UnreadableFiles, AnInvalidFileIsKeptAsideBeforeTheFirstWrite) {
    struct Case {
        const char* file;
        std::string content; // not a valid document of its kind
    };
    // Both kinds of damage: text that is not JSON, and JSON whose content does not fit, such as a
    // number out of range, a call that is not a string or an object in place of the list. One bad
    // entry refuses the whole log, the good one before it included.
    const std::vector<Case> cases = {
        {"settings.json", R"({"my_call": "QQ2ABC", "serial_digits": 300})"},
        {"settings.json", "\xff\xfe garbage"},
        {"log.json", R"([{"call": "QQ2ABC"}, {"call": 5}])"},
        {"log.json", R"({"call": "QQ2ABC"})"},
    };
    for (const Case& c : cases) {
        test::DataFolder data;
        const fs::path file = data.dir() / c.file;
        test::spit(file, c.content);
        const bool is_log = std::string(c.file) == "log.json";
        if (is_log) {
            EXPECT_TRUE(load_log().empty());
        } else {
            EXPECT_EQ(settings_to_json(load_settings()), settings_to_json(Settings{}));
        }
        // Reading alone changes nothing.
        EXPECT_EQ(test::slurp(file), c.content);
        // The note made by the load is what tells the next save to move the file first.
        EXPECT_TRUE(is_noted_unreadable(file));

        std::vector<QsoEntry> log(1);
        log[0].call = "QQ9NEW";
        Settings s;
        s.my_call = "QQ9NEW";
        // The first write moves the bad file and clears the note, and the second replaces the now
        // valid file in place. A note left standing would produce a second copy.
        for (int write = 0; write < 2; ++write) {
            if (is_log) {
                EXPECT_EQ(save_log(log), "");
            } else {
                save_settings(s);
            }
        }
        const auto aside = test::names_starting(data.dir(), std::string(c.file) + ".illeggibile-");
        ASSERT_EQ(aside.size(), 1u) << c.content;
        EXPECT_EQ(test::slurp(data.dir() / aside[0]), c.content);
        // The first copy has the plain name with nothing added: 8 characters for "log.json" and 26
        // for the ending make 34.
        EXPECT_EQ(aside[0].size(), std::string(c.file).size() + std::string(".illeggibile-20261218-0915").size());
        EXPECT_EQ(test::slurp(file), is_log ? log_to_json(log) : settings_to_json(s));
        EXPECT_FALSE(is_noted_unreadable(file));
    }
}

// Neither a missing file nor a valid one may be noted, or each ordinary save would leave a copy
// behind. Loads and saves alternate here because the note is made by loading.
TEST(UnreadableFiles, ValidOrMissingFilesAreReplacedInPlace) {
    test::DataFolder data;
    EXPECT_TRUE(load_log().empty()); // missing: nothing to keep
    EXPECT_EQ(save_log({}), "");
    EXPECT_TRUE(load_log().empty()); // valid
    EXPECT_EQ(save_log(std::vector<QsoEntry>(2)), "");
    save_settings(Settings{});
    load_settings();
    save_settings(Settings{});
    EXPECT_TRUE(test::names_starting(data.dir(), "log.json.illeggibile").empty());
    EXPECT_TRUE(test::names_starting(data.dir(), "settings.json.illeggibile").empty());
    EXPECT_EQ(load_log().size(), 2u);
}

TEST(UnreadableFiles, EarlierCopiesAreNeverOverwritten) {
    test::DataFolder data;
    const fs::path file = data.dir() / "log.json";
    // The three rounds normally fall within the same minute, so the time alone would give the
    // three copies one name.
    for (const std::string bad : {"[1]", "[2]", "[3]"}) {
        test::spit(file, bad);
        EXPECT_TRUE(load_log().empty());
        EXPECT_EQ(save_log({}), "");
    }
    auto aside = test::names_starting(data.dir(), "log.json.illeggibile-");
    std::vector<std::string> contents;
    for (const auto& n : aside) contents.push_back(test::slurp(data.dir() / n));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"[1]", "[2]", "[3]"}));
}

TEST(UnreadableFiles, WhenTheMoveFailsNothingIsWritten) {
    test::DataFolder data;
    const fs::path file = data.dir() / "log.json";
    test::spit(file, "not json");
    EXPECT_TRUE(load_log().empty());
    const auto& sys = system_file_ops();
    // The move aside comes first and fails, so its error is returned before any new content is put
    // in place. The note has to survive this, so that the next save tries the move again instead
    // of writing over the file.
    EXPECT_EQ(replace_data_file(file, "[]", {sys.write, sys.fsync, rename_fails}), sys_text(EXDEV));
    EXPECT_EQ(test::slurp(file), "not json");
    EXPECT_TRUE(is_noted_unreadable(file));
    EXPECT_EQ(save_log({}), "");
    EXPECT_EQ(test::slurp(file), "[]");
    EXPECT_EQ(test::names_starting(data.dir(), "log.json.illeggibile-").size(), 1u);
}

TEST(UnreadableFiles, AnUnreadableEntryIsKeptToo) {
    // A folder where log.json should be: it cannot be read, and it is moved
    // aside whole instead of being written over.
    test::DataFolder data;
    // spit creates the parent folders, so log.json itself becomes a folder here. A file cannot be
    // renamed over it, which is why the save depends on the move.
    test::spit(data.dir() / "log.json" / "inside.txt", "keep me");
    EXPECT_TRUE(load_log().empty());
    EXPECT_EQ(save_log({}), "");
    const auto aside = test::names_starting(data.dir(), "log.json.illeggibile-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::slurp(data.dir() / aside[0] / "inside.txt"), "keep me");
    EXPECT_EQ(test::slurp(data.dir() / "log.json"), "[]");
}
