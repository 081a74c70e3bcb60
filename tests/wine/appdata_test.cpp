// Settings and log written by the Windows build land in %APPDATA%\ZEB-TTY of
// the wine prefix, as the Linux build would write them, and read back the same.
#include "support/temp_data.h"
#include "wine/probes/appdata_sample.h"
#include "wine/wine_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zeb;

namespace {

std::string file_text(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(WineAppData, SettingsAndLogLandInAppDataAndReadBackByteForByte) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    const auto folder = wine.appdata() / "ZEB-TTY";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    test::TempDir tmp;
    // The program must find the folder through Windows' own APPDATA, not ours.
    unsetenv("APPDATA");
    const auto probe = wine.exe("tests/wine/probe_appdata.exe").string();

    const auto saved = wine.run({probe, "save"}, tmp.path);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string settings = file_text(folder / "settings.json");
    const std::string log = file_text(folder / "log.json");
    // The bytes the Linux build writes: UTF-8, line feeds, same numbers.
    EXPECT_EQ(settings, settings_to_json(test::appdata_settings()));
    EXPECT_EQ(log, log_to_json(test::appdata_log()));

    const auto loaded = wine.run({probe, "load"}, tmp.path);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const auto first_line = loaded.out.substr(0, loaded.out.find('\n'));
    EXPECT_EQ(first_line, "C:\\users\\" + wine.user_dir().filename().string() + "\\AppData\\Roaming\\ZEB-TTY");
    EXPECT_EQ(loaded.out, first_line + "\n--settings--\n" + settings + "\n--log--\n" + log);
    std::filesystem::remove_all(folder, ec);
}
