#pragma once
// RttyApp drawn whole, frame by frame, in the headless ImGui context.
#include "app/app_env.h"
#include "app/ui/main_window.h"
#include "support/headless.h"

#include <functional>
#include <memory>
#include <string_view>

namespace zeb::test {

struct UiApp {
    ScopedDataDir dir;
    HeadlessPlatform hp;
    Headless h;
    std::unique_ptr<RttyApp> app;
    // Drawn after the program's own frame, in the same ImGui frame.
    std::function<void()> extra;
    std::function<void()> draw = [this] {
        zeb::ui::frame(*app);
        if (extra) extra();
    };

    explicit UiApp(LaunchOptions launch = {}, ImVec2 display = ImVec2(1360, 860)) : h(display) {
        app = std::make_unique<RttyApp>(hp.platform(), launch);
        zeb::ui::setup(*app);
        settle();
    }

    // Auto-sized panels and windows take a couple of frames to find their size.
    void settle() { h.frames(3, draw); }
    void frame(const FrameInput& in = {}) { h.frame(draw, in); }
    // One more frame; all text drawn in it.
    std::string text() {
        frame();
        return drawn_text();
    }
    bool click(std::string_view label, std::string_view window = {}, int button = 0) {
        return h.click_item(draw, label, window, button);
    }
    // Clicks the text field, replaces what it holds with `typed` and presses Enter.
    bool type_into(std::string_view field, const std::string& typed, std::string_view window = {}) {
        if (!click(field, window)) return false;
        FrameInput all;
        all.keys = {test::keys::A};
        all.ctrl = true;
        frame(all);
        FrameInput text;
        text.text = typed;
        frame(text);
        keys({test::keys::Enter});
        frame();
        return true;
    }
    void keys(std::vector<int> k, bool ctrl = false, bool shift = false) {
        FrameInput in;
        in.keys = std::move(k);
        in.ctrl = ctrl;
        in.shift = shift;
        frame(in);
    }
};

} // namespace zeb::test
