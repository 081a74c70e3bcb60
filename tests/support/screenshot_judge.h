#pragma once
// What a screenshot of the program (dark theme, demo source) must show,
// judged from its pixels alone: the Linux window test and the Windows one
// under wine share it.
//
//   const auto img = zeb::test::load_image(shot);
//   zeb::test::expect_demo_screenshot(*img);
#include "support/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

namespace zeb::test {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

inline bool is(const std::uint8_t* p, Rgb c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; }

// The dark theme's colours (the receive text view's frame, its received
// text, a recognised call sign; the panels).
constexpr Rgb PANEL{22, 26, 34};
constexpr Rgb TEXT_FRAME{12, 15, 21};
constexpr Rgb RECEIVED{225, 232, 240};
constexpr Rgb CALL_SIGN{255, 210, 90};

struct TextView {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // the frame's bounds, inclusive
    std::size_t received = 0;             // pixels of received text inside
    std::size_t call_sign = 0;            // pixels of call signs inside
    std::size_t lines = 0;                // separate bands of rows holding received text
};

// The text view is the one large area of its frame colour; text drawn in
// it has that colour exactly at the cores of its glyphs.
inline TextView text_view(const LoadedImage& img) {
    TextView v{img.width, img.height, -1, -1};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (is(img.pixel(static_cast<std::size_t>(y) * img.width + x), TEXT_FRAME)) {
                v.x0 = std::min(v.x0, x);
                v.y0 = std::min(v.y0, y);
                v.x1 = std::max(v.x1, x);
                v.y1 = std::max(v.y1, y);
            }
    std::set<int> rows;
    for (int y = v.y0; y <= v.y1; ++y)
        for (int x = v.x0; x <= v.x1; ++x) {
            const std::uint8_t* p = img.pixel(static_cast<std::size_t>(y) * img.width + x);
            if (is(p, RECEIVED)) {
                ++v.received;
                rows.insert(y);
            }
            if (is(p, CALL_SIGN)) ++v.call_sign;
        }
    int last = -2;
    for (int y : rows) {
        if (y > last + 1) ++v.lines;
        last = y;
    }
    return v;
}

// The window as the screenshot mode draws it: 1360 x 860, dark theme, text
// drawn, the waterfall filled by the demo signal, and decoded demo text (at
// least two lines, a call sign among them) in the receive view.
inline void expect_demo_screenshot(const LoadedImage& img) {
    EXPECT_EQ(img.width, 1360);
    EXPECT_EQ(img.height, 860);
    std::size_t panel = 0, bright = 0, blue = 0;
    double sum = 0;
    const std::size_t total = img.pixels();
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint8_t* p = img.pixel(i);
        if (is(p, PANEL)) ++panel;
        if (p[0] + p[1] + p[2] > 600) ++bright;
        if (p[2] >= 60 && p[2] > p[0] + 30) ++blue;
        sum += p[0] + p[1] + p[2];
    }
    // The panel colour covers much of the window, which is dark overall;
    // text is drawn on it; the waterfall texture holds the demo signal.
    EXPECT_GT(static_cast<double>(panel) / static_cast<double>(total), 0.15);
    EXPECT_LT(sum / static_cast<double>(total) / 3.0, 60.0);
    EXPECT_GT(bright, 1000u);
    EXPECT_GT(static_cast<double>(blue) / static_cast<double>(total), 0.05);

    const TextView v = text_view(img);
    ASSERT_GT(v.x1 - v.x0, img.width / 2) << "no receive text view";
    ASSERT_GT(v.y1 - v.y0, 100);
    EXPECT_GE(v.lines, 2u) << "received text lines";
    EXPECT_GT(v.received, 50u);
    EXPECT_GT(v.call_sign, 20u) << "no call sign decoded";
}

} // namespace
} // namespace zeb::test
