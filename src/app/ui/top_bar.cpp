// The top bar: name, File menu, window toggles, source and contest switches,
// UTC clock, theme button and recording indicator.
#include "app/model/format.h"
#include "app/model/rtty_app.h"
#include "app/ui/common.h"
#include "app/ui/panels.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace zeb {

namespace {

void vertical_separator() {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
}

// A choice drawn as a label that shows whether it is the current one.
bool choice(const char* label, bool selected) {
    return ImGui::Selectable(label, selected, 0, ImGui::CalcTextSize(label, nullptr, true));
}

void tooltip(const char* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

enum class MenuAction { None, OpenFile, Record, SaveText, Adif, Cabrillo, Quit };

} // namespace

void RttyApp::top_bar() {
    ui::begin_edge_bar(ui::TOP_BAR, false);

    const Source source = sources.source;
    Source chosen = source;
    MenuAction action = MenuAction::None;

    ImGui::Dummy(ImVec2(0, 2));

    if (logo != 0) {
        ImGui::Image(reinterpret_cast<ImTextureID>(logo), ImVec2(30, 30));
        ImGui::SameLine();
    }
    ImGui::AlignTextToFramePadding();
    ImGui::PushFont(ui::font(false, 18));
    ImGui::TextColored(ui::rgbv(255, 80, 90), "ZEB-TTY");
    ImGui::PopFont();

    vertical_separator();

    // File menu: the entry only records its choice; the operation runs once
    // the menu has closed (it may open a dialog).
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    const bool menu_clicked = ImGui::Button("File");
    ImGui::PopStyleColor();
    if (menu_clicked) ImGui::OpenPopup("##file_menu");
    if (ImGui::IsPopupOpen("##file_menu"))
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    if (ImGui::BeginPopup("##file_menu")) {
        if (ImGui::MenuItem("📂 Apri registrazione WAV…")) action = MenuAction::OpenFile;
        if (ImGui::MenuItem(sources.recorder ? "⏹ Ferma registrazione"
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

    ImGui::SameLine();
    if (ImGui::Button("⚙ Impostazioni")) settings_window.open = !settings_window.open;
    ImGui::SameLine();
    const std::string log_label = "📒 Registro (" + uint_text(logbook.log.size()) + ")";
    if (ImGui::Button(log_label.c_str())) log_window.open = !log_window.open;
    ImGui::SameLine();
    if (ImGui::Button("❓ Guida")) guide_window.open = !guide_window.open;

    vertical_separator();

    ImGui::TextUnformatted("Sorgente:");
    ImGui::SameLine();
    if (choice("🎧 Scheda audio", source == Source::SoundCard)) chosen = Source::SoundCard;
    ImGui::SameLine();
    if (choice("▶ Demo", source == Source::Demo)) chosen = Source::Demo;

    vertical_separator();

    {
        const bool on = settings.contest_mode;
        const char* label = on ? "CONTEST###contest" : "Contest###contest";
        if (on) ImGui::PushStyleColor(ImGuiCol_Text, ui::rgbv(255, 80, 90));
        if (choice(label, false)) settings.contest_mode = !on;
        if (on) ImGui::PopStyleColor();
        tooltip("Modalità contest: numeri progressivi, macro contest, controllo dei doppi");
    }

    ImGui::SameLine();
    if (choice("📁 File", source == Source::File)) {
        if (!sources.file_samples.empty())
            chosen = Source::File;
        else
            open_file(); // selects the file source itself once a file is loaded
    }

    // Right-hand group, laid out so that it ends at the bar's right edge.
    const ImGuiStyle& st = ImGui::GetStyle();
    const char* theme = settings.dark ? "☀" : "🌙";
    const std::string clock = format_utc(platform.clock->utc_now(), "%H:%M:%S UTC");
    std::string rec;
    if (sources.recorder)
        rec = "⏺ REC " + whole(static_cast<double>(sources.recorder->samples()) / SAMPLE_RATE) + "s";
    float width = ImGui::CalcTextSize(theme).x + 2 * st.FramePadding.x + st.ItemSpacing.x +
                  ImGui::CalcTextSize(clock.c_str()).x;
    if (!rec.empty()) width += ImGui::CalcTextSize(rec.c_str()).x + st.ItemSpacing.x;
    ImGui::SameLine();
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - width));
    if (!rec.empty()) {
        ImGui::TextColored(ui::rgbv(255, 80, 80), "%s", rec.c_str());
        ImGui::SameLine();
    }
    ImGui::TextUnformatted(clock.c_str());
    ImGui::SameLine();
    if (ImGui::Button(theme)) {
        settings.dark = !settings.dark;
        apply_theme();
    }
    tooltip("Tema chiaro/scuro");

    ImGui::Dummy(ImVec2(0, 2));
    ImGui::End();

    if (chosen != source) set_source(chosen);

    switch (action) {
    case MenuAction::None:
        break;
    case MenuAction::OpenFile:
        open_file();
        break;
    case MenuAction::Record:
        toggle_record();
        break;
    case MenuAction::SaveText:
        save_text();
        break;
    case MenuAction::Adif:
        export_adif();
        break;
    case MenuAction::Cabrillo:
        export_cabrillo();
        break;
    case MenuAction::Quit:
        if (platform.window) platform.window->request_close();
        break;
    }
}

} // namespace zeb
