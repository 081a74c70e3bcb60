// The Windows program's screenshot mode under wine in a private Xvfb: the
// image lands where asked (a path outside the ANSI code page), at the
// window's size, with the demo signal decoded, drawn with the fonts shipped
// beside the program (wine has no Segoe UI); the data folder stays untouched.
#include "support/image.h"
#include "support/screenshot_judge.h"
#include "support/temp_data.h"
#include "support/xvfb.h"
#include "wine/wine_run.h"
#include "wine/wine_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace zeb;

namespace {

TEST(WineScreenshot, TheWindowsProgramWritesTheDecodedDemo) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    test::WineSession session(wine);
    test::TempDir tmp;
    // Wine sets APPDATA itself, from the prefix's user folder: that is the
    // folder screenshot mode must leave alone. (The wine tests run one at a
    // time: they share it.)
    const fs::path data = wine.appdata() / "ZEB-TTY";
    std::error_code ec;
    fs::remove_all(data, ec);
    const fs::path shot = tmp.path / "cartella è" / "nuova" / "schermata.png";

    const auto r = wine.run({wine.exe("src/zeb-tty.exe").string(), "--screenshot", test::windows_path(shot)}, tmp.path,
                            {{"DISPLAY", x.display()}}, 180.0);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_regular_file(shot)) << "no image at " << shot;
    const auto img = test::load_image(shot);
    ASSERT_TRUE(img.has_value()) << "not a PNG";
    test::expect_demo_screenshot(*img);
    // Screenshot mode reads and writes no data file, not even its claim.
    EXPECT_FALSE(fs::exists(data));
}

// Without a display wine can make no window: the program says why on its
// standard error and ends with status 1.
TEST(WineScreenshot, WithoutADisplayTheToolkitErrorAndStatusOne) {
    test::Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    test::WineSession session(wine);
    test::TempDir tmp;
    const auto r = wine.run({wine.exe("src/zeb-tty.exe").string(), "--screenshot", "shot.png"}, tmp.path, {}, 120.0);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind("ZEB-TTY: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(tmp.path / "shot.png"));
}

} // namespace
