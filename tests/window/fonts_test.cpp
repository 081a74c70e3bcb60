/*
 * Checks the fonts in the toolkit's atlas: that both faces hold the needed glyphs at each size,
 * that a request gets the nearest loaded size, and that a context without the program's fonts
 * still gets a usable one. The fixture gives each test its own ImGui context, so an atlas filled
 * by one test is not seen by the next.
 */
#include "app/ui/drawing.h"
#include "platform/window/fonts.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <filesystem>
#include <string>

namespace {

// Every symbol the interface's labels use, and some text characters.
constexpr char32_t SYMBOLS[] = {
    U'⚙', U'📒', U'❓', U'🎧', U'▶', U'📁', U'☀', U'🌙', U'⏺', U'⏹', U'📂', U'💾', U'📤',
    U'🏁', U'🔍', U'✏', U'🗑', U'✖', U'🔎', U'📋', U'«', U'»', U'·', U'○', U'⏮', U'×',
};
constexpr char32_t TEXT[] = {U'A', U'z', U'0', U'à', U'è', U'ù', U'°', U'Ł', U'ő', U'—', U'…', U'→', U'←', U'€'};
// Seven sizes in two faces make the 14 fonts that the lookup test counts.
constexpr float SIZES[] = {10, 11, 12, 13, 14, 15, 18};

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = ImGui::CreateContext();
        // With no file name ImGui neither reads nor writes its layout file, so a run leaves
        // nothing in the working folder.
        ImGui::GetIO().IniFilename = nullptr;
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }
    ImGuiContext* ctx_ = nullptr;
};

TEST_F(Fonts, EveryLabelGlyphIsInEveryFaceAndSize) {
    ASSERT_TRUE(zeb::ui::load_fonts());
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_TRUE(atlas->IsBuilt());
    for (bool mono : {false, true})
        for (float size : SIZES) {
            ImFont* f = zeb::ui::font(mono, size);
            ASSERT_NE(f, nullptr);
            EXPECT_FLOAT_EQ(f->FontSize, size);
            for (char32_t c : SYMBOLS) {
                // FindGlyph would answer a missing character with the fallback glyph and hide the
                // gap; this call returns null. The cast needs a 32-bit ImWchar: in 16 bits U+1F4D2
                // would be cut to U+F4D2.
                const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(c));
                ASSERT_NE(g, nullptr) << "U+" << std::hex << static_cast<unsigned>(c) << " mono " << mono
                                      << " size " << size;
                // Drawn, not an empty box: pixels in the atlas.
                EXPECT_TRUE(g->Visible) << std::hex << static_cast<unsigned>(c);
                EXPECT_GT(g->X1 - g->X0, 1.0f) << std::hex << static_cast<unsigned>(c);
            }
            for (char32_t c : TEXT)
                EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << std::hex << static_cast<unsigned>(c);
        }
}

TEST_F(Fonts, LookupPicksFaceAndNearestSize) {
    ASSERT_TRUE(zeb::ui::load_fonts());
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(io.FontDefault, nullptr);
    EXPECT_EQ(io.FontDefault, zeb::ui::font(false, 15));
    EXPECT_NE(zeb::ui::font(false, 15), zeb::ui::font(true, 15));
    // 16 lies 1 from size 15 and 2 from 18, so it gets 15; 17 is nearer to 18. Requests beyond
    // either end get the last size there: 40 gives 18 and 1 gives 10.
    EXPECT_EQ(zeb::ui::font(false, 16), zeb::ui::font(false, 15));
    EXPECT_EQ(zeb::ui::font(false, 17), zeb::ui::font(false, 18));
    EXPECT_EQ(zeb::ui::font(true, 40), zeb::ui::font(true, 18));
    EXPECT_EQ(zeb::ui::font(true, 1), zeb::ui::font(true, 10));
    EXPECT_EQ(zeb::ui::font(true, 12.4f)->FontSize, 12.0f);
    // The mono face really is monospaced; the sans face is not.
    ImFont* m = zeb::ui::font(true, 14);
    ImFont* s = zeb::ui::font(false, 14);
    EXPECT_EQ(m->FindGlyph('i')->AdvanceX, m->FindGlyph('W')->AdvanceX);
    EXPECT_LT(s->FindGlyph('i')->AdvanceX, s->FindGlyph('W')->AdvanceX);
    // Loading again replaces the fonts instead of piling them up.
    const int n = io.Fonts->Fonts.Size;
    ASSERT_TRUE(zeb::ui::load_fonts());
    EXPECT_EQ(io.Fonts->Fonts.Size, n);
    EXPECT_EQ(n, 14);
}

TEST_F(Fonts, BareContextFallsBackToTheDefaultFont) {
    ImGuiIO& io = ImGui::GetIO();
    // load_fonts is not called here, so whatever face or size is asked for, the answer is the one
    // font in the atlas.
    ImFont* def = io.Fonts->AddFontDefault();
    io.Fonts->Build();
    EXPECT_EQ(zeb::ui::font(false, 15), def);
    EXPECT_EQ(zeb::ui::font(true, 12), def);
}

} // namespace
