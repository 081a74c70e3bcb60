// The message list on screen: pinned under the control panel's scrolling
// part, whatever the window's size and the panel's scroll.
#include "app/ui/ui_env.h"
#include "app/ui/panels.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

// The text's line lies inside the control panel's rectangle.
void expect_in_panel(std::string_view text, const char* why) {
    const auto panel = find_window(ui::CONTROL_PANEL);
    ASSERT_TRUE(panel) << why;
    const auto t = find_text(text);
    ASSERT_TRUE(t) << text << ": " << why;
    const float line = ImGui::GetFontSize();
    EXPECT_GE(t->pos.y, panel->pos.y) << text << ": " << why;
    EXPECT_LE(t->pos.y + line, panel->pos.y + panel->size.y) << text << ": " << why;
}

TEST(MessagesView, InSightAtEverySizeAndScrollInTheirOrder) {
    for (ImVec2 size : {ImVec2(1360, 860), ImVec2(1000, 640)}) {
        UiApp ui(LaunchOptions{}, size);
        ui.app->messages.error(Topic::Port, "COM7: porta non trovata");
        ui.app->messages.set(Topic::Action, "Segnale trovato: Mark 2125 Hz, shift 170 Hz");
        ui.settle();
        for (const char* m : {"COM7: porta non trovata", "Segnale trovato: Mark 2125 Hz, shift 170 Hz"})
            expect_in_panel(m, "as laid out");
        EXPECT_LT(find_text("COM7")->pos.y, find_text("Segnale trovato")->pos.y) << "oldest first";

        // Scrolled to the end of the controls, the messages stay where they were.
        const float before = find_text("Segnale trovato")->pos.y;
        const auto panel = find_window(ui::CONTROL_PANEL);
        FrameInput in;
        in.mouse = ImVec2(panel->pos.x + 150, panel->pos.y + 100);
        in.wheel = -30.0f;
        ui.frame(in);
        ui.frame();
        expect_in_panel("Segnale trovato", "after scrolling");
        EXPECT_EQ(find_text("Segnale trovato")->pos.y, before);
    }
}

TEST(MessagesView, ATransmissionWithoutPttSaysSoOnItsLabel) {
    UiApp ui;
    ui.app->settings.ptt_port = "COM9"; // the fake system has no such port
    ui.app->start_tx();
    ASSERT_TRUE(ui.app->tx.transmitting) << "AFSK goes on without PTT";
    ui.settle();
    EXPECT_TRUE(find_text("In trasmissione senza PTT")) << drawn_text();
    expect_in_panel("COM9", "the port's own message");
    ui.app->stop_tx();
    ui.app->settings.ptt_port.reset();
    ui.app->start_tx();
    ui.settle();
    EXPECT_FALSE(find_text("senza PTT"));
    EXPECT_FALSE(find_text("COM9")) << "no port in use: its old failure is not shown";
}

} // namespace
} // namespace zeb::test
