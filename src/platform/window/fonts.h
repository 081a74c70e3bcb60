#pragma once
// Where the interface's fonts come from (see ui_common.h for font/load_fonts).
#include <optional>
#include <string>

namespace zeb::ui {

struct FontFiles {
    std::optional<std::string> sans;    // DejaVu Sans
    std::optional<std::string> mono;    // DejaVu Sans Mono
    std::optional<std::string> symbols; // Symbola
};

// The files fontconfig gives for the three families; a family it does not
// have stays empty (its substitute is not accepted).
FontFiles find_font_files();

} // namespace zeb::ui
