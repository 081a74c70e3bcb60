// The serial ports the Windows program offers come from the registry's list
// of the ports that exist (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM), in a fresh
// prefix: the COM1 wine puts there removed, COM27 and COM3 added, exactly
// those two are offered, by number; without the key, COM1-COM20.
#include "wine/fresh_prefix.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;

namespace {

const std::string KEY = R"(HKLM\HARDWARE\DEVICEMAP\SERIALCOMM)";

TEST(WinePorts, TheRegistrysPortsByNumberElseTheFirstTwenty) {
    test::FreshPrefix fresh;
    const test::Wine& wine = fresh.wine();
    ASSERT_TRUE(wine.ok()) << wine.error();
    // HARDWARE is rebuilt whenever the prefix's server starts: it stays up
    // until the end of the test, so that the edits below are what the probe reads.
    test::Wine::run_native({test::Wine::server_of(wine.program()), "-p"}, fresh.dir(), fresh.env(), 60.0);
    const auto reg = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"reg"};
        argv.insert(argv.end(), args.begin(), args.end());
        return fresh.launch(argv, {}, 60.0);
    };
    const std::string probe = wine.exe("tests/wine/probe_ports.exe").string();

    const auto before = reg({"query", KEY});
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_NE(before.out.find("\\Device\\Serial0"), std::string::npos) << before.out;
    EXPECT_EQ(reg({"delete", KEY, "/v", "\\Device\\Serial0", "/f"}).status, 0);
    EXPECT_EQ(reg({"add", KEY, "/v", "\\Device\\VCP0", "/t", "REG_SZ", "/d", "COM27", "/f"}).status, 0);
    EXPECT_EQ(reg({"add", KEY, "/v", "\\Device\\Serial2", "/t", "REG_SZ", "/d", "COM3", "/f"}).status, 0);
    const auto listed = fresh.launch({probe}, {}, 60.0);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "COM3\nCOM27\n");

    EXPECT_EQ(reg({"delete", KEY, "/f"}).status, 0);
    const auto fallback = fresh.launch({probe}, {}, 60.0);
    std::string twenty;
    for (int n = 1; n <= 20; ++n) twenty += "COM" + std::to_string(n) + "\n";
    EXPECT_EQ(fallback.out, twenty);
}

} // namespace
