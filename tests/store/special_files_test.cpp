// Files by name that are not regular files: every read and write refuses
// them at once, with a text, and leaves them as they were. A test that
// blocked would hang: the guard ends it.
#include "platform/ports/files.h"
#include "platform/ports/stdio_files.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace zeb;
namespace fs = std::filesystem;

namespace {

// The refusal, from any of the calls.
std::string refusal(const Result<std::FILE*>& r) {
    if (r) std::fclose(r.value());
    return r ? std::string() : r.error();
}

#ifndef _WIN32
bool names_a_fifo(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
#endif

} // namespace

TEST(SpecialFiles, EveryReadAndWriteRefusesThemWithoutWaiting) {
    test::TempDir tmp;
    const test::HangGuard guard(60);
    std::vector<fs::path> specials = test::special_files(tmp.path);
#ifndef _WIN32
    fs::create_symlink(specials.front(), tmp.path / "link-to-fifo.json");
    fs::create_symlink("/dev/zero", tmp.path / "link-to-zero.json");
    specials.push_back(tmp.path / "link-to-fifo.json");
    specials.push_back(tmp.path / "link-to-zero.json");
#endif
    const std::vector<std::pair<const char*, std::function<std::string(const fs::path&)>>> calls = {
        {"read_file", [](const fs::path& p) { return read_file(p).error; }},
        {"write_file", [](const fs::path& p) { return write_file(p, "x"); }},
        {"open_for_writing", [](const fs::path& p) { return refusal(platform::open_for_writing(p)); }},
        {"open_for_append", [](const fs::path& p) { return refusal(platform::open_for_append(p)); }},
#ifndef _WIN32
        {"replace_file", [](const fs::path& p) { return replace_file(p, "x"); }},
#endif
    };
    for (const fs::path& p : specials) {
        for (const auto& [name, call] : calls) {
            EXPECT_EQ(call(p), NOT_REGULAR_TEXT) << name << " " << p;
            EXPECT_FALSE(read_file(p).missing) << p;
        }
    }
#ifndef _WIN32
    EXPECT_TRUE(names_a_fifo(specials.front()));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp.path / "link-to-zero.json")));
    EXPECT_TRUE(fs::is_character_file(fs::status("/dev/zero")));
#endif
}

// Reads stop at their bound: a longer file is an error, not a long wait
// or all the memory.
TEST(SpecialFiles, ReadsStopAtTheirBound) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "log.json";
    test::spit(file, std::string(10, 'x'));
    EXPECT_EQ(read_file(file, 10).text, std::string(10, 'x'));
    const FileRead r = read_file(file, 9);
    EXPECT_FALSE(r.text);
    EXPECT_FALSE(r.missing);
    EXPECT_EQ(r.error, std::generic_category().message(EFBIG));
    EXPECT_EQ(read_file(file).text, std::string(10, 'x'));
}

// A regular file is emptied only once it is known to be one; appending keeps it.
TEST(SpecialFiles, RegularFilesStillOpen) {
    test::TempDir tmp;
    const fs::path file = tmp.path / "ricevuto.txt";
    test::spit(file, "uno\n");
    auto a = platform::open_for_append(file);
    ASSERT_TRUE(a) << a.error();
    std::fputs("due\n", a.value());
    std::fclose(a.value());
    EXPECT_EQ(test::slurp(file), "uno\ndue\n");
    auto w = platform::open_for_writing(file);
    ASSERT_TRUE(w) << w.error();
    std::fclose(w.value());
    EXPECT_EQ(test::slurp(file), "");
    EXPECT_EQ(refusal(platform::open_for_writing(tmp.path)), std::generic_category().message(EISDIR));
    EXPECT_TRUE(read_file(tmp.path / "missing").missing);
}
