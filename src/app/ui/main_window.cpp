// One whole frame: the frame steps, keys, panels, windows and the screenshot.
#include "app/model/logo.h"
#include "app/model/rtty_app.h"
#include "app/model/tuning.h"
#include "app/model/file_actions.h"
#include "app/ui/main_window.h"
#include "app/ui/floating_windows.h"
#include "app/ui/panels.h"
#include "app/ui/drawing.h"

#include <imgui_internal.h>

namespace zeb {

namespace {
bool pressed(int key) { return key >= 0 && ImGui::IsKeyPressed(key, false); }
} // namespace

void ui::setup(RttyApp& app) {
    if (app.platform.window && app.logo == 0) {
        if (auto img = logo_rgba(); img && img->width > 0 && img->height > 0)
            app.logo = app.platform.window->update_texture(0, img->width, img->height, img->rgba.data());
    }
    apply_theme(app.settings.dark);
}

void ui::frame(RttyApp& app) {
    app.frame_io();

    // Keys act wherever the keyboard focus is and whatever modifiers are held.
    for (int i = 0; i < 8; ++i)
        if (ui::key_pressed(function_key(i + 1))) app.run_macro(static_cast<std::size_t>(i));
    if (pressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && app.tx.transmitting) app.stop_tx();
    if (ui::key_pressed(Key::F12)) {
        if (app.tx.transmitting)
            app.stop_tx();
        else
            app.start_tx();
    }

    // Escape also closes an open menu, list or popup (the keys above still act).
    const int escape = ImGui::GetKeyIndex(ImGuiKey_Escape);
    if (pressed(escape) && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        ImGui::ClosePopupToLevel(0, true);
    // It is the operator's abort, not the toolkit's undo: the text field
    // being typed in keeps what was typed. The widgets drawn below do not see it.
    if (pressed(escape)) {
        ImGui::GetIO().KeysDown[escape] = false;
        ImGui::GetIO().KeysDownDuration[escape] = -1.0f;
    }

    top_bar(app);
    transmit_panel(app);
    control_panel(app);
    central_area(app);

    const SettingsWindow::Requests settings_req =
        settings_window(app.settings_window, app.settings, app.platform, app.radio, app.contest);
    if (settings_req.connect_radio) app.radio.connect(app.settings);
    if (settings_req.disconnect_radio) {
        if (app.tx.transmitting && app.settings.ptt_via_rig) app.stop_tx(); // no PTT left to key
        app.radio.disconnect();
    }
    if (settings_req.reopen_input) app.open_input();
    if (settings_req.drop_output) { // the next transmission opens the new device
        // The transmission ends first: without its device it would key the
        // radio with nothing to play and rush through its queue.
        if (app.tx.transmitting) app.stop_tx();
        app.tx.output.reset();
        app.messages.clear(Topic::Output);
    }
    const LogWindow::Requests log_req = log_window(app.log_window, app.logbook, app.contest);
    if (log_req.remove) app.delete_log_entry(*log_req.remove);
    if (log_req.adif) export_adif(app.logbook, app.settings, app.platform, app.messages);
    if (log_req.cabrillo) export_cabrillo(app.logbook, app.settings, app.platform, app.messages);
    guide_window(app.guide_window);
    const BandWindow::Requests band_req = band_window(app.band.window, app.band, app.settings, app.contest, radio_upper_sideband(app.radio));
    if (band_req.tune) tune_pointer(app.settings.demod, *band_req.tune, false);
    if (band_req.call) app.logbook.qso.call = *band_req.call;

    ++app.frame_count;
    app.screenshot_step();
}

} // namespace zeb
