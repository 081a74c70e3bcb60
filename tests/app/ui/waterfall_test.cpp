/*
 * Draws the waterfall panel headless and reads back what came out: item rectangles, vertices
 * picked by colour, texture uploads and the settings the mouse changed. Tests that aim the pointer
 * or check positions take the panel's rectangle from area() first and work out everything else
 * from it. The panel's width spans 0 to 3000 Hz, so a point halfway across stands for 1500 Hz.
 */
#include "app/ui/panel_fixture.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

using test::PanelHarness;

class WaterfallUi : public ::testing::Test {
protected:
    // The panel works on the app's own settings and texture id, so a test writes to h.app, draws a
    // frame and reads the result there.
    PanelHarness h{[](RttyApp& a) { ui::waterfall(a.receiver, a.settings.demod, a.settings.waterfall_gain, a.platform.window, a.wf_texture); }, ImVec2(816, 300)};

    // Draws a frame first so that the rectangle belongs to the current layout. If the item is
    // missing, the failure is recorded and a default ItemInfo comes back, so the calling test runs
    // on.
    test::ItemInfo area() {
        h.frame();
        auto it = test::find_item("##waterfall");
        EXPECT_TRUE(it.has_value());
        return it.value_or(test::ItemInfo{});
    }
};

TEST_F(WaterfallUi, AreaIsFullWidthAnd258High) {
    const auto a = area();
    EXPECT_FLOAT_EQ(a.max.y - a.min.y, 258);
    EXPECT_FLOAT_EQ(a.max.x - a.min.x, 816 - 2 * ImGui::GetStyle().WindowPadding.x);
}

// The primary button puts the Mark under the pointer; the secondary one puts the Space there, so
// the Mark lands one shift lower: 0.5 * 3000 - 170 = 1330. The Mark is kept between 200 and 2700 -
// shift, which turns 2999.7 into 2530. A shift of 2600 would put the upper limit at 100, below the
// lower one, and then the Mark does not move.
TEST_F(WaterfallUi, PointerTunesMarkOrSpace) {
    const auto a = area();
    const float w = a.max.x - a.min.x, y = a.center().y;
    struct Case {
        float x;      // across the area, 0 ... 1
        int button;   // 0 primary, 1 secondary
        double shift;
        double mark;
    } cases[] = {
        {0.5f, 0, 170, 1500}, {0.5f, 1, 170, 1330}, // Space under the pointer
        {0.0f, 0, 170, 200},  {0.9999f, 0, 170, 2530}, {0.9999f, 1, 170, 2530},
        {0.25f, 0, 850, 750}, {0.5f, 1, 850, 650},
        {0.5f, 0, 2600, 2125}, // a hand-edited huge shift: the Mark stays
    };
    for (const Case& c : cases) {
        // Set again for each case because the previous click moved the Mark; the last case expects
        // exactly this value back.
        h.app->settings.demod.mark = 2125;
        h.app->settings.demod.shift = c.shift;
        h.click(ImVec2(a.min.x + w * c.x, y), c.button);
        EXPECT_EQ(h.app->settings.demod.mark, c.mark) << c.x << " button " << c.button;
        EXPECT_EQ(h.app->settings.demod.shift, c.shift);
    }
}

TEST_F(WaterfallUi, DraggingFollowsThePointerAndHoverDoesNothing) {
    const auto a = area();
    const float w = a.max.x - a.min.x, y = a.center().y;
    h.app->settings.demod.mark = 2125;
    test::FrameInput hover;
    hover.mouse = ImVec2(a.min.x + w * 0.3f, y);
    h.frame(hover);
    h.frame(hover);
    EXPECT_EQ(h.app->settings.demod.mark, 2125);

    // The drag ends at 0.75 * 3000 = 2250 Hz. Its start alone would give 750, so the result proves
    // that the Mark follows the held pointer.
    h.drag(ImVec2(a.min.x + w * 0.25f, y), ImVec2(a.min.x + w * 0.75f, y));
    EXPECT_EQ(h.app->settings.demod.mark, 2250);
    // Dragged out past the right edge the Mark stops at its limit.
    h.drag(ImVec2(a.min.x + w * 0.5f, y), ImVec2(a.max.x + 200, y));
    EXPECT_EQ(h.app->settings.demod.mark, 2700 - 170);
}

TEST_F(WaterfallUi, TextureIsRefreshedEveryFrameWhenAWindowExists) {
    auto& uploads = h.host.window.uploads;
    const std::size_t before = uploads.size(); // the harness's settling frames
    ASSERT_GE(before, 1u);
    h.frames(3);
    ASSERT_EQ(uploads.size(), before + 3);
    // Includes the uploads from the settling frames, so the id has to be the same from the very
    // first one.
    for (const auto& u : uploads) {
        EXPECT_EQ(u.id, uploads[0].id) << "made once, then refilled";
        EXPECT_EQ(u.width, WF_WIDTH);
        EXPECT_EQ(u.height, WF_HEIGHT);
    }
    EXPECT_EQ(h.app->wf_texture, uploads[0].id);

    h.reset_app(false); // no window host: the rest still draws and tunes
    const auto a = area();
    h.click(a.center());
    EXPECT_EQ(h.app->wf_texture, 0u);
    EXPECT_EQ(h.app->settings.demod.mark, 1500);
    EXPECT_EQ(uploads.size(), before + 3);
}

TEST_F(WaterfallUi, GainMovesTheTrace) {
    const auto a = area();
    const float bottom = a.min.y + 70;
    h.app->receiver.spectrum.floor_db = -80;
    // The trace's scale starts 6 dB under the floor and covers 50 dB in 64 points. The row lies 25
    // dB up, which gives 32 points at gain 0. Gain lifts the start of the scale, so the trace
    // sinks: at 10 it is (25 - 10) / 50 * 64 = 19.2 points high.
    h.app->receiver.spectrum.row_db.fill(-80 - 6 + 25); // half of the range at gain 0
    struct Case {
        float gain;
        float height; // above the strip's bottom less 2
    } cases[] = {{0, 32}, {10, 19.2f}, {-10, 44.8f}, {20, 6.4f}, {-20, 57.6f}};
    for (const Case& c : cases) {
        h.app->settings.waterfall_gain = c.gain;
        h.frame();
        const auto v = test::vertices_of(IM_COL32(110, 200, 255, 255));
        ASSERT_GE(v.size(), 557u);
        EXPECT_NEAR(test::mean_y(v), bottom - 2 - c.height, 0.3f) << c.gain;
    }
}

TEST_F(WaterfallUi, MarkersSitOnMarkAndSpace) {
    const auto a = area();
    const float w = a.max.x - a.min.x;
    struct Case {
        double mark, shift;
    } cases[] = {{1000, 170}, {2125, 850}, {200, 23}};
    for (const Case& c : cases) {
        h.app->settings.demod.mark = c.mark;
        h.app->settings.demod.shift = c.shift;
        h.frame();
        // The two lines are told apart only by colour, so these values must match the panel's
        // exactly, alpha included.
        const auto m = test::vertices_of(IM_COL32(255, 170, 40, 217));
        const auto s = test::vertices_of(IM_COL32(80, 230, 140, 217));
        ASSERT_FALSE(m.empty());
        ASSERT_FALSE(s.empty());
        // (lines are drawn through pixel centres, half a point to the right)
        EXPECT_NEAR(test::mean_x(m), a.min.x + w * static_cast<float>(c.mark / 3000) + 0.5f, 0.3f) << c.mark;
        EXPECT_NEAR(test::mean_x(s), a.min.x + w * static_cast<float>((c.mark + c.shift) / 3000) + 0.5f, 0.3f) << c.mark;
        // From the top of the spectrum strip to the bottom of the image.
        float lo = 1e9f, hi = -1e9f;
        for (const ImVec2& p : m) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        EXPECT_NEAR(lo, a.min.y + 0.5f, 0.01f);
        // The strip takes 70 points and the image 170, which makes 240; the last 18 of the area's
        // 258 points lie below the lines.
        EXPECT_NEAR(hi, a.min.y + 240 + 0.5f, 0.01f);
    }
}

} // namespace
// Stands outside the unnamed namespace but can still use the fixture, since names in there are
// visible in the enclosing namespace of the same source file.
TEST_F(WaterfallUi, HoverTextsStayReadableAndOffTheTrace) {
    const auto a = area();
    const float w = a.max.x - a.min.x, y = a.min.y + 100;
    test::FrameInput hover;
    hover.mouse = ImVec2(a.min.x + w * 0.4f, y);
    // The pointer rests for many frames because ImGui hides a new tooltip while it works out its
    // size.
    for (int i = 0; i < 40; ++i) h.frame(hover);
    // The frequency label on its dark plate.
    EXPECT_FALSE(test::vertices_of(IM_COL32(0, 0, 0, 170)).empty());
    const auto tip = test::find_text("Clic: Mark qui");
    ASSERT_TRUE(tip);
    EXPECT_GE(tip->pos.y, a.max.y) << "the tooltip covers the waterfall";
    const auto window = test::find_window("##Tooltip_00");
    ASSERT_TRUE(window);
    EXPECT_GE(window->pos.y, a.max.y);
}

} // namespace zeb
