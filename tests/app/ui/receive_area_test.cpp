// The central area: the waterfall gives way before the received text, the
// splitter between them, and the text's size.
#include "app/ui/ui_env.h"
#include "app/ui/panels.h"
#include "app/ui/rx_draw.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

// Lines of received text the view has room for.
float text_lines(float line) {
    const auto area = find_window(ui::CENTRAL_AREA);
    const auto box = find_item("##rxhit");
    if (!area || !box) return 0;
    return (area->pos.y + area->size.y - box->min.y) / line;
}

TEST(ReceiveArea, TheTextKeepsItsLinesAtTheSmallestWindow) {
    for (bool contest : {false, true}) {
        for (float size : {15.0f, 18.0f}) {
            SCOPED_TRACE(std::string(contest ? "contest " : "") + std::to_string(size));
            UiApp ui(LaunchOptions{}, ImVec2(1000, 640));
            ui.app->settings.contest_mode = contest;
            ui.app->settings.text_size = size;
            ui.settle();
            // Twice and more what the smallest window held before (5 lines, 3 in contest mode).
            EXPECT_GE(text_lines(size), 10.0f);
            const auto wf = find_item("##waterfall");
            ASSERT_TRUE(wf);
            EXPECT_GE(wf->max.y - wf->min.y, rxdraw::WF_MIN_H);
        }
    }
    // At the default size the waterfall keeps its height.
    UiApp ui;
    const auto wf = find_item("##waterfall");
    ASSERT_TRUE(wf);
    EXPECT_EQ(wf->max.y - wf->min.y, rxdraw::WF_AREA_H);
}

TEST(ReceiveArea, TheSplitterSetsTheWaterfallWithinItsLimits) {
    struct Case {
        float drag;
        float want_at_least, want_at_most;
    } cases[] = {
        {50, rxdraw::WF_AREA_H + 50, rxdraw::WF_AREA_H + 50},
        {-1000, rxdraw::WF_MIN_H, rxdraw::WF_MIN_H},
        {1000, rxdraw::WF_AREA_H, 860}, // stops where the text keeps its lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        UiApp ui;
        const auto bar = find_item("##wf_split");
        ASSERT_TRUE(bar);
        const ImVec2 from = bar->center();
        ui.frame(FrameInput::at(from));
        ui.frame(FrameInput::at(from, 0));
        ui.frame(FrameInput::at(ImVec2(from.x, from.y + c.drag), 0));
        ui.frame(FrameInput::at(ImVec2(from.x, from.y + c.drag)));
        ui.settle();
        const float h = ui.app->settings.waterfall_height;
        EXPECT_GE(h, c.want_at_least);
        EXPECT_LE(h, c.want_at_most);
        EXPECT_GE(text_lines(15.0f), rxdraw::RX_MIN_LINES - 1.0f);
    }
}

TEST(ReceiveArea, NewKeysAreWrittenOnlyWhenSetAndReadBack) {
    const std::string plain = settings_to_json(Settings{});
    EXPECT_EQ(plain.find("waterfall_height"), std::string::npos);
    EXPECT_EQ(plain.find("text_size"), std::string::npos);
    Settings s;
    s.waterfall_height = 200;
    s.text_size = 18;
    const std::string text = settings_to_json(s);
    EXPECT_LT(text.find("\"contest_autofill\""), text.find("\"waterfall_height\"")) << "after the existing keys";
    const auto back = settings_from_json(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->waterfall_height, 200.0f);
    EXPECT_EQ(back->text_size, 18.0f);
}

} // namespace
} // namespace zeb::test
