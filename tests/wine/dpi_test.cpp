// High DPI: the Windows program's screenshot at 150 % display scaling
// (LogPixels 144) against the one at 100 % (96), in a fresh prefix, on a
// screen big enough for the scaled window: the window is 1.5 times as large
// and its received text 1.5 times as tall, measured on the pictures (the
// rows from one line to the next; not a line's width, which depends on how
// much of the demo was decoded when the picture was taken).
#include "support/image.h"
#include "support/screenshot_judge.h"
#include "support/xvfb.h"
#include "wine/fresh_prefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace zeb;

namespace {

// The lines of received text in the text view: bands of rows with glyph
// cores in the received text's colour (a gap of a row or two inside a line
// where the strokes thin out), first and last row of each.
std::vector<std::pair<int, int>> received_lines(const test::LoadedImage& img, const test::TextView& v) {
    std::vector<std::pair<int, int>> bands;
    for (int y = v.y0; y <= v.y1; ++y) {
        bool core = false;
        for (int x = v.x0; x <= v.x1 && !core; ++x)
            core = test::is(img.pixel(static_cast<std::size_t>(y) * img.width + x), test::RECEIVED);
        if (!core) continue;
        if (!bands.empty() && bands.back().second >= y - 3)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// The rows from the first line of received text to the second.
int line_pitch(const test::LoadedImage& img) {
    const auto lines = received_lines(img, test::text_view(img));
    return lines.size() < 2 ? 0 : lines[1].first - lines[0].first;
}

TEST(WineDpi, At144LogPixelsTheWindowAndItsTextAreOneAndAHalfTimesAsLarge) {
    test::FreshPrefix fresh;
    const test::Wine& wine = fresh.wine();
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::Xvfb x("2400x1600");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Kept in the build folder, for a look when the measures fail.
    const fs::path kept = fs::path(ZEB_BINARY_DIR) / "tests" / "wine";
    const auto shot = [&](const std::string& name) {
        const fs::path out = kept / name;
        std::error_code ec;
        fs::remove(out, ec);
        const auto r = fresh.run({wine.exe("src/zeb-tty.exe").string(), "--screenshot", test::windows_path(out)},
                                 {{"DISPLAY", x.display()}}, 180.0);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::load_image(out);
    };

    const auto at96 = shot("dpi-96.png");
    const auto set = fresh.run(
        {"reg", "add", R"(HKCU\Control Panel\Desktop)", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"});
    ASSERT_EQ(set.status, 0) << set.err;
    const auto at144 = shot("dpi-144.png");
    ASSERT_TRUE(at96 && at144) << "no screenshot";

    EXPECT_EQ(at96->width, 1360);
    EXPECT_EQ(at96->height, 860);
    EXPECT_EQ(at144->width, 2040);
    EXPECT_EQ(at144->height, 1290);

    const int small = line_pitch(*at96), large = line_pitch(*at144);
    ASSERT_GT(small, 10) << "fewer than two lines of received text at 96 (" << (kept / "dpi-96.png") << ")";
    ASSERT_GT(large, 0) << "fewer than two lines of received text at 144 (" << (kept / "dpi-144.png") << ")";
    // 1.5 within what whole pixels make of it: a row either way.
    const double taller = static_cast<double>(large) / small;
    EXPECT_GT(taller, 1.35) << small << " -> " << large << " rows from line to line";
    EXPECT_LT(taller, 1.65) << small << " -> " << large << " rows from line to line";
}

} // namespace
