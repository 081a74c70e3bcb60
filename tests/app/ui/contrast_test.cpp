// Accent colours in both themes: unchanged in the dark one; in the light one
// darker shades of the same hues, readable on the light backgrounds, checked
// from the colours themselves.
#include "app/ui/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zeb {
namespace {

using tone::Rgb;

// Every accent the windows draw as text.
const Rgb ACCENTS[] = {
    {255, 80, 90},   // title, contest switch and contest row
    {255, 80, 80},   // recording indicator
    {255, 140, 90},  // audio error, keying warning
    {255, 210, 90},  // call signs
    {120, 220, 255}, // serial numbers
    {255, 110, 110}, // transmitted text
    {120, 150, 190}, // program messages
    tone::CALL_DUPE, // calls worked already
    tone::CALL_NEW,  // calls from a country not worked yet
};

double hue(Rgb c) {
    const double r = c.r, g = c.g, b = c.b;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn) return 0;
    double h = mx == r   ? (g - b) / (mx - mn)
               : mx == g ? 2 + (b - r) / (mx - mn)
                         : 4 + (r - g) / (mx - mn);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

TEST(Accents, LightShadesKeepTheHueAndReadOnEveryLightGround) {
    const Rgb grounds[] = {tone::LIGHT_GROUND, {250, 250, 250}, {250, 250, 252}, {255, 255, 255}};
    for (const Rgb c : ACCENTS) {
        SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(tone::themed(c, true), c);
        const Rgb light = tone::themed(c, false);
        for (const Rgb g : grounds)
            EXPECT_GE(tone::contrast(light, g), 4.5);
        EXPECT_NEAR(hue(light), hue(c), 3.0);
        EXPECT_LT(tone::luminance(light), tone::luminance(c));
        // Only as dark as it must be: a shade brighter would not read.
        const Rgb brighter{std::min(255, light.r + 3), std::min(255, light.g + 3),
                           std::min(255, light.b + 3)};
        EXPECT_LT(tone::contrast(brighter, tone::LIGHT_GROUND), 4.6);
    }
}

TEST(Accents, CallColoursReadOnTheDarkTextGroundAndDifferFromEachOther) {
    const Rgb dark_ground{12, 15, 21};
    const Rgb calls[] = {tone::CALL, tone::CALL_DUPE, tone::CALL_NEW};
    for (const Rgb c : calls) EXPECT_GE(tone::contrast(c, dark_ground), 4.5);
    for (const bool dark : {true, false}) {
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = i + 1; j < 3; ++j)
                EXPECT_GT(std::abs(hue(tone::themed(calls[i], dark)) - hue(tone::themed(calls[j], dark))), 60.0);
    }
}

// The shade of the decoder's guesses: every text colour of the received
// view, in both themes, still reads on its ground and is dimmer than the sure one.
TEST(Accents, UnsureShadesReadAndAreDimmer) {
    const auto chroma = [](Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    for (const bool dark : {true, false}) {
        std::vector<Rgb> colours = {dark ? Rgb{225, 232, 240} : Rgb{20, 24, 30}}; // plain text
        for (const Rgb c : ACCENTS) colours.push_back(tone::themed(c, dark));
        const std::vector<Rgb> grounds = dark ? std::vector<Rgb>{tone::DARK_TEXT_GROUND}
                                              : std::vector<Rgb>{tone::LIGHT_GROUND, {250, 250, 252}, {255, 255, 255}};
        for (const Rgb c : colours) {
            SCOPED_TRACE(::testing::Message() << dark << ": " << c.r << "," << c.g << "," << c.b);
            const Rgb u = tone::unsure_shade(c, dark);
            EXPECT_NE(u, c);
            for (const Rgb g : grounds) EXPECT_GE(tone::contrast(u, g), 4.5);
            const Rgb g = grounds.front();
            EXPECT_TRUE(chroma(u) < chroma(c) || tone::contrast(u, g) < tone::contrast(c, g) - 0.5);
        }
    }
}

TEST(Accents, ContrastOfKnownPairs) {
    EXPECT_NEAR(tone::contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(tone::contrast({255, 255, 255}, {255, 255, 255}), 1.0, 1e-9);
    // The dark theme's amber on a near-white ground: the fault the light shades mend.
    EXPECT_LT(tone::contrast({255, 210, 90}, {250, 250, 252}), 2.0);
}

} // namespace
} // namespace zeb
