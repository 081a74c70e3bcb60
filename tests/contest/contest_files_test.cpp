// The two files read from a folder at start and again when they change; a
// malformed country file keeps the table read before.
#include "contest/contest_files.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const hawaii = "Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6,NH6;\n";
const char* const two = "Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6,NH6;\n"
                        "Canary Islands: 33: 36: AF: 28.32: 15.85: 0.0: EA8:\n    EA8;\n";

// Writes the file with a time of its own, so that a change is seen whatever the clock's grain.
void write(const fs::path& file, const std::string& text, int second) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(file, fs::file_time_type(std::chrono::seconds(1'700'000'000 + second)));
}

struct Polling {
    ContestFiles files;
    std::chrono::steady_clock::time_point now{};
    explicit Polling(const fs::path& folder) : files(folder) {}
    // One look a second later, and the reading it started.
    std::vector<ContestFilesNews> look() {
        now += 1s;
        auto news = files.poll(now);
        auto more = files.finish();
        news.insert(news.end(), more.begin(), more.end());
        return news;
    }
};

TEST(ContestFiles, NothingWithoutTheFiles) {
    test::TempDir dir;
    Polling p(dir.path);
    EXPECT_TRUE(p.look().empty());
    EXPECT_EQ(p.files.countries(), nullptr);
    EXPECT_EQ(p.files.known_calls(), nullptr);
}

TEST(ContestFiles, ReadAtStartAndAgainWhenChanged) {
    test::TempDir dir;
    write(dir.path / "cty.dat", hawaii, 1);
    write(dir.path / "MASTER.SCP", "KH6ABC\nEA8XYZ\n", 1);
    Polling p(dir.path);
    auto news = p.look();
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].text, "cty.dat letto: 1 paese");
    EXPECT_EQ(news[1].text, "MASTER.SCP letto: 2 nominativi");
    ASSERT_NE(p.files.countries(), nullptr);
    EXPECT_FALSE(p.files.countries()->lookup("EA8XYZ"));
    EXPECT_TRUE(p.files.known_calls()->contains("EA8XYZ"));

    EXPECT_TRUE(p.look().empty()); // unchanged: not read again

    write(dir.path / "cty.dat", two, 2);
    news = p.look();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].text, "cty.dat letto: 2 paesi");
    EXPECT_TRUE(p.files.countries()->lookup("EA8XYZ"));

    // A malformed file: the message names the line, the table read before stays.
    write(dir.path / "cty.dat", std::string(two) + "Broken: 99: 1: EU: 0: 0: 0: X:\n    X;\n", 3);
    news = p.look();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_TRUE(news[0].error);
    EXPECT_EQ(news[0].text, "cty.dat, riga 5: zona CQ «99» non valida (resta la tabella letta prima)");
    ASSERT_NE(p.files.countries(), nullptr);
    EXPECT_TRUE(p.files.countries()->lookup("EA8XYZ"));

    // Gone: nothing is shown any more, nothing to read.
    fs::remove(dir.path / "cty.dat");
    fs::remove(dir.path / "MASTER.SCP");
    news = p.look();
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].file, "cty.dat");
    EXPECT_EQ(news[1].file, "MASTER.SCP");
    EXPECT_TRUE(news[0].text.empty() && news[1].text.empty());
    EXPECT_EQ(p.files.countries(), nullptr);
    EXPECT_EQ(p.files.known_calls(), nullptr);
}

TEST(ContestFiles, MalformedFirstFileLeavesNoTable) {
    test::TempDir dir;
    write(dir.path / "cty.dat", "Broken: 9: 1: EU: 0: 0: 0:\n", 1);
    Polling p(dir.path);
    const auto news = p.look();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].text, "cty.dat, riga 1: riga di paese con meno di otto campi separati da «:»");
    EXPECT_EQ(p.files.countries(), nullptr);
}

TEST(ContestFiles, LooksAtMostOnceASecond) {
    test::TempDir dir;
    Polling p(dir.path);
    EXPECT_TRUE(p.look().empty());
    write(dir.path / "MASTER.SCP", "KH6ABC\n", 1);
    EXPECT_TRUE(p.files.poll(p.now + 500ms).empty());
    EXPECT_TRUE(p.files.finish().empty()); // no reading was started
    EXPECT_EQ(p.look().size(), 1u);
}

} // namespace
} // namespace zeb
