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

} // namespace zeb::tone
