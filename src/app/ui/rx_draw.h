#pragma once
// Geometry and colour choices of the waterfall and the receive scope, kept
// free of the toolkit so that they can be checked on their own.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zeb::rxdraw {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb MARK_ORANGE{255, 170, 40};
inline constexpr Rgb SPACE_GREEN{80, 230, 140};
inline constexpr Rgb DIM_GREY{160, 160, 160};

inline constexpr double BAND_HZ = 3000.0;
inline constexpr float WF_AREA_H = 258, WF_STRIP_H = 70, WF_IMAGE_H = 170, WF_SCALE_H = 18;
// The least the splitter leaves the waterfall: its strip, its scale and 40 points of image.
inline constexpr float WF_MIN_H = WF_STRIP_H + WF_SCALE_H + 40;
// The received text keeps at least this many lines before the waterfall gives way.
inline constexpr float RX_MIN_LINES = 12;

// The received text's size as set, within the sizes the view has fonts for.
inline float text_size(float wanted) { return std::isfinite(wanted) ? std::clamp(wanted, 10.0f, 18.0f) : 15.0f; }

// The waterfall's height in the central area: the operator's choice, made
// smaller first when the area cannot also hold `text_min` points of text.
inline float waterfall_height(float wanted, float area_h, float text_min) {
    const float w = std::isfinite(wanted) ? wanted : WF_AREA_H;
    return std::max(WF_MIN_H, std::min(w, area_h - text_min));
}

inline double freq_at(double x, double left, double width) { return (x - left) / width * BAND_HZ; }
inline double x_of(double f, double left, double width) { return left + width * f / BAND_HZ; }

// Height of spectrum bin level `db` in the trace as a fraction 0 ... 1 of its
// 64-point range: 50 dB above the waterfall's floor fill it.
inline float trace_fraction(float db, float floor_db, float gain) {
    const float floor = floor_db - 6.0f + gain;
    const float v = (db - floor) / 50.0f;
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f; // NaN gives 0
}

inline float sq_fraction(double level) {
    const double v = level / 1200.0;
    return v > 0.0 ? static_cast<float>(std::min(v, 1.0)) : 0.0f;
}

inline Rgb sq_colour(bool open) { return open ? Rgb{60, 200, 120} : Rgb{140, 140, 60}; }

// The M/S block: Mark orange only for a positive discriminator.
inline Rgb ms_colour(double disc) { return disc > 0.0 ? MARK_ORANGE : SPACE_GREEN; }

// Alpha of segment i of n in the scope's trail: the oldest fades out.
inline int trail_alpha(std::size_t i, std::size_t n) {
    return 30 + static_cast<int>(190 * static_cast<std::uint64_t>(i) / (n ? n : 1));
}

} // namespace zeb::rxdraw
