/*
 * Checks that the embedded logo decodes to RGBA pixels with real content, and that unusable data
 * yields an empty result.
 */
#include "app/model/logo.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

TEST(Logo, EmbeddedPngDecodesToA128SquareWithContent) {
    // A PNG signature alone takes 8 bytes, so there must be more than that.
    ASSERT_GT(zeb::logo_png().size(), 8u);
    const auto img = zeb::logo_rgba();
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 128);
    ASSERT_EQ(img->height, 128);
    ASSERT_EQ(img->rgba.size(), 128u * 128u * 4u);
    // A picture, not a blank: opaque in the middle, many colours.
    EXPECT_EQ(img->rgba[(64 * 128 + 64) * 4 + 3], 255);
    std::set<std::tuple<int, int, int>> colours;
    for (std::size_t i = 0; i < img->rgba.size(); i += 4)
        if (img->rgba[i + 3] == 255) colours.insert({img->rgba[i], img->rgba[i + 1], img->rgba[i + 2]});
    EXPECT_GT(colours.size(), 50u);
}

TEST(Logo, BrokenDataGivesNothing) {
    const auto png = zeb::logo_png();
    EXPECT_FALSE(zeb::decode_image({}));
    // The first third keeps a valid PNG start, so this fails on missing data, not on an unknown
    // format.
    EXPECT_FALSE(zeb::decode_image(png.first(png.size() / 3)));
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(zeb::decode_image(junk));
}

} // namespace
