#pragma once
// Writing the captured window image.
#include "platform/ports/platform.h"

#include <cstdint>
#include <filesystem>

namespace zeb {

// Creates the missing parent folders, then writes `image` in the format the
// extension names (.png, .jpg/.jpeg, .bmp, .tga; any letter case). Failures,
// an unknown extension included, are ignored: nothing is written then.
void write_screenshot(const std::filesystem::path& path, const Image& image);

} // namespace zeb
