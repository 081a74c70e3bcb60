#pragma once
// The interface's fonts: which files, and the atlas built from them. The
// drawing code finds a face by its name and size (ui::font in app/ui/drawing.h).
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

namespace zeb::ui {

// Names of the loaded faces: "<face> <size>", e.g. "zeb-sans 15".
inline constexpr const char* SANS_FACE = "zeb-sans";
inline constexpr const char* MONO_FACE = "zeb-mono";

// Font files as UTF-8 paths.
struct FontFiles {
    std::optional<std::string> sans; // DejaVu Sans (Linux), Segoe UI (Windows)
    std::optional<std::string> mono; // DejaVu Sans Mono, Consolas
    // Merged into both faces in this order, each filling in only what the
    // faces and the files before it lack: Symbola; Segoe UI Symbol, Segoe
    // UI Emoji, Symbola.
    std::vector<std::string> symbols;
};

// The files the system's font lookup gives for the families; a family it
// does not have stays empty (its substitute is not accepted). On Windows,
// the program's own fonts (fonts\ beside it) stand in for missing ones.
FontFiles find_font_files();

// Builds the atlas of the current context: the sans and the mono face, each
// with the symbol files merged in, at 10, 11, 12, 13, 14, 15 and 18 points,
// rasterised at `scale` pixels per point (the monitor's content scale) and
// drawn at their point size. False when no font file was found (the
// toolkit's own font is used then).
bool load_fonts(float scale = 1.0f);

// The size in points a loaded face draws at (its pixels are `scale` times as
// many): what the drawing code reads instead of the face's pixel size.
inline float point_size(const ImFont& f) { return f.FontSize * f.Scale; }

} // namespace zeb::ui
