#pragma once
// The captured window image from what OpenGL reads back.
#include "platform/ports/platform.h"

#include <cstdint>
#include <cstring>

namespace zeb {

// An image from rows read bottom-up (as OpenGL reads a framebuffer), turned
// top-down, with alpha forced opaque: a window on screen has no transparency.
inline Image image_from_gl_rows(int width, int height, const std::uint8_t* bottom_up) {
    Image img;
    if (width <= 0 || height <= 0 || !bottom_up) return img;
    img.width = width;
    img.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    img.rgba.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * row],
                    bottom_up + static_cast<std::size_t>(height - 1 - y) * row, row);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

} // namespace zeb
