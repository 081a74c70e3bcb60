// The font lookup on Windows: faces from the fonts registry key, the shipped
// fonts for what the system lacks.
#include "platform/window/fonts.h"
#include "platform/window/win32/font_choice.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zeb::ui::RegisteredFont;

namespace {

TEST(RegisteredFaces, NamesWithoutTheKindSplitAtAmpersands) {
    struct Case {
        const char* value;
        std::vector<std::string> faces;
    };
    // Only the last bracketed word is dropped as the kind: "Foo (Bar) Sans (TrueType)" keeps its
    // "(Bar)". What is left is split at each ampersand and trimmed of spaces, and a value with
    // nothing but the kind gives no face at all.
    const Case cases[] = {
        {"Segoe UI (TrueType)", {"Segoe UI"}},
        {"Segoe UI Bold (TrueType)", {"Segoe UI Bold"}},
        {"Consolas", {"Consolas"}},
        {"Cambria & Cambria Math (TrueType)", {"Cambria", "Cambria Math"}},
        {"  Segoe UI Emoji  (OpenType) ", {"Segoe UI Emoji"}},
        {"Foo (Bar) Sans (TrueType)", {"Foo (Bar) Sans"}},
        {"(TrueType)", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zeb::ui::registered_faces(c.value), c.faces);
    }
}

// Both folders end in a backslash here so that a file name can be appended directly. They must
// name the same folders that choose() passes without the final backslash.
const std::string SYS = "C:\\Windows\\Fonts\\";
const std::string OURS = "C:\\zeb\\fonts\\";

// What a choice must give: nullopt where no file serves the face. The symbol files are compared in
// order, so their rank counts as well as their presence.
struct Expect {
    std::optional<std::string> sans, mono;
    std::vector<std::string> symbols;
};

// Runs the choice against a pretend disk: a file exists if its UTF-8 path is in the given set, so
// no real font or registry is consulted. The match is on the exact text, so a path built with
// another spelling counts as missing.
zeb::ui::FontFiles choose(const std::vector<RegisteredFont>& reg, const std::set<std::string>& files) {
    const zeb::ui::FontPlaces places{zeb::utf8_path("C:\\Windows\\Fonts"), zeb::utf8_path("C:\\zeb\\fonts")};
    return zeb::ui::choose_font_files(reg, places,
                                      [&](const fs::path& p) { return files.count(zeb::path_utf8(p)) > 0; });
}

TEST(ChooseFontFiles, SystemFacesFirstShippedForTheRest) {
    // Bold and Light stand before the plain Segoe UI, so a lookup that took the first name merely
    // beginning with the face would return segoeuib.ttf instead of segoeui.ttf.
    const std::vector<RegisteredFont> windows = {
        {"Segoe UI Bold (TrueType)", "segoeuib.ttf"},     {"Segoe UI Light (TrueType)", "segoeuil.ttf"},
        {"Segoe UI (TrueType)", "segoeui.ttf"},           {"Consolas (TrueType)", "consola.ttf"},
        {"Segoe UI Symbol (TrueType)", "seguisym.ttf"},   {"Segoe UI Emoji (TrueType)", "seguiemj.ttf"},
    };
    const std::set<std::string> windows_files = {SYS + "segoeuib.ttf", SYS + "segoeuil.ttf", SYS + "segoeui.ttf",
                                                 SYS + "consola.ttf",  SYS + "seguisym.ttf", SYS + "seguiemj.ttf"};
    const std::set<std::string> shipped = {OURS + "DejaVuSans.ttf", OURS + "DejaVuSansMono.ttf",
                                           OURS + "Symbola_hint.ttf"};
    std::set<std::string> both = windows_files;
    both.insert(shipped.begin(), shipped.end());

    struct Case {
        const char* what;
        std::vector<RegisteredFont> reg;
        std::set<std::string> files;
        Expect want;
    };
    // A registry entry counts only if its file exists, otherwise the shipped font takes over. A
    // full path is used as it stands, and "consolas" matches in spite of its small c. In the
    // collection case symbols.ttc is listed twice, once for each face it holds. The entry with an
    // empty file name must give no sans font, although the bare system folder is in the set of
    // existing paths.
    const Case cases[] = {
        {"a full Windows: its faces, Symbola last for what they lack", windows, both,
         {SYS + "segoeui.ttf", SYS + "consola.ttf",
          {SYS + "seguisym.ttf", SYS + "seguiemj.ttf", OURS + "Symbola_hint.ttf"}}},
        {"no shipped fonts beside the program", windows, windows_files,
         {SYS + "segoeui.ttf", SYS + "consola.ttf", {SYS + "seguisym.ttf", SYS + "seguiemj.ttf"}}},
        {"wine: none of the faces", {{"Tahoma (TrueType)", "tahoma.ttf"}}, shipped,
         {OURS + "DejaVuSans.ttf", OURS + "DejaVuSansMono.ttf", {OURS + "Symbola_hint.ttf"}}},
        {"listed but the file is gone", windows, shipped,
         {OURS + "DejaVuSans.ttf", OURS + "DejaVuSansMono.ttf", {OURS + "Symbola_hint.ttf"}}},
        {"only a bolder cut of the face", {{"Segoe UI Bold (TrueType)", "segoeuib.ttf"}}, both,
         {OURS + "DejaVuSans.ttf", OURS + "DejaVuSansMono.ttf", {OURS + "Symbola_hint.ttf"}}},
        {"installed for one user: a full path, not ASCII",
         {{"consolas (TrueType)", "C:\\Users\\Niccolò\\AppData\\Local\\Microsoft\\Windows\\Fonts\\consola.ttf"}},
         {"C:\\Users\\Niccolò\\AppData\\Local\\Microsoft\\Windows\\Fonts\\consola.ttf"},
         {std::nullopt, "C:\\Users\\Niccolò\\AppData\\Local\\Microsoft\\Windows\\Fonts\\consola.ttf", {}}},
        {"a collection naming several faces",
         {{"Segoe UI Emoji & Segoe UI Symbol (TrueType)", "symbols.ttc"}, {"Segoe UI", ""}},
         {SYS + "symbols.ttc", SYS},
         {std::nullopt, std::nullopt, {SYS + "symbols.ttc", SYS + "symbols.ttc"}}},
        {"nothing anywhere", windows, {}, {std::nullopt, std::nullopt, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zeb::ui::FontFiles f = choose(c.reg, c.files);
        EXPECT_EQ(f.sans, c.want.sans);
        EXPECT_EQ(f.mono, c.want.mono);
        EXPECT_EQ(f.symbols, c.want.symbols);
    }
}

// This machine's lookup (under wine: no Segoe UI, so the shipped fonts
// beside the test program).
TEST(FontFiles, EveryFaceFoundOnThisSystem) {
    const auto f = zeb::ui::find_font_files();
    // Each ASSERT guards a later access: the two optionals are dereferenced below, and back()
    // needs a list that is not empty.
    ASSERT_TRUE(f.sans);
    ASSERT_TRUE(f.mono);
    ASSERT_FALSE(f.symbols.empty());
    // The names are UTF-8, so they go through utf8_path: on Windows a path made from a plain
    // narrow string would be read in the system's code page, and a name with accents would miss
    // its file.
    EXPECT_TRUE(fs::is_regular_file(zeb::utf8_path(*f.sans))) << *f.sans;
    EXPECT_TRUE(fs::is_regular_file(zeb::utf8_path(*f.mono))) << *f.mono;
    EXPECT_NE(*f.sans, *f.mono);
    for (const std::string& s : f.symbols) EXPECT_TRUE(fs::is_regular_file(zeb::utf8_path(s))) << s;
    // Symbola comes last, after any system symbol faces, as in the table above.
    EXPECT_NE(f.symbols.back().find("Symbola"), std::string::npos) << f.symbols.back();
}

} // namespace
