#pragma once
// Drives one of the receive panels alone in a fixed window of the headless
// context, and reads back what it drew.
#include "app/app_env.h"
#include "app/ui/panels.h"
#include "support/headless.h"

#include <imgui.h>

#include <functional>
#include <vector>

namespace zeb::test {

struct PanelHarness {
    TempHome home;
    HeadlessPlatform host;
    Headless ui;
    std::unique_ptr<RttyApp> app;
    ImVec2 size;
    std::function<void(RttyApp&)> body;
    bool with_window = true;

    PanelHarness(std::function<void(RttyApp&)> b, ImVec2 window_size, ImVec2 display = ImVec2(1360, 860))
        : ui(display), size(window_size), body(std::move(b)) {
        reset_app();
    }
    void reset_app(bool window_host = true) {
        with_window = window_host;
        Platform p = window_host ? host.platform() : host.fakes.platform();
        app.reset(); // the data folder's lock goes with it
        app = make_app(p);
        frames(3); // auto-sized columns and popups settle in the first frames
    }
    std::function<void()> draw() {
        return [this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(size);
            ImGui::Begin("panel", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
            body(*app);
            ImGui::End();
        };
    }
    void frame(const FrameInput& in = {}) { ui.frame(draw(), in); }
    void frames(int n) { ui.frames(n, draw()); }
    void click(ImVec2 pos, int button = 0) { ui.click(draw(), pos, button); }
    // Items are looked up in the last frame: draw one first.
    bool click_item(std::string_view label, std::string_view window = {}) {
        frame();
        return ui.click_item(draw(), label, window);
    }
    // Press, move with the button held, release.
    void drag(ImVec2 from, ImVec2 to) {
        FrameInput in;
        in.mouse = from;
        frame(in);
        in.mouse_down[0] = true;
        frame(in);
        for (int i = 1; i <= 4; ++i) {
            in.mouse = ImVec2(from.x + (to.x - from.x) * static_cast<float>(i) / 4, from.y + (to.y - from.y) * static_cast<float>(i) / 4);
            frame(in);
        }
        in.mouse_down[0] = false;
        frame(in);
    }
    void double_click(ImVec2 pos) {
        FrameInput in;
        in.mouse = pos;
        frame(in);
        for (int i = 0; i < 2; ++i) {
            in.mouse_down[0] = true;
            frame(in);
            in.mouse_down[0] = false;
            frame(in);
        }
    }
};

// Positions of the vertices drawn in the last frame with exactly this colour.
inline std::vector<ImVec2> vertices_of(ImU32 colour) {
    std::vector<ImVec2> out;
    const ImDrawData* dd = ImGui::GetDrawData();
    if (!dd) return out;
    for (int i = 0; i < dd->CmdListsCount; ++i)
        for (const ImDrawVert& v : dd->CmdLists[i]->VtxBuffer)
            if (v.col == colour) out.push_back(v.pos);
    return out;
}

inline float mean_y(const std::vector<ImVec2>& v) {
    double s = 0;
    for (const ImVec2& p : v) s += p.y;
    return v.empty() ? 0.0f : static_cast<float>(s / static_cast<double>(v.size()));
}
inline float mean_x(const std::vector<ImVec2>& v) {
    double s = 0;
    for (const ImVec2& p : v) s += p.x;
    return v.empty() ? 0.0f : static_cast<float>(s / static_cast<double>(v.size()));
}

} // namespace zeb::test
