// The radio in the window, against a radio in memory: the "Radio" page
// (model list and its search, port, connecting), the dial in the top bar,
// Ctrl+click in the waterfall moving the VFO, the logger's fields.
#include "app/ui/panels.h"
#include "app/ui/rx_draw.h"
#include "app/ui/ui_env.h"
#include "support/fake_rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zeb::test {
namespace {

// Drives the application through drawn frames with FakeRigDriver set as the platform's rig driver.
// Tests click and type as an operator would, then check the settings, the drawn text and what the
// fake recorded. The radio answers on a worker, so its results are awaited through until_text or
// rig.wait, while plain settings are read straight after the input.
constexpr const char* TITLE = "⚙ Impostazioni";
using Radio = FakeRigDriver::Radio;

struct RadioUi : UiApp {
    FakeRigDriver rig;

    explicit RadioUi(Settings s = {}) {
        Platform p = hp.platform();
        // Set before the app is built, because settings that already name a model and port lead to
        // a connection without a click; the waterfall test depends on that.
        p.rigs = &rig;
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
        zeb::ui::setup(*app);
        settle();
    }
    void open_page() {
        app->settings_window.open = true;
        app->settings_window.tab = SettingsTab::Radio;
        settle();
    }
    bool type_into(const char* field, const std::string& typed) { return UiApp::type_into(field, typed, TITLE); }
    // Frames until the drawn text holds `part` (the worker answers on its own time).
    bool until_text(const std::string& part) {
        // The steady clock keeps the limit at 20 seconds even if the system time changes. Running
        // out of time returns false, so the caller's assertion reports it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (text().find(part) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST(RadioUi, TheRadioTabFollowsMacro) {
    RadioUi ui;
    ui.app->settings_window.open = true;
    ui.settle();
    const auto macro = find_item("Macro", TITLE);
    const auto radio = find_item("Radio", TITLE);
    ASSERT_TRUE(macro && radio);
    // Either further right or lower counts as following, so the check also holds when the tabs
    // wrap onto another row.
    EXPECT_TRUE(radio->min.x > macro->min.x || radio->min.y > macro->min.y);
    ASSERT_TRUE(ui.click("Radio", TITLE));
    EXPECT_EQ(ui.app->settings_window.tab, SettingsTab::Radio);
}

TEST(RadioUi, SearchChooseConnectAndTheDialShows) {
    RadioUi ui;
    ui.open_page();
    // The mixed case checks that the search ignores it: "net RIG" keeps "Hamlib NET rigctl (2)"
    // and drops the dummy.
    ASSERT_TRUE(ui.type_into("##rig_filter", "net RIG"));
    EXPECT_NE(ui.text().find("Hamlib NET rigctl (2)"), std::string::npos);
    EXPECT_EQ(ui.text().find("Hamlib Dummy (1)"), std::string::npos);
    ASSERT_TRUE(ui.click("Hamlib NET rigctl (2)", TITLE));
    EXPECT_EQ(ui.app->settings.rig_model, 2u);
    ASSERT_TRUE(ui.type_into("##rig_port", "127.0.0.1:4532"));
    EXPECT_EQ(ui.app->settings.rig_port, "127.0.0.1:4532");
    ASSERT_TRUE(ui.click("Connetti", TITLE));
    ASSERT_TRUE(ui.until_text("Collegata: 📻 14 083,50 USB"));
    ui.rig.with([](Radio& r) {
        // A failed ASSERT here leaves only the lambda, and the test body carries on after it.
        ASSERT_TRUE(r.last_config);
        EXPECT_EQ(r.last_config->model, 2u);
        EXPECT_EQ(r.last_config->port, "127.0.0.1:4532");
    });
    EXPECT_TRUE(find_text("📻 14 083,50 USB", zeb::ui::TOP_BAR).has_value());
    EXPECT_EQ(ui.app->settings.dial_khz, 14083.5);
    ASSERT_TRUE(ui.click("Disconnetti", TITLE));
    EXPECT_TRUE(ui.until_text("Non collegata"));
    EXPECT_FALSE(find_text("📻", zeb::ui::TOP_BAR).has_value());
}

TEST(RadioUi, CtrlClickInTheWaterfallMovesTheVfo) {
    Settings s;
    s.rig_model = 2;
    s.rig_port = "127.0.0.1:4532";
    RadioUi ui(s);
    ASSERT_TRUE(ui.until_text("📻 14 083,50 USB"));
    const auto wf = find_item("##waterfall");
    ASSERT_TRUE(wf);
    // A whole pixel, where the pointer lands exactly.
    const float x = std::round(wf->min.x + (wf->max.x - wf->min.x) * 0.8f);
    const ImVec2 at(x, wf->min.y + (wf->max.y - wf->min.y) * 0.5f);
    const double clicked = rxdraw::freq_at(x, wf->min.x, wf->max.x - wf->min.x);
    FrameInput in = FrameInput::at(at);
    in.ctrl = true;
    // Hover, press and release each take a frame of their own, so that the click is seen as
    // changes of the button over the waterfall.
    ui.frame(in);
    in.mouse_down[0] = true;
    ui.frame(in);
    in.mouse_down[0] = false;
    ui.frame(in);
    EXPECT_TRUE(ui.rig.wait([&](const Radio& r) { return !r.tune_calls.empty(); }));
    ui.rig.with([&](Radio& r) {
        ASSERT_EQ(r.tune_calls.size(), 1u);
        // The VFO moves by the distance from the mark to the clicked tone: a click at 2525 Hz
        // would give 14083500 + 2525 - 2125 = 14083900.
        EXPECT_EQ(r.tune_calls[0], std::round(14083500.0 + clicked - 2125.0)); // in whole Hz
    });
    EXPECT_EQ(ui.app->settings.demod.mark, 2125.0); // the markers stay
}

TEST(RadioUi, LoggerFieldsWriteTheirKeys) {
    RadioUi ui;
    ui.open_page();
    ASSERT_TRUE(ui.click("invia i QSO al logger (protocollo di WSJT-X)", TITLE));
    EXPECT_TRUE(ui.app->settings.udp_enabled);
    ASSERT_TRUE(ui.type_into("##udp_address", "239.255.0.1:2237"));
    EXPECT_EQ(ui.app->settings.udp_address, "239.255.0.1:2237");
    ASSERT_TRUE(ui.click("tramite la radio (comando CAT)", TITLE));
    EXPECT_TRUE(ui.app->settings.ptt_via_rig);
}

} // namespace
} // namespace zeb::test
