// One whole frame: the frame steps, keys, panels, windows and the screenshot.
#include "app/model/logo.h"
#include "app/model/rtty_app.h"
#include "app/ui/common.h"

#include <imgui_internal.h>

namespace zeb {

namespace {
bool pressed(int key) { return key >= 0 && ImGui::IsKeyPressed(key, false); }
} // namespace

void RttyApp::setup_ui() {
    if (platform.window && logo == 0) {
        if (auto img = logo_rgba(); img && img->width > 0 && img->height > 0)
            logo = platform.window->update_texture(0, img->width, img->height, img->rgba.data());
    }
    apply_theme();
}

void RttyApp::update() {
    frame_io();

    // Keys act wherever the keyboard focus is and whatever modifiers are held.
    for (int i = 0; i < 8; ++i)
        if (ui::key_pressed(function_key(i + 1))) run_macro(static_cast<std::size_t>(i));
    if (pressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && tx.transmitting) stop_tx();
    if (ui::key_pressed(Key::F12)) {
        if (tx.transmitting)
            stop_tx();
        else
            start_tx();
    }

    // Escape also closes an open menu, list or popup (the keys above still act).
    if (pressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) &&
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        ImGui::ClosePopupToLevel(0, true);

    top_bar();
    transmit_panel();
    control_panel();
    central_area();

    const SettingsWindow::Requests settings_req = settings_window.draw(*this);
    if (settings_req.reopen_input) open_input();
    if (settings_req.drop_output) tx.output.reset(); // the next transmission opens the new device
    const LogWindow::Requests log_req = log_window.draw(*this);
    if (log_req.remove) delete_log_entry(*log_req.remove);
    if (log_req.adif) export_adif();
    if (log_req.cabrillo) export_cabrillo();
    guide_window.draw();

    ++frame_count;
    screenshot_step();
}

} // namespace zeb
