// The system's file dialogs of the Windows build, in a window session: wine
// in a private Xvfb runs the dialog tests of the Windows window tests, which
// skip themselves where no window can be made (the plain unit run).
#include "support/temp_data.h"
#include "support/xvfb.h"
#include "wine/wine_run.h"
#include "wine/wine_session.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;

namespace {

// The child's report, told apart from this test's own: CTest would take its
// "[  SKIPPED ]" lines for this test's.
std::string quoted(std::string s) {
    for (std::size_t at = 0; (at = s.find("[  ", at)) != std::string::npos;) s.replace(at, 1, "(");
    return s;
}

TEST(WineDialogs, OpenAnswerAndCloseOnTheirOwnThread) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    test::WineSession session(wine);
    test::TempDir tmp;
    const auto r = wine.run({wine.exe("tests/window/window_platform_test.exe").string(),
                             "--gtest_filter=SystemDialogs.*"},
                            tmp.path, {{"DISPLAY", x.display()}}, 180.0);
    EXPECT_EQ(r.status, 0) << quoted(r.out) << r.err;
    EXPECT_NE(r.out.find("[       OK ] SystemDialogs."), std::string::npos) << quoted(r.out);
    EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << quoted(r.out);
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << quoted(r.out);
}

} // namespace
