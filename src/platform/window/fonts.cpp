#include "platform/window/fonts.h"

#include "util/path_utf8.h"

#include <imgui_freetype.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zeb::ui {

namespace {

constexpr float SIZES[] = {10, 11, 12, 13, 14, 15, 18};

// Text faces: Latin-1, Latin Extended-A, general punctuation, currency,
// arrows, geometric shapes, the replacement character.
constexpr ImWchar TEXT_RANGES[] = {
    0x0020, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF,
    0x25A0, 0x25FF, 0xFFFD, 0xFFFD, 0,
};
// The symbol files fill in what the text faces lack: arrows, technical
// symbols (the media buttons), shapes, miscellaneous symbols, dingbats and
// the pictograph rows the labels draw from (moon, headphones, flag, disk,
// folders, clipboard, magnifiers, bin). Plain monochrome outlines: Symbola
// has no colour layers, and Segoe UI Emoji's plain outlines match the rest.
constexpr ImWchar SYMBOL_RANGES[] = {
    0x2190, 0x21FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x26FF,
    0x2700, 0x27BF, 0x1F300, 0x1F3FF, 0x1F4A0, 0x1F53F, 0x1F5D0, 0x1F5FF, 0,
};

// Font files are read once and kept for the whole run: the atlas refers to
// the bytes (not owned) so that 14 faces do not hold 14 copies of Symbola.
const std::vector<char>* file_bytes(const std::string& path) {
    static std::map<std::string, std::unique_ptr<std::vector<char>>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        std::ifstream in(utf8_path(path), std::ios::binary);
        auto bytes = std::make_unique<std::vector<char>>(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>());
        it = cache.emplace(path, std::move(bytes)).first;
    }
    return it->second->empty() ? nullptr : it->second.get();
}

ImFont* add_face(ImFontAtlas& atlas, const std::vector<char>& data, const char* name, float size, float scale) {
    ImFontConfig cfg;
    cfg.FontData = const_cast<char*>(data.data());
    cfg.FontDataSize = static_cast<int>(data.size());
    cfg.FontDataOwnedByAtlas = false;
    cfg.SizePixels = size * scale; // FreeType takes fractional sizes: pixels land 1:1
    cfg.GlyphRanges = TEXT_RANGES;
    cfg.OversampleH = 1; // FreeType rasterises once, at the size
    cfg.OversampleV = 1;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %g", name, static_cast<double>(size));
    return atlas.AddFont(&cfg);
}

// Symbol fonts (Symbola most of all) draw their pictographs small for their
// em size: at the text size they look like specks next to the letters. A
// little larger, and moved down so that they sit centred on the text line
// rather than above it.
constexpr float SYMBOL_SCALE = 1.2f;

void add_symbols(ImFontAtlas& atlas, const std::vector<char>& data, const char* name, float size, float scale) {
    ImFontConfig cfg;
    cfg.FontData = const_cast<char*>(data.data());
    cfg.FontDataSize = static_cast<int>(data.size());
    cfg.FontDataOwnedByAtlas = false;
    cfg.SizePixels = std::round(size * SYMBOL_SCALE) * scale;
    cfg.GlyphRanges = SYMBOL_RANGES;
    cfg.MergeMode = true;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.GlyphOffset.y = std::round(size * scale * (SYMBOL_SCALE - 1.0f) * 0.5f);
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %g", name, static_cast<double>(size));
    atlas.AddFont(&cfg);
}

} // namespace

bool load_fonts(float scale) {
    if (!(scale >= 0.5f && scale <= 8.0f)) scale = 1.0f; // a display that says nothing sensible
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Clear();
    io.FontDefault = nullptr;

    const FontFiles files = find_font_files();
    const std::vector<char>* sans = files.sans ? file_bytes(*files.sans) : nullptr;
    const std::vector<char>* mono = files.mono ? file_bytes(*files.mono) : nullptr;
    std::vector<const std::vector<char>*> symbols;
    for (const std::string& file : files.symbols)
        if (const std::vector<char>* data = file_bytes(file)) symbols.push_back(data);

    bool any = false;
    std::vector<std::pair<ImFont*, float>> faces; // each with its size in points
    for (const auto& [data, name] : {std::pair{sans, SANS_FACE}, std::pair{mono, MONO_FACE}}) {
        if (!data) continue;
        for (float size : SIZES) {
            ImFont* f = add_face(atlas, *data, name, size, scale);
            faces.emplace_back(f, size);
            for (const std::vector<char>* data_sym : symbols) add_symbols(atlas, *data_sym, name, size, scale);
            if (data == sans && size == 15.0f) io.FontDefault = f;
            any = true;
        }
    }
    if (any && atlas.Build()) {
        if (!io.FontDefault) io.FontDefault = atlas.Fonts[0];
        // Drawn at the point size: the toolkit lays out in points, and the
        // window maps points to the display's pixels.
        for (const auto& [f, size] : faces) f->Scale = size / f->FontSize;
        return true;
    }
    // Nothing usable: the toolkit's own font keeps the interface readable.
    atlas.Clear();
    io.FontDefault = nullptr;
    atlas.AddFontDefault();
    atlas.Build();
    return false;
}

} // namespace zeb::ui
