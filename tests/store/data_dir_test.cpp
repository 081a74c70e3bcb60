/*
 * Checks where the program keeps its settings and log, and what happens the first time that folder
 * is needed. data_dir() picks a base folder from the environment, creates ZEB-TTY in it and copies
 * the files of an older Quillbox folder beside it, and load_settings() and load_log() trigger the
 * same steps. The existence of the new folder decides whether the copy runs, so the tests fill
 * Quillbox before the first call. The later tests save and load through the two JSON files and
 * look at the bytes on disk.
 */
#include "log/qso.h"
#include "settings/settings.h"
#include "support/data_env.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>


using namespace zeb;
namespace fs = std::filesystem;

namespace {

// Runs `body` with the working directory in `dir`.
template <class F> void in_directory(const fs::path& dir, F body) {
    // The working directory belongs to the whole process, so the old one is put back before the
    // next case runs.
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(old);
}

} // namespace

// The expected path is compared and the folder must also exist afterwards, since data_dir()
// creates what it names. An empty variable falls through to the next choice, and so does a
// relative XDG_DATA_HOME.
TEST(DataDir, BaseFolderByEnvironment) {
    test::TempDir tmp;
    struct Case {
        const char* what;
        std::optional<std::string> appdata, xdg, home;
        const char* expected;         // relative to tmp; "cwd" is the working folder
        const char* expected_windows; // Windows knows APPDATA only, then "."
    };
    // An absolute prefix, so that "rel" is the one relative value in the table.
    const std::string t = tmp.path.string();
    const std::vector<Case> cases = {
        {"APPDATA wins", t + "/roaming", t + "/xdg", t + "/home", "roaming/ZEB-TTY", "roaming/ZEB-TTY"},
        {"APPDATA used as written", t + "/roaming/./sub/..", t + "/xdg", t + "/home",
         "roaming/./sub/../ZEB-TTY", "roaming/./sub/../ZEB-TTY"},
        {"APPDATA outside ASCII", t + "/città Ω", t + "/xdg", t + "/home", "città Ω/ZEB-TTY", "città Ω/ZEB-TTY"},
        {"empty APPDATA counts as unset", "", t + "/xdg", t + "/home", "xdg/ZEB-TTY", "cwd"},
        {"XDG data home", std::nullopt, t + "/xdg", t + "/home", "xdg/ZEB-TTY", "cwd"},
        {"empty XDG data home", std::nullopt, "", t + "/home", "home/.local/share/ZEB-TTY", "cwd"},
        {"relative XDG data home", std::nullopt, "rel", t + "/home", "home/.local/share/ZEB-TTY", "cwd"},
        {"HOME only", std::nullopt, std::nullopt, t + "/home", "home/.local/share/ZEB-TTY", "cwd"},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "cwd", "cwd"},
    };
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    // cwd must exist before in_directory can enter it. roaming/sub must exist because POSIX
    // systems resolve "roaming/./sub/.." by really passing through sub.
    fs::create_directories(tmp.path / "cwd/sub");
    fs::create_directories(tmp.path / "roaming/sub");
    for (const Case& c : cases) {
        // The three variables are set or cleared in each case, so neither the environment of the
        // test run nor the case before decides the result.
        test::ScopedEnv env;
        env.set("APPDATA", c.appdata);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        fs::path got;
        in_directory(tmp.path / "cwd", [&] { got = data_dir(); });
        const std::string expected = windows ? c.expected_windows : c.expected;
        if (expected == "cwd") {
            // Path equality compares element by element without resolving anything, so this holds
            // only if the relative "./ZEB-TTY" itself is returned. The folder is then looked up
            // through tmp, as the working directory has changed back.
            EXPECT_EQ(got, fs::path(".") / "ZEB-TTY") << c.what;
            EXPECT_TRUE(fs::is_directory(tmp.path / "cwd" / "ZEB-TTY")) << c.what;
        } else {
            // The same comparison proves that "roaming/./sub/.." is not tidied up: a normalised
            // "roaming/ZEB-TTY" would not be equal.
            EXPECT_EQ(got, tmp.path / utf8_path(expected)) << c.what;
            EXPECT_TRUE(fs::is_directory(tmp.path / utf8_path(expected))) << c.what;
        }
    }
}

TEST(DataDir, MigratesRegularFilesFromQuillboxOnce) {
    test::DataFolder data;
    const fs::path old = data.base.path / "Quillbox";
    test::spit(old / "settings.json", R"({"my_call": "QQ2OLD"})");
    test::spit(old / "log.json", R"([{"call": "QQ9XYZ", "freq_khz": 7040}])");
    test::spit(old / "ricevuto-2026-12-17.txt", "RYRY\n");
    test::spit(old / "archivio/vecchio.json", "[]");
    fs::create_directory(old / "vuota");

    // The first call to need the data folder, so the copy happens inside it, before settings.json
    // is read.
    EXPECT_EQ(load_settings().my_call, "QQ2OLD");
    const fs::path dir = data.dir();
    EXPECT_EQ(test::slurp(dir / "log.json"), test::slurp(old / "log.json"));
    EXPECT_EQ(test::slurp(dir / "ricevuto-2026-12-17.txt"), "RYRY\n");
    EXPECT_FALSE(fs::exists(dir / "archivio"));
    EXPECT_FALSE(fs::exists(dir / "vuota"));
    const auto log = load_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].call, "QQ9XYZ");
    // The old folder is left as it was.
    EXPECT_TRUE(fs::exists(old / "settings.json"));
    EXPECT_TRUE(fs::exists(old / "archivio/vecchio.json"));

    // Once the data folder exists, later changes in Quillbox are not copied again.
    test::spit(old / "settings.json", R"({"my_call": "QQ2NEW"})");
    // With the file gone, a copy decided file by file would bring back QQ2NEW. The defaults come
    // back instead, because the folder is there.
    fs::remove(dir / "settings.json");
    EXPECT_EQ(load_settings().my_call, "N0CALL");
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
}

TEST(DataDir, NothingCopiedWhenTheDataFolderExists) {
    test::DataFolder data;
    // An empty folder is enough to stop the copy.
    fs::create_directories(data.dir());
    test::spit(data.base.path / "Quillbox/settings.json", R"({"my_call": "QQ2OLD"})");
    EXPECT_EQ(data_dir(), data.dir());
    EXPECT_FALSE(fs::exists(data.dir() / "settings.json"));
    EXPECT_EQ(load_settings().my_call, "N0CALL");
}

TEST(DataDir, NoQuillboxGivesAnEmptyFolderAndNoFile) {
    test::DataFolder data;
    const Settings s = load_settings();
    // Comparing the JSON texts covers each member that is written, not just the call sign.
    EXPECT_EQ(settings_to_json(s), settings_to_json(Settings{}));
    EXPECT_TRUE(load_log().empty());
    EXPECT_TRUE(fs::is_directory(data.dir()));
    EXPECT_TRUE(fs::is_empty(data.dir()));
}

TEST(DataDir, SettingsAndLogPersistThroughTheirFiles) {
    test::DataFolder data;
    Settings s;
    s.my_call = "QQ2ABC";
    s.tx_level = 0.1f;
    save_settings(s);
    EXPECT_EQ(test::slurp(data.dir() / "settings.json"), settings_to_json(s));
    EXPECT_EQ(load_settings().my_call, "QQ2ABC");

    QsoEntry q;
    q.call = "QQ9XYZ";
    q.freq_khz = 7040.5;
    // The same entry twice: equal entries are not merged, and both come back.
    EXPECT_EQ(save_log({q, q}), "");
    EXPECT_EQ(load_log(), (std::vector<QsoEntry>{q, q}));
    EXPECT_EQ(save_log({}), "");
    EXPECT_EQ(test::slurp(data.dir() / "log.json"), "[]");
}

TEST(DataDir, AByteOrderMarkBeforeTheJsonIsAccepted) {
    // Editors on Windows put one before UTF-8 text; the file is JSON all the same.
    test::DataFolder data;
    const std::string bom = "\xEF\xBB\xBF";
    test::spit(data.dir() / "settings.json", bom + R"({"my_call": "QQ2BOM"})");
    test::spit(data.dir() / "log.json", bom + R"([{"call": "QQ9BOM"}])");
    EXPECT_EQ(load_settings().my_call, "QQ2BOM");
    const auto log = load_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].call, "QQ9BOM");
    // Written back without it.
    EXPECT_EQ(save_log(log), "");
    // rfind with position 0 looks at the start alone, so a mark left in front of the bracket would
    // give npos.
    EXPECT_EQ(test::slurp(data.dir() / "log.json").rfind("[", 0), 0u);

    // Only one, and only at the very start.
    for (const std::string& before : {bom + bom, " " + bom, bom.substr(0, 2)}) {
        // Two marks, a mark after a space and the first two of its three bytes are each refused,
        // although the "{}" or "[]" that follows is valid.
        EXPECT_FALSE(settings_from_json(before + "{}")) << before;
        EXPECT_FALSE(log_from_json(before + "[]")) << before;
    }
    EXPECT_FALSE(settings_from_json("{}" + bom));
    EXPECT_FALSE(log_from_json("[]" + bom));
}
