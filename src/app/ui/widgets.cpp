/*
 * Draws small Dear ImGui building blocks and picks colours that suit the current theme. Nothing is
 * cached: whether the theme is light is worked out from the live ImGui style on each call, and
 * call colours go from status to base RGB to the themed accent. Text fields let ImGui edit a
 * std::string's own storage, with one shared callback resizing it. The begin functions leave ImGui
 * scopes open, so the caller has to close them.
 */
#include "app/ui/widgets.h"

#include "app/ui/drawing.h"
#include "app/ui/contrast.h"

namespace zeb::ui {

namespace {

// ImGui calls this during the edit when the text length changes, with UserData holding the string
// passed by the field.
int resize_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(static_cast<std::size_t>(data->BufTextLen));
        // The resize may have moved the storage, so ImGui must be given the new pointer before it
        // goes on writing.
        data->Buf = s->data();
    }
    return 0;
}

} // namespace

bool light_theme() {
    const ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    // Channels run from 0 to 1, so the sum runs from 0 to 3 and 1.5 is the midpoint: a grey of 0.9
    // gives 2.7, light; 0.1 gives 0.3, dark.
    return bg.x + bg.y + bg.z > 1.5f;
}

ImU32 accent_u32(int r, int g, int b) {
    const tone::Rgb c = tone::themed(tone::Rgb{r, g, b}, !light_theme());
    return rgb(c.r, c.g, c.b);
}

ImU32 unsure_u32(ImU32 colour, bool dark) {
    const auto part = [colour](int shift) { return static_cast<int>((colour >> shift) & 0xFFu); };
    const tone::Rgb c = tone::unsure_shade(
        tone::Rgb{part(IM_COL32_R_SHIFT), part(IM_COL32_G_SHIFT), part(IM_COL32_B_SHIFT)}, dark);
    // Only the RGB part is reshaded; the alpha of the incoming colour is kept.
    return rgb(c.r, c.g, c.b, part(IM_COL32_A_SHIFT));
}

ImVec4 accent(int r, int g, int b) {
    const tone::Rgb c = tone::themed(tone::Rgb{r, g, b}, !light_theme());
    return rgbv(c.r, c.g, c.b);
}

std::string fitted(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
        if (ImGui::CalcTextSize((cut + "…").c_str()).x <= width) return cut + "…";
    }
    // Reached when not even the ellipsis alone fits, which the last pass tries with an empty cut.
    return {};
}

namespace {

tone::Rgb call_rgb(CallStatus status) {
    switch (status) {
    case CallStatus::Dupe: return tone::CALL_DUPE;
    case CallStatus::NewCountry: return tone::CALL_NEW;
    case CallStatus::Plain: break;
    }
    return tone::CALL;
}

} // namespace

ImVec4 call_colour(CallStatus status) {
    const tone::Rgb c = call_rgb(status);
    return accent(c.r, c.g, c.b);
}

ImU32 call_colour_u32(CallStatus status) {
    const tone::Rgb c = call_rgb(status);
    return accent_u32(c.r, c.g, c.b);
}

ImVec4 strong_colour() {
    // The body text colour pushed to its extreme: lighter on dark, darker on light.
    const ImVec4 t = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    // Judged from the text rather than the background: light text implies a dark theme.
    const bool light_text = t.x + t.y + t.z > 1.5f;
    return light_text ? ImVec4(1, 1, 1, 1) : ImVec4(0, 0, 0, 1);
}

void strong(std::string_view s) {
    text_coloured(strong_colour(), s);
}

void weak(std::string_view s) {
    text_coloured(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), s);
}

bool strong_choice(const char* label, bool selected) {
    ImGui::PushStyleColor(ImGuiCol_Text, strong_colour());
    const bool clicked =
        ImGui::Selectable(label, selected, 0, ImGui::CalcTextSize(label, nullptr, true));
    ImGui::PopStyleColor();
    return clicked;
}

bool input_text(const char* id, std::string& s, const char* hint, ImGuiInputTextFlags flags) {
    flags |= ImGuiInputTextFlags_CallbackResize;
    // ImGui's buffer size includes the terminating null, hence capacity plus one.
    return ImGui::InputTextWithHint(id, hint ? hint : "", s.data(), s.capacity() + 1, flags,
                                    resize_string, &s);
}

bool input_multiline(const char* id, std::string& s, ImVec2 size) {
    return ImGui::InputTextMultiline(id, s.data(), s.capacity() + 1, size,
                                     ImGuiInputTextFlags_CallbackResize, resize_string, &s);
}

bool begin_grid(const char* id) {
    // On false no table was begun, so the caller must skip EndTable.
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("##control", ImGuiTableColumnFlags_WidthStretch);
    return true;
}

void grid_label(const char* label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    text(label);
    ImGui::TableNextColumn();
}

bool begin_combo(const char* id, const char* shown, float width, ImGuiComboFlags flags) {
    if (width > 0) ImGui::SetNextItemWidth(width);
    // Draw list, position and width are read before BeginCombo, since an open combo makes its
    // popup the current window and the pending item width is used up.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float w = ImGui::CalcItemWidth();
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const bool arrow = (flags & ImGuiComboFlags_NoArrowButton) == 0;
    // With x 100, width 200, padding 4 and frame height 20, text ends at 276, or 296 without the
    // arrow.
    const float text_right = pos.x + w - pad.x - (arrow ? ImGui::GetFrameHeight() : 0.0f);
    const bool open = ImGui::BeginCombo(id, "", flags);
    dl->PushClipRect(pos, ImVec2(text_right, pos.y + ImGui::GetFrameHeight()), true);
    draw_text(dl, ImVec2(pos.x + pad.x, pos.y + pad.y), ImGui::GetColorU32(ImGuiCol_Text), shown);
    dl->PopClipRect();
    return open;
}

bool begin_floating(const char* title, bool* open, ImVec2 first_pos, float width) {
    ImGui::SetNextWindowPos(first_pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_FirstUseEver); // height from contents
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    const bool visible = ImGui::Begin(title, open, ImGuiWindowFlags_NoSavedSettings);
    // Begin has already painted the background, so popping here leaves the contents, and
    // light_theme(), with the theme's own WindowBg.
    ImGui::PopStyleColor();
    return visible;
}

} // namespace zeb::ui
