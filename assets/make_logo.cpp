// Draws assets/logo.png, the 128 x 128 program logo: a dark rounded tile with
// the two FSK tones as spectrum peaks over a trace of the keyed signal, and
// the name "ZEB-TTY" underneath. Kept with the image so it can be redrawn:
//
//   g++ -std=c++20 -O2 assets/make_logo.cpp -o /tmp/make_logo
//   /tmp/make_logo "$(fc-match -f '%{file}' 'DejaVu Sans:bold')" assets/logo.png
//
// Everything is drawn at 4x and box-filtered down, for smooth edges.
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

constexpr int OUT = 128;
constexpr int SS = 4;
// The working canvas is 512 pixels a side, so one output pixel averages 4 x 4 = 16 canvas pixels.
// Drawing code gives positions in logo pixels times the scale.
constexpr int N = OUT * SS;

struct Rgba {
    // Colour is stored already multiplied by alpha, on a 0..1 scale, while blend takes colours as
    // 0..255. Averaging premultiplied values keeps empty pixels from darkening the tile's edge.
    float r = 0, g = 0, b = 0, a = 0; // premultiplied
};

struct Canvas {
    std::vector<Rgba> px = std::vector<Rgba>(N * N);
    // Source-over with a coverage in 0..1.
    void blend(int x, int y, float r, float g, float b, float cover) {
        // Clipping here lets callers pass positions off the canvas, and zero coverage leaves the
        // pixel untouched.
        if (x < 0 || y < 0 || x >= N || y >= N || cover <= 0) return;
        cover = std::min(cover, 1.0f);
        Rgba& d = px[y * N + x];
        // White at coverage 0.5 over opaque black gives 0.5 + 0 * 0.5 = 0.5 in each colour, and
        // alpha 0.5 + 1 * 0.5 = 1.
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
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The nearest segment is found before anything is blended, so a pixel is painted once
            // even where segments meet. With fewer than two points this stays huge and nothing is
            // drawn.
            float best = 1e9f;
            for (std::size_t i = 1; i < pts.size(); ++i) {
                const float ax = pts[i - 1].first, ay = pts[i - 1].second;
                const float bx = pts[i].first, by = pts[i].second;
                const float vx = bx - ax, vy = by - ay;
                const float len2 = vx * vx + vy * vy;
                // Projects the pixel onto the segment, 0 at its start and 1 at its end. A segment
                // of zero length counts as a single point, which avoids dividing by zero.
                float t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
                // Clamping gives round ends and joints. For a segment from (0,0) to (10,0) and
                // pixel (13,4), t goes from 1.3 to 1 and the distance is 5.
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_logo FONT.ttf OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also leaves the vector empty, so this one test covers both
    // cases.
    if (ttf.empty()) {
        std::fprintf(stderr, "make_logo: cannot read %s\n", argv[1]);
        return 1;
    }

    Canvas c;
    const float S = SS;
    // Tile: the dark panel colour, a little lighter towards the top.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Tests the pixel's centre, hence the 0.5.
            if (!rounded_box_inside(x + 0.5f, y + 0.5f, 2 * S, 2 * S, N - 2 * S, N - 2 * S, 24 * S)) continue;
            const float t = static_cast<float>(y) / N;
            c.blend(x, y, 38 - 16 * t, 44 - 18 * t, 60 - 26 * t, 1);
        }
    // Thin rim in the accent colour.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const bool outer = rounded_box_inside(x + 0.5f, y + 0.5f, 2 * S, 2 * S, N - 2 * S, N - 2 * S, 24 * S);
            // Inset and radius change by the same 3 pixels, so both boxes share corner centres (2
            // + 24 = 5 + 21 = 26) and the rim is equally thick around the bends.
            const bool inner = rounded_box_inside(x + 0.5f, y + 0.5f, 5 * S, 5 * S, N - 5 * S, N - 5 * S, 21 * S);
            if (outer && !inner) c.blend(x, y, 255, 80, 90, 1);
        }

    // Spectrum: a low noise floor with the Mark and Space peaks.
    std::vector<std::pair<float, float>> spec;
    for (int i = 0; i <= 200; ++i) {
        const float u = i / 200.0f;
        // Two bell curves, the second 0.85 as high as the first.
        const float peak = std::exp(-std::pow((u - 0.36f) / 0.035f, 2.0f)) +
                           0.85f * std::exp(-std::pow((u - 0.64f) / 0.035f, 2.0f));
        const float floor = 0.05f * std::sin(u * 57.0f) * std::sin(u * 23.0f);
        // Smaller y is higher: the floor sits near 58 and the first peak rises 36, to about 22.
        spec.push_back({(16 + 96 * u) * S, (58 - 36 * peak - 3 * floor) * S});
    }
    stroke(c, spec, 3.2f * S, 90, 200, 255);

    // The keyed signal: a square trace of Mark/Space bits.
    const int bits[] = {1, 0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<std::pair<float, float>> trace;
    const float x0 = 16 * S, bw = 96.0f * S / 9;
    for (int i = 0; i < 9; ++i) {
        const float y = (bits[i] ? 66 : 74) * S;
        // Two points per bit make its level. The next bit starts at the same x, so a change draws
        // a vertical edge and a repeat adds a zero-length segment, which stroke accepts.
        trace.push_back({x0 + i * bw, y});
        trace.push_back({x0 + (i + 1) * bw, y});
    }
    stroke(c, trace, 2.4f * S, 255, 190, 90);

    if (!text(c, ttf, "ZEB-TTY", 30 * S, N / 2.0f, 106 * S, 104 * S, 255, 255, 255)) {
        std::fprintf(stderr, "make_logo: bad font %s\n", argv[1]);
        return 1;
    }

    // Box filter down to 128 x 128, back to straight alpha.
    std::vector<unsigned char> out(OUT * OUT * 4);
    for (int y = 0; y < OUT; ++y)
        for (int x = 0; x < OUT; ++x) {
            Rgba s;
            for (int j = 0; j < SS; ++j)
                for (int i = 0; i < SS; ++i) {
                    const Rgba& p = c.px[(y * SS + j) * N + x * SS + i];
                    s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
                }
            const float k = 1.0f / (SS * SS);
            s.r *= k, s.g *= k, s.b *= k, s.a *= k;
            unsigned char* o = &out[(y * OUT + x) * 4];
            auto to8 = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            // Dividing by alpha undoes the premultiplication, as PNG stores straight alpha. If 4
            // of 16 samples are opaque with red 1, the sums average to 0.25 each, so red is 255
            // and alpha 64. Empty pixels skip the division.
            o[0] = to8(s.a > 0 ? s.r / s.a : 0);
            o[1] = to8(s.a > 0 ? s.g / s.a : 0);
            o[2] = to8(s.a > 0 ? s.b / s.a : 0);
            o[3] = to8(s.a);
        }
    if (!stbi_write_png(argv[2], OUT, OUT, 4, out.data(), OUT * 4)) {
        std::fprintf(stderr, "make_logo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
