#include "app/model/screenshot.h"
#include "platform/window/gl_image.h"

#include "support/image.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using zeb::test::TempDir;

namespace {

// Odd sizes catch row-stride mistakes; every pixel differs from its neighbours.
zeb::Image pattern(int w, int h) {
    zeb::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.rgba.push_back(static_cast<std::uint8_t>(x * 7));
            img.rgba.push_back(static_cast<std::uint8_t>(y * 11));
            img.rgba.push_back(static_cast<std::uint8_t>((x + y) * 5));
            img.rgba.push_back(255);
        }
    return img;
}

std::string magic(const fs::path& p, std::size_t n) {
    std::ifstream f(p, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), static_cast<std::streamsize>(n));
    return s;
}

TEST(Screenshot, FormatFollowsExtensionAndFoldersAreCreated) {
    struct Case {
        const char* name;
        bool lossless;
        std::string head; // start of the file in that format ("" = no fixed magic)
    };
    const Case cases[] = {
        {"a/b/shot.png", true, "\x89PNG"},
        {"a/c/SHOT.PNG", true, "\x89PNG"},
        {"d/shot.bmp", true, "BM"},
        {"e/f/g/shot.tga", true, ""},
        {"h/shot.jpg", false, "\xFF\xD8\xFF"},
        {"i/shot.jpeg", false, "\xFF\xD8\xFF"},
    };
    TempDir dir;
    const zeb::Image img = pattern(37, 23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir.path / c.name;
        zeb::write_screenshot(p, img);
        ASSERT_TRUE(fs::is_regular_file(p));
        if (!c.head.empty()) {
            EXPECT_EQ(magic(p, c.head.size()), c.head);
        }
        auto back = zeb::test::load_image(p);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, 37);
        ASSERT_EQ(back->height, 23);
        if (c.lossless) {
            EXPECT_EQ(back->rgba, img.rgba);
        } else {
            // JPEG: close to the original on average, and not upside down.
            double err = 0;
            for (std::size_t i = 0; i < img.rgba.size(); ++i)
                err += std::abs(int(back->rgba[i]) - int(img.rgba[i]));
            EXPECT_LT(err / static_cast<double>(img.rgba.size()), 12.0);
            EXPECT_LT(std::abs(int(back->rgba[(22 * 37 + 2) * 4 + 1]) - 22 * 11), 40);
        }
    }
}

TEST(Screenshot, FailuresWriteNothingAndDoNotThrow) {
    TempDir dir;
    const zeb::Image img = pattern(8, 4);
    // An extension that names no known format.
    zeb::write_screenshot(dir.path / "x" / "shot.gif", img);
    EXPECT_FALSE(fs::exists(dir.path / "x" / "shot.gif"));
    zeb::write_screenshot(dir.path / "noext", img);
    EXPECT_FALSE(fs::exists(dir.path / "noext"));
    // A parent that is a file: the folder cannot be made.
    std::ofstream(dir.path / "file") << "x";
    EXPECT_NO_THROW(zeb::write_screenshot(dir.path / "file" / "shot.png", img));
    EXPECT_FALSE(fs::exists(dir.path / "file" / "shot.png"));
    // An image whose pixel buffer does not match its size.
    zeb::Image bad = img;
    bad.rgba.resize(10);
    zeb::write_screenshot(dir.path / "bad.png", bad);
    EXPECT_FALSE(fs::exists(dir.path / "bad.png"));
    // A bare file name goes into the current folder's terms: no parent to make.
    const fs::path old = fs::current_path();
    fs::current_path(dir.path);
    zeb::write_screenshot("bare.png", img);
    fs::current_path(old);
    EXPECT_TRUE(fs::is_regular_file(dir.path / "bare.png"));
}

TEST(Screenshot, GlRowsAreFlippedAndMadeOpaque) {
    // 2 x 3, bottom row first as glReadPixels gives it; alpha as read is 0.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            for (int v : {y, x, 9, 0}) rows.push_back(static_cast<std::uint8_t>(v));
    const zeb::Image img = zeb::image_from_gl_rows(2, 3, rows.data());
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 3);
    ASSERT_EQ(img.rgba.size(), 24u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            const std::uint8_t* p = &img.rgba[(y * 2 + x) * 4];
            EXPECT_EQ(p[0], 2 - y) << "row " << y; // top row was read last
            EXPECT_EQ(p[1], x);
            EXPECT_EQ(p[3], 255);
        }
    EXPECT_TRUE(zeb::image_from_gl_rows(0, 3, rows.data()).rgba.empty());
}

} // namespace
