/*
 * Picks font files by face name from a list of registry entries, falling back to files in the
 * program's own folder. Each entry's name is split into faces, compared with the wanted one, and
 * its file is resolved to a path that the caller's is_file must accept. The disk is reached only
 * through that callback.
 */
#include "platform/window/win32/font_choice.h"

#include "util/path_utf8.h"

#include <algorithm>
#include <optional>

namespace zeb::ui {

namespace {

namespace fs = std::filesystem;

// ASCII only and independent of the locale; the bytes of other UTF-8 characters pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Face names are compared as Windows does, without regard to case.
bool same_face(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Where an entry's file is: full paths (fonts installed for one user) as
// they are, bare names in the system's font folder.
fs::path entry_path(const RegisteredFont& entry, const FontPlaces& places) {
    const fs::path file = utf8_path(entry.file);
    return file.is_absolute() ? file : places.system_folder / file;
}

// An entry that names the face but whose file fails is_file doesn't end the search; a later entry
// may still supply it.
std::optional<std::string> registered(std::string_view face, const std::vector<RegisteredFont>& fonts,
                                      const FontPlaces& places,
                                      const std::function<bool(const fs::path&)>& is_file) {
    for (const RegisteredFont& entry : fonts) {
        if (entry.file.empty()) continue;
        const auto faces = registered_faces(entry.name);
        if (std::none_of(faces.begin(), faces.end(), [&](const std::string& f) { return same_face(f, face); }))
            continue;
        const fs::path p = entry_path(entry, places);
        if (is_file(p)) return path_utf8(p);
    }
    return std::nullopt;
}

std::optional<std::string> shipped(const char* file, const FontPlaces& places,
                                   const std::function<bool(const fs::path&)>& is_file) {
    const fs::path p = places.shipped_folder / file;
    // With no shipped folder, `p` would be a bare file name, looked up in the working directory,
    // so that case is refused before is_file is asked.
    if (places.shipped_folder.empty() || !is_file(p)) return std::nullopt;
    return path_utf8(p);
}

} // namespace

std::vector<std::string> registered_faces(std::string_view value_name) {
    std::string_view s = trimmed(value_name);
    // Only the last bracketed part goes, and only at the very end: "A (B) (TrueType)" becomes "A
    // (B)".
    if (!s.empty() && s.back() == ')') {
        const auto open = s.rfind('(');
        if (open != std::string_view::npos) s = trimmed(s.substr(0, open));
    }
    std::vector<std::string> faces;
    while (!s.empty()) {
        const auto amp = s.find('&');
        // For "Cambria & Cambria Math", amp is 8 and the face "Cambria"; the next round finds no
        // '&' and takes the whole rest.
        const std::string_view face = trimmed(s.substr(0, amp));
        if (!face.empty()) faces.emplace_back(face);
        // Needed to stop: npos + 1 wraps to 0, so nothing would be removed and the loop would
        // never end.
        if (amp == std::string_view::npos) break;
        s.remove_prefix(amp + 1);
    }
    return faces;
}

FontFiles choose_font_files(const std::vector<RegisteredFont>& fonts, const FontPlaces& places,
                            const std::function<bool(const fs::path&)>& is_file) {
    FontFiles f;
    f.sans = registered("Segoe UI", fonts, places, is_file);
    if (!f.sans) f.sans = shipped("DejaVuSans.ttf", places, is_file);
    f.mono = registered("Consolas", fonts, places, is_file);
    if (!f.mono) f.mono = shipped("DejaVuSansMono.ttf", places, is_file);
    // Symbol fonts add up rather than replace each other, in this order; a missing one is skipped.
    for (const char* face : {"Segoe UI Symbol", "Segoe UI Emoji"})
        if (auto file = registered(face, fonts, places, is_file)) f.symbols.push_back(std::move(*file));
    if (auto symbola = shipped("Symbola_hint.ttf", places, is_file)) f.symbols.push_back(std::move(*symbola));
    return f;
}

} // namespace zeb::ui
