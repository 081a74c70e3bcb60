// Where the font files are, as fontconfig knows them.
#include "platform/window/fonts.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <utility>

namespace zeb::ui {

namespace {

// A font can carry several family names, so each is compared, ignoring case; the index past the
// last one ends the loop.
bool same_family(FcPattern* p, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

std::optional<std::string> match_family(FcConfig* cfg, const char* family) {
    FcPattern* pat = FcPatternCreate();
    if (!pat) return std::nullopt;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions first, the configuration's rules and then the
    // defaults. The rules may add other families to `pat`, so the result is checked against
    // `family` itself.
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* found = FcFontMatch(cfg, pat, &res);
    std::optional<std::string> file;
    FcChar8* path = nullptr;
    // fontconfig always offers some font; only the family asked for will do.
    if (found && res == FcResultMatch && same_family(found, family) &&
        FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    // `path` points into `found`, so the string had to be copied into `file` before this.
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pat);
    return file;
}

} // namespace

FontFiles find_font_files() {
    FontFiles f;
    // This configuration belongs to the caller, hence the destroy below. Without one, the result
    // stays empty; a family that isn't installed leaves only its own entry unset.
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) return f;
    f.sans = match_family(cfg, "DejaVu Sans");
    f.mono = match_family(cfg, "DejaVu Sans Mono");
    if (auto symbola = match_family(cfg, "Symbola")) f.symbols.push_back(std::move(*symbola));
    FcConfigDestroy(cfg);
    return f;
}

} // namespace zeb::ui
