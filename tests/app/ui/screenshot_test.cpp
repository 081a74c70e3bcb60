// Screenshot mode: the capture after 120 frames, the image file, the close.
#include "app/ui/ui_env.h"

#include "app/model/logo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zeb::test {
namespace {

// One opaque dark colour throughout, four bytes to a pixel in RGBA order.
Image test_image(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 22;
        img.rgba[i + 1] = 26;
        img.rgba[i + 2] = 34;
        img.rgba[i + 3] = 255;
    }
    return img;
}

TEST(Screenshot, CapturedAfter120FramesThenWrittenAndClosed) {
    ScopedDataDir outer;
    // The test does not create the two nested folders, so writing the image has to.
    const auto out = outer.root() / "nuova" / "cartella" / "shot.png";
    UiApp ui(screenshot_launch(out)); // three frames already drawn
    while (ui.app->frame_count < 119)
        ui.frame();
    // Still nothing at frame 119; the next frame makes the request, which fixes the threshold at
    // exactly 120.
    EXPECT_EQ(ui.hp.window.screenshot_requests, 0);
    EXPECT_FALSE(ui.app->screenshot_requested);
    ui.frame();
    EXPECT_EQ(ui.app->frame_count, 120u);
    EXPECT_EQ(ui.hp.window.screenshot_requests, 1);
    EXPECT_TRUE(ui.app->screenshot_requested);

    // The window delivers the image a few frames later; asked for only once.
    ui.frame();
    ui.frame();
    EXPECT_EQ(ui.hp.window.screenshot_requests, 1);
    EXPECT_EQ(ui.hp.window.close_requests, 0);
    EXPECT_FALSE(std::filesystem::exists(out));

    // Until the window holds a capture the application only waits. The single frame after it
    // arrives must both write the file and ask for the close.
    ui.hp.window.capture = test_image(16, 10);
    ui.frame();
    EXPECT_EQ(ui.hp.window.close_requests, 1);
    ASSERT_TRUE(std::filesystem::exists(out));
    std::ifstream f(out, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    // Decoding the file again proves it is a complete image, not just a file that exists; only its
    // size is compared.
    auto back = decode_image(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 16);
    EXPECT_EQ(back->height, 10);

    // Screenshot mode writes nothing else.
    EXPECT_FALSE(std::filesystem::exists(ui.dir.settings_file()));
    EXPECT_FALSE(std::filesystem::exists(ui.dir.log_file()));
}

TEST(Screenshot, NormalRunNeverCaptures) {
    UiApp ui;
    // Goes past frame 120, then offers a capture nobody asked for: neither the frame count nor a
    // waiting image may trigger anything without the launch option.
    for (int i = 0; i < 130; ++i)
        ui.frame();
    ui.hp.window.capture = test_image(4, 4);
    ui.frame();
    EXPECT_EQ(ui.hp.window.screenshot_requests, 0);
    EXPECT_EQ(ui.hp.window.close_requests, 0);
}

} // namespace
} // namespace zeb::test
