// The main window's areas below the top bar: transmit panel along the
// bottom, control panel on the right, waterfall and text in the middle.
#include "app/model/rtty_app.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "app/ui/panels.h"
#include "app/ui/rx_draw.h"
#include "app/ui/qso_row.h"

#include <imgui_internal.h>

#include <algorithm>

namespace zeb {

float ui::panel_height(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w ? w->Size.y : 0.0f;
}

void ui::begin_edge_bar(const char* name, bool bottom) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, bottom ? display.y : 0), ImGuiCond_Always, ImVec2(0, bottom ? 1 : 0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(display.x, 0), ImVec2(display.x, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 2));
    ImGui::Begin(name, nullptr,
                 PANEL_FLAGS | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
}

namespace {

// The rectangle between the top bar and the transmit panel.
struct Middle {
    float top;
    float height;
};

Middle middle_band() {
    const float h = ImGui::GetIO().DisplaySize.y;
    const float top = ui::panel_height(ui::TOP_BAR);
    const float bottom = ui::panel_height(ui::TRANSMIT_PANEL);
    return {top, std::max(1.0f, h - top - bottom)};
}

// The height the messages (and the offer to undo a deletion) take, each
// wrapped at the panel's width.
float messages_height(const Messages& messages, bool undo) {
    const float width = ImGui::GetContentRegionAvail().x;
    float h = undo ? ImGui::GetFrameHeightWithSpacing() : 0.0f;
    for (const Message& m : messages.list())
        h += ImGui::CalcTextSize(m.text.c_str(), nullptr, false, width).y + ImGui::GetStyle().ItemSpacing.y;
    return h;
}

// The bar between the waterfall and the text: dragging it sets the
// waterfall's height, from its least to what leaves the text its lines.
void splitter(float& wanted, float shown, float most, float height) {
    ImGui::InvisibleButton("##wf_split", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), height));
    const bool active = ImGui::IsItemActive();
    if (ImGui::IsItemHovered() || active) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_SeparatorHovered));
    }
    if (active && ImGui::GetIO().MouseDelta.y != 0.0f)
        wanted = std::clamp(shown + ImGui::GetIO().MouseDelta.y, rxdraw::WF_MIN_H, most);
}

void wrapped(const std::string& text) {
    ImGui::PushTextWrapPos(0.0f);
    ui::text(text);
    ImGui::PopTextWrapPos();
}

} // namespace

void ui::transmit_panel(RttyApp& app) {
    ui::begin_edge_bar(ui::TRANSMIT_PANEL, true);
    ImGui::Dummy(ImVec2(0, 4));
    macro_row(app);
    transmit_row(app);
    ImGui::Separator();
    const bool save = ui::qso_row(app.logbook, app.settings, app.contest, app.radio.connected());
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::End();
    app.logbook.tidy_qso_fields(app.settings.contest_exchange);
    if (save) app.save_qso();
}

void ui::control_panel(RttyApp& app) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Middle band = middle_band();
    ImGui::SetNextWindowPos(ImVec2(display.x - ui::CONTROL_PANEL_WIDTH, band.top));
    ImGui::SetNextWindowSize(ImVec2(ui::CONTROL_PANEL_WIDTH, band.height));
    ImGui::Begin(ui::CONTROL_PANEL, nullptr,
                 ui::PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // The messages stay in sight under the controls, which scroll above them.
    const float gap = 6.0f;
    const float messages_h = messages_height(app.messages, app.logbook.deleted.has_value());
    const float controls_h = ImGui::GetContentRegionAvail().y - messages_h - (messages_h > 0 ? gap : 0.0f);
    ImGui::BeginChild(ui::CONTROLS_SCROLL, ImVec2(0, std::max(controls_h, 60.0f)));
    receive_controls(app.receiver, app.settings, app.sources, app.messages);
    ImGui::EndChild();
    if (messages_h > 0) ImGui::Dummy(ImVec2(0, gap - ImGui::GetStyle().ItemSpacing.y));
    for (const Message& m : app.messages.list()) {
        if (m.tone == Tone::Error) ImGui::PushStyleColor(ImGuiCol_Text, ui::accent(255, 140, 90));
        wrapped(m.text);
        if (m.tone == Tone::Error) ImGui::PopStyleColor();
    }
    if (const auto& deleted = app.logbook.deleted) {
        // Until the log changes again, the deletion can be taken back.
        ImGui::AlignTextToFramePadding();
        ui::text("QSO con " + deleted->entry.call + " eliminato");
        ImGui::SameLine();
        if (ImGui::SmallButton("Annulla")) app.undo_delete();
    }
    ImGui::End();
}

void ui::central_area(RttyApp& app) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Middle band = middle_band();
    ImGui::SetNextWindowPos(ImVec2(0, band.top));
    ImGui::SetNextWindowSize(
        ImVec2(std::max(1.0f, display.x - ui::CONTROL_PANEL_WIDTH), band.height));
    ImGui::Begin(ui::CENTRAL_AREA, nullptr,
                 ui::PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    // The waterfall gives way first: the text keeps its lines at any size.
    constexpr float SPLITTER_H = 4.0f;
    const float line = ui::font(true, rxdraw::text_size(app.settings.text_size))->FontSize;
    const float text_min = rxdraw::RX_MIN_LINES * line + 2 * ImGui::GetFrameHeightWithSpacing() + 12.0f;
    const float room = ImGui::GetContentRegionAvail().y - SPLITTER_H - ImGui::GetStyle().ItemSpacing.y;
    const float wf_h = rxdraw::waterfall_height(app.settings.waterfall_height, room, text_min);
    const std::shared_ptr<const BandSnapshot> channels = app.band.view();
    const auto tune = waterfall(app.receiver, app.settings.demod, app.settings.waterfall_gain, app.platform.window,
                                app.wf_texture, channels.get(), &app.contest, wf_h);
    if (tune) app.radio.tune_to(tune->freq, tune->space, app.settings, app.messages);
    splitter(app.settings.waterfall_height, wf_h, std::max(rxdraw::WF_MIN_H, room - text_min), SPLITTER_H);
    receive_view(app.rx_text, app.settings, app.contest, app.logbook.qso, app.platform.clipboard, app.messages);
    ImGui::End();
}

} // namespace zeb
