// The top bar: name, File menu, window toggles, source and contest switches,
// UTC clock, theme button and recording indicator.
#include "app/model/format.h"
#include "app/model/rtty_app.h"
#include "app/model/file_actions.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "app/ui/main_window.h"
#include "app/ui/panels.h"

#include "util/version.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace zeb {

namespace {

// A choice drawn as a label that shows whether it is the current one.
bool choice(const char* label, bool selected) {
    return ImGui::Selectable(label, selected, 0, ImGui::CalcTextSize(label, nullptr, true));
}

enum class MenuAction { None, OpenFile, Record, SaveText, Adif, Cabrillo, Quit };

// The File menu: the entry only records its choice; the operation runs once
// the menu has closed (it may open a dialog).
MenuAction file_menu(bool recording) {
    MenuAction action = MenuAction::None;
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    const bool menu_clicked = ImGui::Button("File");
    ImGui::PopStyleColor();
    if (menu_clicked) ImGui::OpenPopup("##file_menu");
    if (ImGui::IsPopupOpen("##file_menu"))
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    if (ImGui::BeginPopup("##file_menu")) {
        if (ImGui::MenuItem("📂 Apri registrazione WAV…")) action = MenuAction::OpenFile;
        if (ImGui::MenuItem(recording ? "⏹ Ferma registrazione"
                                      : "⏺ Registra l'audio ricevuto…"))
            action = MenuAction::Record;
        if (ImGui::MenuItem("💾 Salva il testo ricevuto…")) action = MenuAction::SaveText;
        if (ImGui::MenuItem("📤 Esporta registro ADIF…")) action = MenuAction::Adif;
        if (ImGui::MenuItem("🏁 Esporta contest in Cabrillo…")) action = MenuAction::Cabrillo;
        ImGui::Separator();
        if (ImGui::MenuItem("Esci")) action = MenuAction::Quit;
        if (action != MenuAction::None) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    return action;
}

void run_menu_action(RttyApp& app, MenuAction action) {
    switch (action) {
    case MenuAction::None:
        break;
    case MenuAction::OpenFile:
        app.open_file();
        break;
    case MenuAction::Record:
        toggle_record(app.sources, app.platform, app.messages);
        break;
    case MenuAction::SaveText:
        save_text(app.rx_text, app.platform, app.messages);
        break;
    case MenuAction::Adif:
        export_adif(app.logbook, app.settings, app.platform, app.messages);
        break;
    case MenuAction::Cabrillo:
        export_cabrillo(app.logbook, app.settings, app.platform, app.messages);
        break;
    case MenuAction::Quit:
        if (app.platform.window) app.platform.window->request_close();
        break;
    }
}

// `compact`: glyphs only, the names in tooltips (a narrow window).
void window_buttons(RttyApp& app, bool compact) {
    const std::string n = uint_text(app.logbook.log.size());
    ImGui::SameLine();
    if (ImGui::Button(compact ? "⚙" : "⚙ Impostazioni")) app.settings_window.open = !app.settings_window.open;
    if (compact) ui::tooltip("Impostazioni");
    ImGui::SameLine();
    const std::string log_label = compact ? "📒 " + n : "📒 Registro (" + n + ")";
    if (ImGui::Button(log_label.c_str())) app.log_window.open = !app.log_window.open;
    if (compact) ui::tooltip("Registro QSO");
    ImGui::SameLine();
    if (ImGui::Button(compact ? "📶" : "📶 Banda")) app.band.window.open = !app.band.window.open;
    if (compact) ui::tooltip("Banda: tutte le stazioni");
    ImGui::SameLine();
    if (ImGui::Button(compact ? "❓" : "❓ Guida")) app.guide_window.open = !app.guide_window.open;
    if (compact) ui::tooltip("Guida rapida");
}

// Sound card and demo, the contest switch, the file source; the source chosen.
Source source_switches(RttyApp& app, bool compact) {
    const Source source = app.sources.source;
    Source chosen = source;
    if (!compact) {
        ui::text("Sorgente:");
        ImGui::SameLine();
    }
    if (choice("🎧 Scheda audio", source == Source::SoundCard)) {
        // Chosen again with no stream open (it failed, or the device went
        // away): the device is opened anew.
        if (source == Source::SoundCard && !app.sources.input) app.open_input();
        chosen = Source::SoundCard;
    }
    if (source == Source::SoundCard && !app.sources.input) ui::tooltip("Nessun ingresso aperto: clic per riaprire la scheda audio");
    ImGui::SameLine();
    if (choice("▶ Demo", source == Source::Demo)) chosen = Source::Demo;

    ui::vertical_separator();

    {
        const bool on = app.settings.contest_mode;
        const char* label = on ? "CONTEST###contest" : "Contest###contest";
        if (on) ImGui::PushStyleColor(ImGuiCol_Text, ui::accent(255, 80, 90));
        if (choice(label, false)) app.settings.contest_mode = !on;
        if (on) ImGui::PopStyleColor();
        ui::tooltip("Modalità contest: numeri progressivi, macro contest, controllo dei doppi");
    }

    ImGui::SameLine();
    if (choice("📁 File", source == Source::File)) {
        if (!app.sources.file_samples.empty())
            chosen = Source::File;
        else
            app.open_file(); // selects the file source itself once a file is loaded
    }
    return chosen;
}

// Recording indicator, the radio's dial, UTC clock and theme button, ending at the bar's right edge.
// Returns where the group starts, in window coordinates.
float right_group(RttyApp& app) {
    const ImGuiStyle& st = ImGui::GetStyle();
    const char* theme = app.settings.dark ? "☀" : "🌙";
    const std::string clock = format_utc(app.platform.clock->utc_now(), "%H:%M:%S UTC");
    std::string rec;
    if (app.sources.recorder)
        rec = "⏺ REC " + whole(static_cast<double>(app.sources.recorder->samples()) / SAMPLE_RATE) + "s";
    // The radio's frequency and mode, while it answers.
    const RadioState& radio = app.radio.state();
    const std::string dial =
        app.radio.connected() && radio.freq_hz ? radio_label(*radio.freq_hz, radio.mode) : std::string();
    float width = ImGui::CalcTextSize(theme).x + 2 * st.FramePadding.x + st.ItemSpacing.x +
                  ImGui::CalcTextSize(clock.c_str()).x;
    if (!rec.empty()) width += ImGui::CalcTextSize(rec.c_str()).x + st.ItemSpacing.x;
    if (!dial.empty()) width += ImGui::CalcTextSize(dial.c_str()).x + st.ItemSpacing.x;
    ImGui::SameLine();
    const float right = ImGui::GetWindowContentRegionMax().x;
    const float start = right - width;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), start));
    if (!rec.empty()) {
        ui::text_coloured(ui::accent(255, 80, 80), rec);
        ImGui::SameLine();
    }
    if (!dial.empty()) {
        ui::text(dial);
        ui::tooltip("La frequenza e il modo della radio collegata");
        ImGui::SameLine();
    }
    ui::text(clock);
    ImGui::SameLine();
    if (ImGui::Button(theme)) {
        app.settings.dark = !app.settings.dark;
        ui::apply_theme(app.settings.dark);
    }
    ui::tooltip("Tema chiaro/scuro");
    return start;
}

} // namespace

void ui::top_bar(RttyApp& app) {
    ui::begin_edge_bar(ui::TOP_BAR, false);
    const Source before = app.sources.source; // app.open_file may change it while the bar is drawn
    ImGui::Dummy(ImVec2(0, 2));

    // The version, where the program shows its name.
    const std::string name_and_version = std::string("ZEB-TTY ") + VERSION;
    if (app.logo != 0) {
        ImGui::Image(reinterpret_cast<ImTextureID>(app.logo), ImVec2(30, 30));
        ui::tooltip(name_and_version.c_str());
        ImGui::SameLine();
    }
    ImGui::AlignTextToFramePadding();
    ImGui::PushFont(ui::font(false, 18));
    ui::text_coloured(ui::accent(255, 80, 90), "ZEB-TTY");
    ImGui::PopFont();
    ui::tooltip(name_and_version.c_str());

    ui::vertical_separator();
    // Shortened labels when the full ones did not fit last frame; the full
    // ones again once the window has room for them.
    ImGuiStorage* store = ImGui::GetStateStorage();
    const ImGuiID full_end_id = ImGui::GetID("##full_labels_end");
    const float full_end = store->GetFloat(full_end_id); // 0: the full labels are in use
    const bool compact = full_end > 0;
    const MenuAction action = file_menu(app.sources.recorder.has_value());
    window_buttons(app, compact);
    ui::vertical_separator();
    const Source chosen = source_switches(app, compact);
    const float left_end = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
    const float right_start = right_group(app);
    if (!compact && left_end > right_start) store->SetFloat(full_end_id, left_end);
    if (compact && full_end <= right_start) store->SetFloat(full_end_id, 0.0f);

    ImGui::Dummy(ImVec2(0, 2));
    ImGui::End();

    if (chosen != before) app.set_source(chosen);
    run_menu_action(app, action);
}

} // namespace zeb
