// High DPI: the Windows program's screenshot at 150 % display scaling
// (LogPixels 144) against the one at 100 % (96), in a fresh prefix, on a
// screen big enough for the scaled window: the window is 1.5 times as large
// and its received text 1.5 times as tall and as wide, measured on the
// pictures (the rows three lines of text cover, the columns of one line).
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

// Text of the view's light colours (received text, program messages; not
// the yellow call signs) covering at least half a pixel: nearer the text
// colour than the view's background.
bool light_text(const std::uint8_t* p) {
    const int background = test::TEXT_FRAME.r + test::TEXT_FRAME.g + test::TEXT_FRAME.b;
    const int text = test::RECEIVED.r + test::RECEIVED.g + test::RECEIVED.b;
    return p[0] + p[1] + p[2] > (background + text) / 2 && p[2] >= p[1];
}

// The bands of rows holding text in the text view: first and last row of each.
std::vector<std::pair<int, int>> text_bands(const test::LoadedImage& img) {
    const test::TextView v = test::text_view(img);
    std::vector<std::pair<int, int>> bands;
    for (int y = v.y0; y <= v.y1; ++y) {
        bool any = false;
        for (int x = v.x0; x <= v.x1 && !any; ++x)
            any = light_text(img.pixel(static_cast<std::size_t>(y) * img.width + x));
        if (!any) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// The first three lines of text, decoded before the screenshot's frames
// run: the rows from the first line's top to the third line's bottom, and
// the columns of the third line ("CQ CQ CQ DE ... PSE K", monospace).
struct TextSize {
    int rows = 0, columns = 0;
};

TextSize text_size(const test::LoadedImage& img) {
    const auto bands = text_bands(img);
    TextSize t;
    if (bands.size() < 3) return t;
    t.rows = bands[2].second - bands[0].first + 1;
    int left = img.width, right = -1;
    for (int y = bands[2].first; y <= bands[2].second; ++y)
        for (int x = 0; x < img.width; ++x)
            if (light_text(img.pixel(static_cast<std::size_t>(y) * img.width + x))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    t.columns = right - left + 1;
    return t;
}

TEST(WineDpi, At144LogPixelsTheWindowAndItsTextAreOneAndAHalfTimesAsLarge) {
    test::FreshPrefix fresh;
    const test::Wine& wine = fresh.wine();
    ASSERT_TRUE(wine.ok()) << wine.error();
    test::Xvfb x("2400x1600");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const auto shot = [&](const std::string& name) {
        const fs::path out = fresh.dir() / name;
        const auto r = fresh.run({wine.exe("src/zeb-tty.exe").string(), "--screenshot", test::windows_path(out)},
                                 {{"DISPLAY", x.display()}}, 180.0);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::load_image(out);
    };

    const auto at96 = shot("96.png");
    const auto set = fresh.run(
        {"reg", "add", R"(HKCU\Control Panel\Desktop)", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"});
    ASSERT_EQ(set.status, 0) << set.err;
    const auto at144 = shot("144.png");
    ASSERT_TRUE(at96 && at144) << "no screenshot";

    EXPECT_EQ(at96->width, 1360);
    EXPECT_EQ(at96->height, 860);
    EXPECT_EQ(at144->width, 2040);
    EXPECT_EQ(at144->height, 1290);

    const TextSize small = text_size(*at96), large = text_size(*at144);
    ASSERT_GT(small.rows, 30) << "fewer than three lines of text at 96";
    ASSERT_GT(small.columns, 200);
    // 1.5, within what rounding to whole pixels at either end can make of it.
    const double taller = static_cast<double>(large.rows) / small.rows;
    const double wider = static_cast<double>(large.columns) / small.columns;
    EXPECT_GT(taller, 1.4) << small.rows << " -> " << large.rows << " rows";
    EXPECT_LT(taller, 1.6) << small.rows << " -> " << large.rows << " rows";
    EXPECT_GT(wider, 1.45) << small.columns << " -> " << large.columns << " columns";
    EXPECT_LT(wider, 1.55) << small.columns << " -> " << large.columns << " columns";
}

} // namespace
