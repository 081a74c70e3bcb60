// High DPI: the Windows program's screenshot at 150 % display scaling
// (LogPixels 144) against the one at 100 % (96), in a fresh prefix, on a
// screen big enough for the scaled window: the window is 1.5 times as large
// and its received text 1.5 times as tall and as wide, measured on the
// pictures (the rows from one line to the next, the columns of one line).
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

// The first two lines of received text, decoded before the screenshot's
// frames run ("[time] VRYRY...", "CQ CQ CQ DE ... PSE K", monospace, each
// line's white text starting at the height of its capitals): the rows from
// the first line's top to the second's, and the columns of the second's
// light text.
struct TextSize {
    int pitch = 0, columns = 0;
};

TextSize text_size(const test::LoadedImage& img) {
    const test::TextView v = test::text_view(img);
    const auto lines = received_lines(img, v);
    TextSize t;
    if (lines.size() < 2) return t;
    t.pitch = lines[1].first - lines[0].first;
    int left = v.x1, right = v.x0 - 1;
    for (int y = lines[1].first; y <= lines[1].second; ++y)
        for (int x = v.x0; x <= v.x1; ++x)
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

    const TextSize small = text_size(*at96), large = text_size(*at144);
    ASSERT_GT(small.pitch, 10) << "fewer than two lines of received text at 96 (" << (kept / "dpi-96.png") << ")";
    ASSERT_GT(large.pitch, 0) << "fewer than two lines of received text at 144 (" << (kept / "dpi-144.png") << ")";
    // 1.5 within what whole pixels make of it: a row either way from line to
    // line; across a line, each character's advance is grid-fitted to whole
    // pixels at its size (FreeType's hinting), up to half a pixel each way
    // per character at either scale.
    const double taller = static_cast<double>(large.pitch) / small.pitch;
    const double wider = static_cast<double>(large.columns) / small.columns;
    EXPECT_GT(taller, 1.35) << small.pitch << " -> " << large.pitch << " rows from line to line";
    EXPECT_LT(taller, 1.65) << small.pitch << " -> " << large.pitch << " rows from line to line";
    EXPECT_GT(wider, 1.3) << small.columns << " -> " << large.columns << " columns of one line";
    EXPECT_LT(wider, 1.7) << small.columns << " -> " << large.columns << " columns of one line";
}

} // namespace
