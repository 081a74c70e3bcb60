// Draws assets/logo.png, the 128 x 128 program logo: a dark rounded tile with
// the two FSK tones as spectrum peaks over a trace of the keyed signal, and
// the name "ZEB-TTY" underneath; and the Windows icon assets/windows/zeb-tty.ico:
// that logo at 256 pixels, and at 16, 32 and 48 a simpler mark (the tile and
// the two peaks, the trace from 32 up, no text), which stays legible where
// the logo's name would be a smudge. Kept with the images so they can be redrawn:
//
//   g++ -std=c++20 -O2 assets/make_logo.cpp -o /tmp/make_logo
//   font="$(fc-match -f '%{file}' 'DejaVu Sans:bold')"
//   /tmp/make_logo "$font" assets/logo.png
//   /tmp/make_logo "$font" --icon assets/windows/zeb-tty.ico
//
// Everything is drawn at 4x and box-filtered down, for smooth edges, in the
// logo's 128-unit coordinates scaled to the picture's size.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SS = 4;

struct Rgba {
    // Colour is stored already multiplied by alpha, on a 0..1 scale, while blend takes colours as
    // 0..255. Averaging premultiplied values keeps empty pixels from darkening the tile's edge.
    float r = 0, g = 0, b = 0, a = 0; // premultiplied
};

struct Canvas {
    explicit Canvas(int out) : out(out), n(out * SS), px(static_cast<std::size_t>(n * n)) {}
    int out; // pixels of the finished picture
    int n;   // pixels drawn: SS times as many each way
    std::vector<Rgba> px;
    // Source-over with a coverage in 0..1.
    void blend(int x, int y, float r, float g, float b, float cover) {
        if (x < 0 || y < 0 || x >= n || y >= n || cover <= 0) return;
        cover = std::min(cover, 1.0f);
        Rgba& d = px[static_cast<std::size_t>(y * n + x)];
        d.r = r / 255 * cover + d.r * (1 - cover);
        d.g = g / 255 * cover + d.g * (1 - cover);
        d.b = b / 255 * cover + d.b * (1 - cover);
        d.a = cover + d.a * (1 - cover);
    }
};

float rounded_box_inside(float x, float y, float x0, float y0, float x1, float y1, float rad) {
    // Clamping to the box shrunk by `rad` gives the nearest point of that core, and the pixel is
    // inside when it lies within `rad` of it. Only corners are off on both axes, which rounds
    // them. The box must be at least 2 * rad wide and high, or the clamp bounds cross.
    const float cx = std::clamp(x, x0 + rad, x1 - rad);
    const float cy = std::clamp(y, y0 + rad, y1 - rad);
    const float d = std::hypot(x - cx, y - cy);
    return d <= rad ? 1.0f : 0.0f;
}

// Thick polyline through `pts` (canvas coordinates).
void stroke(Canvas& c, const std::vector<std::pair<float, float>>& pts, float width, float r, float g,
            float b) {
    const float h = width / 2;
    for (int y = 0; y < c.n; ++y)
        for (int x = 0; x < c.n; ++x) {
            float best = 1e9f;
            for (std::size_t i = 1; i < pts.size(); ++i) {
                const float ax = pts[i - 1].first, ay = pts[i - 1].second;
                const float bx = pts[i].first, by = pts[i].second;
                const float vx = bx - ax, vy = by - ay;
                const float len2 = vx * vx + vy * vy;
                float t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
                t = std::clamp(t, 0.0f, 1.0f);
                best = std::min(best, std::hypot(x - (ax + t * vx), y - (ay + t * vy)));
            }
            if (best <= h) c.blend(x, y, r, g, b, 1);
        }
}

// Text centred on cx with its baseline at `base`, scaled to fit `max_w`.
bool text(Canvas& c, const std::vector<unsigned char>& ttf, const std::string& s, float px_height,
          float cx, float base, float max_w, float r, float g, float b) {
    stbtt_fontinfo font;
    // The font info points into `ttf` instead of copying it, so the bytes must outlive every call
    // below.
    if (!stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    // Adds up advances and pair kerning exactly as the drawing loop moves the pen; if the two
    // differ, the text is no longer centred. Each char is taken as one code point, so `s` must be
    // ASCII.
    auto width_at = [&](float scale) {
        float w = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&font, s[i], &adv, &lsb);
            w += adv * scale;
            if (i + 1 < s.size()) w += stbtt_GetCodepointKernAdvance(&font, s[i], s[i + 1]) * scale;
        }
        return w;
    };
    float scale = stbtt_ScaleForPixelHeight(&font, px_height);
    // Width is proportional to scale, so one correction is enough: 520 wide with a limit of 416
    // multiplies the scale by 0.8. Text that already fits is not enlarged.
    if (width_at(scale) > max_w) scale *= max_w / width_at(scale);
    float pen = cx - width_at(scale) / 2;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int w = 0, h = 0, xo = 0, yo = 0;
        // The offsets lead from the pen and baseline to the bitmap's top left corner. The bitmap
        // is allocated by the library and has to be freed for each glyph.
        unsigned char* bmp = stbtt_GetCodepointBitmap(&font, scale, scale, s[i], &w, &h, &xo, &yo);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                c.blend(static_cast<int>(pen) + xo + x, static_cast<int>(base) + yo + y, r, g, b,
                        bmp[y * w + x] / 255.0f);
        stbtt_FreeBitmap(bmp, nullptr);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font, s[i], &adv, &lsb);
        // The pen keeps its fraction and is truncated only when pixels are placed, so rounding
        // does not build up along the word.
        pen += adv * scale;
        if (i + 1 < s.size()) pen += stbtt_GetCodepointKernAdvance(&font, s[i], s[i + 1]) * scale;
    }
    return true;
}

// The tile: the dark panel colour, a little lighter towards the top, with a
// rim in the accent colour; `rim` in logo units (3 at 128 pixels, thicker
// where the picture is small).
void tile(Canvas& c, float S, float rim) {
    const float n = static_cast<float>(c.n);
    for (int y = 0; y < c.n; ++y)
        for (int x = 0; x < c.n; ++x) {
            if (!rounded_box_inside(x + 0.5f, y + 0.5f, 2 * S, 2 * S, n - 2 * S, n - 2 * S, 24 * S)) continue;
            const float t = static_cast<float>(y) / n;
            c.blend(x, y, 38 - 16 * t, 44 - 18 * t, 60 - 26 * t, 1);
        }
    const float in = 2 + rim;
    for (int y = 0; y < c.n; ++y)
        for (int x = 0; x < c.n; ++x) {
            const bool outer = rounded_box_inside(x + 0.5f, y + 0.5f, 2 * S, 2 * S, n - 2 * S, n - 2 * S, 24 * S);
            const bool inner =
                rounded_box_inside(x + 0.5f, y + 0.5f, in * S, in * S, n - in * S, n - in * S, (26 - in) * S);
            if (outer && !inner) c.blend(x, y, 255, 80, 90, 1);
        }
}

// A low noise floor with the Mark and Space peaks, between `top` and `base`.
void peaks(Canvas& c, float S, float top, float base, float width, bool floor_noise, float sigma = 0.035f) {
    std::vector<std::pair<float, float>> spec;
    for (int i = 0; i <= 200; ++i) {
        const float u = i / 200.0f;
        const float peak = std::exp(-std::pow((u - 0.36f) / sigma, 2.0f)) +
                           0.85f * std::exp(-std::pow((u - 0.64f) / sigma, 2.0f));
        const float floor = floor_noise ? 0.05f * std::sin(u * 57.0f) * std::sin(u * 23.0f) : 0.0f;
        spec.push_back({(16 + 96 * u) * S, (base - (base - top) * peak - 3 * floor) * S});
    }
    stroke(c, spec, width * S, 90, 200, 255);
}

// The keyed signal: a square trace of Mark/Space bits, Mark at `hi`.
void trace(Canvas& c, float S, float hi, float lo, float width) {
    const int bits[] = {1, 0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<std::pair<float, float>> pts;
    const float x0 = 16 * S, bw = 96.0f * S / 9;
    for (int i = 0; i < 9; ++i) {
        const float y = (bits[i] ? hi : lo) * S;
        pts.push_back({x0 + i * bw, y});
        pts.push_back({x0 + (i + 1) * bw, y});
    }
    stroke(c, pts, width * S, 255, 190, 90);
}

bool draw_logo(Canvas& c, const std::vector<unsigned char>& ttf) {
    const float S = SS * c.out / 128.0f;
    tile(c, S, 3);
    peaks(c, S, 22, 58, 3.2f, true);
    trace(c, S, 66, 74, 2.4f);
    return text(c, ttf, "ZEB-TTY", 30 * S, c.n / 2.0f, 106 * S, 104 * S, 255, 255, 255);
}

// The small mark: bolder lines, the peaks filling the tile; the trace below
// them only from 32 pixels up.
void draw_mark(Canvas& c) {
    const float S = SS * c.out / 128.0f;
    const bool tiny = c.out < 32;
    tile(c, S, tiny ? 10 : 6);
    if (tiny) {
        peaks(c, S, 22, 100, 12, false, 0.05f);
        return;
    }
    peaks(c, S, 24, 78, 10, false);
    trace(c, S, 92, 104, 7);
}

// Box filter down to the picture's size, back to straight alpha.
std::vector<unsigned char> finish(const Canvas& c) {
    std::vector<unsigned char> out(static_cast<std::size_t>(c.out * c.out * 4));
    for (int y = 0; y < c.out; ++y)
        for (int x = 0; x < c.out; ++x) {
            Rgba s;
            for (int j = 0; j < SS; ++j)
                for (int i = 0; i < SS; ++i) {
                    const Rgba& p = c.px[static_cast<std::size_t>((y * SS + j) * c.n + x * SS + i)];
                    s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
                }
            const float k = 1.0f / (SS * SS);
            s.r *= k, s.g *= k, s.b *= k, s.a *= k;
            unsigned char* o = &out[static_cast<std::size_t>((y * c.out + x) * 4)];
            auto to8 = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            o[0] = to8(s.a > 0 ? s.r / s.a : 0);
            o[1] = to8(s.a > 0 ? s.g / s.a : 0);
            o[2] = to8(s.a > 0 ? s.b / s.a : 0);
            o[3] = to8(s.a);
        }
    return out;
}

void append(void* ctx, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(ctx);
    const auto* p = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), p, p + size);
}

std::vector<unsigned char> png(const Canvas& c) {
    std::vector<unsigned char> bytes;
    const std::vector<unsigned char> rgba = finish(c);
    stbi_write_png_to_func(append, &bytes, c.out, c.out, 4, rgba.data(), c.out * 4);
    return bytes;
}

void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& b, unsigned v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// An icon file of PNG images (Windows Vista on): the directory, then the images.
std::vector<unsigned char> ico(const std::vector<std::pair<int, std::vector<unsigned char>>>& images) {
    std::vector<unsigned char> b;
    put16(b, 0);
    put16(b, 1); // icon
    put16(b, static_cast<unsigned>(images.size()));
    unsigned offset = static_cast<unsigned>(6 + 16 * images.size());
    for (const auto& [size, data] : images) {
        b.push_back(static_cast<unsigned char>(size >= 256 ? 0 : size)); // 0 means 256
        b.push_back(static_cast<unsigned char>(size >= 256 ? 0 : size));
        b.push_back(0); // no palette
        b.push_back(0);
        put16(b, 1);  // planes
        put16(b, 32); // bits per pixel
        put32(b, static_cast<unsigned>(data.size()));
        put32(b, offset);
        offset += static_cast<unsigned>(data.size());
    }
    for (const auto& image : images) b.insert(b.end(), image.second.begin(), image.second.end());
    return b;
}

bool write(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
    const bool icon = argc == 4 && std::string(argv[2]) == "--icon";
    if (argc != 3 && !icon) {
        std::fprintf(stderr, "usage: make_logo FONT.ttf OUT.png | make_logo FONT.ttf --icon OUT.ico\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        std::fprintf(stderr, "make_logo: cannot read %s\n", argv[1]);
        return 1;
    }
    const char* out = icon ? argv[3] : argv[2];
    Canvas logo(icon ? 256 : 128);
    if (!draw_logo(logo, ttf)) {
        std::fprintf(stderr, "make_logo: bad font %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes;
    if (icon) {
        std::vector<std::pair<int, std::vector<unsigned char>>> images;
        for (int size : {16, 32, 48}) {
            Canvas mark(size);
            draw_mark(mark);
            images.emplace_back(size, png(mark));
        }
        images.emplace_back(256, png(logo));
        bytes = ico(images);
    } else {
        bytes = png(logo);
    }
    if (bytes.empty() || !write(out, bytes)) {
        std::fprintf(stderr, "make_logo: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
