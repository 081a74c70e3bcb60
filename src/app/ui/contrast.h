#pragma once
// Accent colours for both themes: the dark theme uses them as they are; the
// light theme uses darker shades of the same hues that stay readable on its
// pale backgrounds (contrast at least 4.5:1, the usual bar for body text).
#include "app/ui/rx_draw.h"

#include <cmath>

namespace zeb::tone {

using rxdraw::Rgb;

// The light theme's palest ground on which accents are drawn: its panel
// background (floating windows and the text box are paler still).
inline constexpr Rgb LIGHT_GROUND{240, 240, 240};
inline constexpr double MIN_CONTRAST = 4.5;

inline double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Relative luminance, 0 (black) to 1 (white).
inline double luminance(Rgb c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
inline double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `c` scaled towards black (hue and saturation kept) until it reads on `ground`.
inline Rgb darkened_for(Rgb c, Rgb ground) {
    for (int k = 256; k >= 0; --k) {
        const Rgb d{c.r * k / 256, c.g * k / 256, c.b * k / 256};
        if (contrast(d, ground) >= MIN_CONTRAST) return d;
    }
    return Rgb{0, 0, 0};
}

// Heard call signs by what the log says of them.
inline constexpr Rgb CALL{255, 210, 90};         // amber: nothing special
inline constexpr Rgb CALL_DUPE{200, 140, 255};   // violet: worked already (a dupe)
inline constexpr Rgb CALL_NEW{110, 230, 130};    // green: a country not worked yet

inline Rgb themed(Rgb c, bool dark) {
    return dark ? c : darkened_for(c, LIGHT_GROUND);
}

// The dark theme's received-text ground.
inline constexpr Rgb DARK_TEXT_GROUND{12, 15, 21};

inline Rgb mixed(Rgb a, Rgb b, double t) {
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}
// The grey as bright as `c`.
inline Rgb grey_like(Rgb c) {
    const double l = luminance(c);
    int best = 0;
    for (int v = 1; v < 256; ++v)
        if (std::abs(channel(v) - l) < std::abs(channel(best) - l)) best = v;
    return Rgb{best, best, best};
}

// The shade of a character the decoder was unsure of, from its colour `c` as
// drawn in its theme: half its colour taken away, then moved towards the
// ground (at most halfway) as far as it still reads there.
inline Rgb unsure_shade(Rgb c, bool dark) {
    const Rgb ground = dark ? DARK_TEXT_GROUND : LIGHT_GROUND;
    Rgb pale = mixed(c, grey_like(c), 0.5);
    if (contrast(pale, ground) < MIN_CONTRAST) pale = dark ? c : darkened_for(pale, ground);
    Rgb best = pale;
    for (int k = 1; k <= 10; ++k) {
        const Rgb d = mixed(pale, ground, 0.05 * k);
        if (contrast(d, ground) < MIN_CONTRAST + 0.1) break;
        best = d;
    }
    return best;
}

} // namespace zeb::tone
