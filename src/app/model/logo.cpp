#include "app/model/logo.h"

#include <climits>

// The decoder is private to this file so that it cannot clash with another
// copy of stb_image elsewhere in the program or its tests.
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include "app/model/stb_image_private.h"

namespace zeb {
namespace embedded {
extern const std::uint8_t logo_png[];
extern const std::size_t logo_png_size;
} // namespace embedded

std::span<const std::uint8_t> logo_png() { return {embedded::logo_png, embedded::logo_png_size}; }

std::optional<Image> decode_image(std::span<const std::uint8_t> data) {
    if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int w = 0, h = 0, comp = 0;
    stbi_uc* px = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &comp, 4);
    if (!px) return std::nullopt;
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return img;
}

std::optional<Image> logo_rgba() { return decode_image(logo_png()); }

} // namespace zeb
