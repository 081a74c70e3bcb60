/*
 * Checks the pixel buffer against its stated size, then passes it to the stb_image_write encoder
 * that the file extension selects; the encoders are compiled in here with internal linkage.
 */
#include "app/model/screenshot.h"

#include "util/path_utf8.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <string>
#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8 // file names are UTF-8, opened as UTF-16 on Windows
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace zeb {

void write_screenshot(const std::filesystem::path& path, const Image& image) {
    // The encoders get a bare pointer and trust the dimensions, so a short buffer would be read
    // past its end. A 640 by 480 image needs 1228800 entries.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return;
    // With an error_code the call does not throw; if the folder cannot be made, opening the file
    // fails later.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

    std::string ext = path.extension().string();
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string name = path_utf8(path);
    const int w = image.width, h = image.height;
    const void* px = image.rgba.data();
    if (ext == ".png")
        stbi_write_png(name.c_str(), w, h, 4, px, w * 4);
    else if (ext == ".jpg" || ext == ".jpeg")
        stbi_write_jpg(name.c_str(), w, h, 4, px, 90); // alpha is dropped
    else if (ext == ".bmp")
        stbi_write_bmp(name.c_str(), w, h, 4, px);
    else if (ext == ".tga")
        stbi_write_tga(name.c_str(), w, h, 4, px);
}

} // namespace zeb
