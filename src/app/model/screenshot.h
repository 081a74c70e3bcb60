#pragma once
// Writing the captured window image.
#include "app/platform.h"

#include <cstdint>
#include <filesystem>

namespace zeb {

// Creates the missing parent folders, then writes `image` in the format the
// extension names (.png, .jpg/.jpeg, .bmp, .tga; any letter case). Failures,
// an unknown extension included, are ignored: nothing is written then.
void write_screenshot(const std::filesystem::path& path, const Image& image);

// An image from rows read bottom-up (as OpenGL reads a framebuffer), turned
// top-down, with alpha forced opaque: a window on screen has no transparency.
Image image_from_gl_rows(int width, int height, const std::uint8_t* bottom_up);

} // namespace zeb
