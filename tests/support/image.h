#pragma once
// Image files read back in tests, as 8-bit RGBA.
//
// stb_image comes in as a private copy of each test file that includes this
// header (as in src/app/logo.cpp), so the helpers sit in an unnamed namespace.
#include "app/model/stb_image_private.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zeb::test {
namespace {

struct LoadedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, rows top down

    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    const std::uint8_t* pixel(std::size_t i) const { return rgba.data() + 4 * i; }
};

// Nothing when the file is missing or not an image stb_image reads.
inline std::optional<LoadedImage> load_image(const std::filesystem::path& p) {
    int w = 0, h = 0, n = 0;
    // stb_image opens narrow names as UTF-8 on Windows (STBI_WINDOWS_UTF8).
    const std::u8string name = p.u8string();
    stbi_uc* px = stbi_load(reinterpret_cast<const char*>(name.c_str()), &w, &h, &n, 4);
    if (!px) return std::nullopt;
    LoadedImage img{w, h, {}};
    img.rgba.assign(px, px + img.pixels() * 4);
    stbi_image_free(px);
    return img;
}

} // namespace
} // namespace zeb::test
