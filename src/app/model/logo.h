#pragma once
// The program's logo, a 128 x 128 PNG embedded at build time.
#include "platform/ports/platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeb {

// The embedded PNG bytes.
std::span<const std::uint8_t> logo_png();
// The logo decoded to RGBA, or nothing if it cannot be decoded.
std::optional<Image> logo_rgba();
// Any PNG/JPEG/BMP/TGA in memory decoded to RGBA (nothing on failure).
std::optional<Image> decode_image(std::span<const std::uint8_t> data);

} // namespace zeb
