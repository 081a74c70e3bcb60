// The Windows programs and the installer carry what Explorer shows (version,
// icon) and what Windows reads before the program runs (the manifest), as
// Windows' own calls read them back under wine (probes/resources.cpp): the
// project's version, Italian strings, the icon at 16, 32, 48 and 256 pixels,
// per-monitor DPI awareness, UTF-8 as the code page, common controls 6.
#include "support/temp_data.h"
#include "wine/wine_run.h"
#include "wine/wine_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace zeb;

namespace {

const std::string VERSION = ZEB_PROJECT_VERSION;

// The probe's "key=value" lines, per file.
std::map<std::string, std::map<std::string, std::string>> read_back(const test::Wine& wine,
                                                                     const std::vector<std::string>& files) {
    test::TempDir tmp;
    std::vector<std::string> argv{wine.exe("tests/wine/probe_resources.exe").string()};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto r = wine.run(argv, tmp.path, {}, 60.0);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::map<std::string, std::string>> all;
    std::istringstream in(r.out);
    std::string line, file;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a Windows text stream
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "File")
            file = value;
        else
            all[file][key] = value;
    }
    return all;
}

TEST(WineResources, ProgramsAndInstallerCarryVersionIconAndManifest) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::WineSession session(wine);
    const char* dist = std::getenv("ZEB_DIST_DIR");
    const std::string setup =
        (fs::path(dist && *dist ? dist : ZEB_DEFAULT_DIST_DIR) / ("zeb-tty-setup-" + VERSION + ".exe")).string();
    const std::string gui = wine.exe("src/zeb-tty.exe").string(), cli = wine.exe("src/zeb-tty-cli.exe").string();
    ASSERT_TRUE(fs::is_regular_file(setup)) << setup << " missing (make windows)";
    auto all = read_back(wine, {gui, cli, setup});

    for (const std::string& file : {gui, cli, setup}) {
        SCOPED_TRACE(file);
        auto& v = all[file];
        EXPECT_EQ(v["FixedVersion"], VERSION + ".0");
        EXPECT_EQ(v["ProductVersion"], VERSION);
        EXPECT_EQ(v["FileVersion"], VERSION);
        EXPECT_EQ(v["ProductName"], "ZEB-TTY");
        EXPECT_EQ(v["Translation"].substr(0, 4), "0410") << "not Italian";
        EXPECT_EQ(v["CompanyName"], "Progetto ZEB-TTY");
        EXPECT_EQ(v["IconSizes"], "16 32 48 256");
        EXPECT_NE(v["DpiAwareness"].find("PerMonitorV2"), std::string::npos);
        EXPECT_EQ(v["CommonControls"], "6.0.0.0");
    }
    for (const std::string& file : {gui, cli}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(all[file]["ActiveCodePage"], "UTF-8");
        EXPECT_EQ(all[file]["OriginalFilename"], fs::path(file).filename().string());
    }
    EXPECT_EQ(all[gui]["FileDescription"], "ZEB-TTY, terminale RTTY per radioamatori");
    EXPECT_EQ(all[setup]["OriginalFilename"], "zeb-tty-setup-" + VERSION + ".exe");
}

} // namespace
