// The transmit panel's upper rows: the macro buttons, then the TX/RX
// button, the transmit box and its send, paste and loop-test controls.
#include "app/model/rtty_app.h"
#include "app/model/macro_expand.h"
#include "app/ui/panels.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>

namespace zeb {

namespace {

constexpr std::size_t MACRO_BUTTONS = 8;
constexpr float BOX_FONT = 14.0f;
constexpr float BUTTON_FONT = 16.0f;
constexpr float RIGHT_OF_BOX = 200.0f;

const char* const BOX_HINT = "Scrivi qui il testo da trasmettere, poi Invio…";

std::string count_text(std::size_t n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// The button that starts and ends a transmission: a coloured fill and its
// caption at 16 points (drawn over the button, as no font is loaded at 16).
bool txrx_button(bool transmitting) {
    const char* caption = transmitting ? "⏹ RX" : "⏺ TX";
    const ImVec4 fill = transmitting ? ui::rgbv(200, 50, 50) : ui::rgbv(50, 120, 60);
    const ImVec4 lit(std::min(fill.x * 1.2f, 1.0f), std::min(fill.y * 1.2f, 1.0f), std::min(fill.z * 1.2f, 1.0f), 1.0f);
    ImFont* f = ui::font(false, BUTTON_FONT);
    const ImVec2 text = f ? f->CalcTextSizeA(BUTTON_FONT, FLT_MAX, 0.0f, caption) : ImVec2(0, 0);
    const ImVec2 size(std::max(70.0f, text.x + 2 * ImGui::GetStyle().FramePadding.x), 52.0f);
    ImGui::PushStyleColor(ImGuiCol_Button, fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, lit);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, lit);
    const bool clicked = ImGui::Button("##txrx", size);
    ImGui::PopStyleColor(3);
    ui::tooltip("Trasmetti / torna in ricezione (F12, Esc)");
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 pos(min.x + (size.x - text.x) * 0.5f, min.y + (size.y - text.y) * 0.5f);
    ui::draw_text(ImGui::GetWindowDrawList(), f, BUTTON_FONT, pos, ui::rgb(255, 255, 255), caption);
    return clicked;
}

// What the box's callback learns of the Enter key.
struct BoxEdit {
    std::string* text = nullptr;
    const std::string* seen = nullptr; // what the box last left in `text`
    bool enter = false;        // Enter without Shift: send
    std::optional<std::string> taken; // the text sent, taken out of the box
};

int box_callback(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<BoxEdit*>(data->UserData);
    switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackCharFilter:
        // The toolkit turns Enter into a line feed; without Shift it sends instead.
        if (data->EventChar == '\n' && !ImGui::GetIO().KeyShift) {
            edit->enter = true;
            return 1;
        }
        return 0;
    case ImGuiInputTextFlags_CallbackAlways:
        // While it has the focus the widget works on a buffer of its own:
        // text added from outside (a macro key) goes into it, at the end.
        if (*edit->text != *edit->seen) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, edit->text->data(), edit->text->data() + edit->text->size());
            data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        }
        // Emptied the same way, so the operator types on in an empty box.
        if (edit->enter && !edit->taken) {
            edit->taken = std::string(data->Buf, static_cast<std::size_t>(data->BufTextLen));
            data->DeleteChars(0, data->BufTextLen);
        }
        return 0;
    case ImGuiInputTextFlags_CallbackResize:
        edit->text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = edit->text->data();
        return 0;
    default:
        return 0;
    }
}

// The two-row box over `text`; the text to send when Enter was pressed.
std::optional<std::string> transmit_box(std::string& text, std::string& seen, float width) {
    ImFont* f = ui::font(false, BOX_FONT);
    ImGui::PushFont(f);
    const float height = 2 * ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().FramePadding.y;
    BoxEdit edit;
    edit.text = &text;
    edit.seen = &seen;
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                                      ImGuiInputTextFlags_CallbackAlways;
    const ui::NoTabStop not_tabbed; // Tab from here goes to the QSO's call
    ImGui::InputTextMultiline("##tx_box", text.data(), text.capacity() + 1, ImVec2(width, height), flags,
                              box_callback, &edit);
    if (text.empty()) {
        const ImVec2 at(ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x,
                        ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y);
        ui::draw_text(ImGui::GetWindowDrawList(), at, ImGui::GetColorU32(ImGuiCol_TextDisabled), BOX_HINT);
    }
    ImGui::PopFont();
    seen = text;
    return edit.taken;
}

// Enter: the line feeds at the end become exactly one.
std::string entered(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text + '\n';
}

} // namespace

void ui::macro_row(RttyApp& app) {
    const std::vector<Macro>& list = active_macros(app.settings);
    std::optional<std::size_t> clicked;
    const std::size_t n = std::min(list.size(), MACRO_BUTTONS);
    for (std::size_t i = 0; i < n; ++i) {
        // Built by appending: GCC 12 at -O3 warns falsely on "F" + std::string.
        std::string caption(1, 'F');
        caption.append(count_text(i + 1)).append(" ").append(list[i].label);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(caption.c_str())) clicked = i;
        ui::tooltip(list[i].text.c_str());
        ImGui::PopID();
        ImGui::SameLine();
    }
    if (ImGui::Button("✏ Modifica macro")) {
        app.settings_window.open = true;
        app.settings_window.tab = SettingsTab::Macros;
        app.settings_window.edit_contest_macros = app.settings.contest_mode;
    }
    // After the row: the macro may change the list the row was drawn from.
    if (clicked) app.run_macro(*clicked);
}

void ui::transmit_row(RttyApp& app) {
    enum class Act { None, Toggle, Send, Enter, Paste } act = Act::None;
    if (txrx_button(app.tx.transmitting)) act = Act::Toggle;
    ImGui::SameLine();
    std::optional<std::string> sent =
        transmit_box(app.tx.tx_text, app.tx.box_seen, std::max(100.0f, ImGui::GetContentRegionAvail().x - RIGHT_OF_BOX));
    if (sent) act = Act::Enter;
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (ImGui::Button("▶ Invia")) act = Act::Send;
    ImGui::SameLine();
    if (ImGui::Button("📋 Incolla")) act = Act::Paste;
    ui::tooltip("Incolla il testo degli appunti (anche Ctrl+V)");
    ImGui::Checkbox("Prova in locale", &app.tx.loop_test);
    ui::tooltip("Il testo trasmesso viene decodificato dal ricevitore, senza radio");
    if (!app.tx.transmitting) {
        ui::text("In ricezione");
    } else {
        // Without PTT the radio may not be keyed at all: said where the operator looks.
        const std::string state = app.tx.without_ptt ? "In trasmissione senza PTT · " : "In trasmissione · ";
        if (app.tx.without_ptt) ImGui::PushStyleColor(ImGuiCol_Text, ui::accent(255, 140, 90));
        ui::text(state + count_text(app.tx.tx_queue.size()) + " in coda");
        if (app.tx.without_ptt) ImGui::PopStyleColor();
        if (app.tx.without_ptt) ui::tooltip("La porta del PTT non si è aperta: vedi il messaggio nel pannello a destra");
    }
    ImGui::EndGroup();

    switch (act) {
    case Act::None: break;
    case Act::Toggle: app.tx.transmitting ? app.stop_tx() : app.start_tx(); break;
    case Act::Enter:
        app.tx.tx_text = entered(std::move(*sent));
        app.send_tx_text();
        break;
    case Act::Send: app.send_tx_text(); break;
    case Act::Paste: app.tx.paste_clipboard(app.platform.clipboard, app.messages); break;
    }
}

} // namespace zeb
