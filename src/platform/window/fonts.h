#pragma once
// The interface's fonts: which files, and the atlas built from them. The
// drawing code finds a face by its name and size (ui::font in app/ui/common.h).
#include <optional>
#include <string>

namespace zeb::ui {

// Names of the loaded faces: "<face> <size>", e.g. "zeb-sans 15".
inline constexpr const char* SANS_FACE = "zeb-sans";
inline constexpr const char* MONO_FACE = "zeb-mono";

struct FontFiles {
    std::optional<std::string> sans;    // DejaVu Sans
    std::optional<std::string> mono;    // DejaVu Sans Mono
    std::optional<std::string> symbols; // Symbola
};

// The files the system's font lookup gives for the three families; a family
// it does not have stays empty (its substitute is not accepted).
FontFiles find_font_files();

// Builds the atlas of the current context: DejaVu Sans and DejaVu Sans Mono,
// each with Symbola merged in, at 10, 11, 12, 13, 14, 15 and 18 points.
// False when no font file was found (the toolkit's own font is used then).
bool load_fonts();

} // namespace zeb::ui
