// The Windows window tests that need a window session, run by wine in a
// private Xvfb: the system's file dialogs, and the screenshot window kept
// below the others. They skip themselves where no window can be made (the
// plain unit run of the Windows build), so here none may skip.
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

// Runs the Windows test program's `suite` on a display; all of it must pass.
void run_on_display(const std::string& program, const std::string& suite) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    test::WineSession session(wine);
    test::TempDir tmp;
    const auto r = wine.run({wine.exe(program).string(), "--gtest_filter=" + suite + ".*"}, tmp.path,
                            {{"DISPLAY", x.display()}}, 180.0);
    EXPECT_EQ(r.status, 0) << quoted(r.out) << r.err;
    EXPECT_NE(r.out.find("[       OK ] " + suite + "."), std::string::npos) << quoted(r.out);
    EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << quoted(r.out);
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << quoted(r.out);
}

TEST(WineWindowSession, FileDialogsOpenAnswerAndCloseOnTheirOwnThread) {
    run_on_display("tests/window/window_platform_test.exe", "SystemDialogs");
}

TEST(WineWindowSession, TheScreenshotWindowStaysBelowTheOthers) {
    run_on_display("tests/window/window_native_test.exe", "StayBelow");
}

TEST(WineWindowSession, ALogoffRunsTheNormalExitFirst) {
    run_on_display("tests/window/window_native_test.exe", "SessionEnd");
}

} // namespace
