#pragma once
// Which font files the window draws with on Windows, chosen from what the
// system's fonts registry key lists: the system's faces where it has them,
// the program's own (fonts\ beside it) for any face it lacks.
#include "platform/window/fonts.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::ui {

// One value of the key: its name ("Segoe UI (TrueType)") and its data (a
// file name in the system's font folder, or a full path), both UTF-8.
struct RegisteredFont {
    std::string name;
    std::string file;
};

struct FontPlaces {
    std::filesystem::path system_folder;  // %WINDIR%\Fonts
    std::filesystem::path shipped_folder; // fonts\ beside the program
};

// The faces a value names: "Cambria & Cambria Math (TrueType)" names
// "Cambria" and "Cambria Math"; the kind in brackets is not part of them.
std::vector<std::string> registered_faces(std::string_view value_name);

// Sans: Segoe UI; mono: Consolas; symbols: Segoe UI Symbol, Segoe UI Emoji;
// each face from the first entry naming it whose file `is_file`, else the
// shipped DejaVu Sans, DejaVu Sans Mono. Symbola, when shipped, always ends
// the symbol list: it has every label's glyph.
FontFiles choose_font_files(const std::vector<RegisteredFont>& registered, const FontPlaces& places,
                            const std::function<bool(const std::filesystem::path&)>& is_file);

} // namespace zeb::ui
