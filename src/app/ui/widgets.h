#pragma once
// Widgets shared by the floating windows and the QSO row: strong and weak
// labels, text fields on std::string, label/control grids, combo boxes.
#include "contest/call_marks.h" // CallStatus

#include <imgui.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zeb::ui {

// An accent colour for the theme in force (app/ui/contrast.h).
ImVec4 accent(int r, int g, int b);
ImU32 accent_u32(int r, int g, int b);
// A colour of the received text in the shade of the decoder's guesses (tone::unsure_shade).
ImU32 unsure_u32(ImU32 colour, bool dark);
bool light_theme();
// A heard call's colour by what the log says of it (tone::CALL, CALL_DUPE, CALL_NEW).
ImVec4 call_colour(CallStatus status);
ImU32 call_colour_u32(CallStatus status);

// Brighter than body text (white on dark, black on light).
ImVec4 strong_colour();
void strong(std::string_view s);
void weak(std::string_view s);
// `text` cut to `width` points in the current font, with "…" where it was cut.
std::string fitted(const std::string& text, float width);
// A selectable label in strong text, as wide as its text.
bool strong_choice(const char* label, bool selected);

// The items drawn while it lives are out of the Tab chain, still edited by
// a click: Tab goes from one text entry of the QSO to the next.
class NoTabStop {
  public:
    NoTabStop() { ImGui::PushAllowKeyboardFocus(false); }
    ~NoTabStop() { ImGui::PopAllowKeyboardFocus(); }
    NoTabStop(const NoTabStop&) = delete;
    NoTabStop& operator=(const NoTabStop&) = delete;
};

// A one-line field editing `s` in place; true when it changed.
bool input_text(const char* id, std::string& s, const char* hint = nullptr,
                ImGuiInputTextFlags flags = 0);
bool input_multiline(const char* id, std::string& s, ImVec2 size);

// Begins a two-column grid of labels and controls; end with ImGui::EndTable.
bool begin_grid(const char* id);
// Starts a row: the label on the left, then the control's column.
void grid_label(const char* label);

// BeginCombo whose closed form shows `shown` (drawn through text helpers,
// so that it is seen like every other text); EndCombo when true.
bool begin_combo(const char* id, const char* shown, float width = 0, ImGuiComboFlags flags = 0);

// A combo box choosing one of `items` (value, text) for `v`; true when changed.
template <class T>
bool enum_combo(const char* id, float width, T& v,
                std::initializer_list<std::pair<T, const char*>> items) {
    const char* shown = "";
    for (const auto& it : items)
        if (it.first == v) shown = it.second;
    bool changed = false;
    if (begin_combo(id, shown, width)) {
        for (const auto& it : items) {
            if (ImGui::Selectable(it.second, it.first == v) && !(it.first == v)) {
                v = it.first;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

// A row of selectable labels choosing `v`, in an ID scope of its own
// (`id`): two rows may offer the same labels.
template <class T> void enum_choices(const char* id, T& v, std::initializer_list<std::pair<T, const char*>> items) {
    ImGui::PushID(id);
    bool first = true;
    for (const auto& it : items) {
        if (!first) ImGui::SameLine();
        first = false;
        if (ImGui::Selectable(it.second, it.first == v, 0,
                              ImGui::CalcTextSize(it.second, nullptr, true)))
            v = it.first;
    }
    ImGui::PopID();
}

// A floating window in the window background colour with a close button
// that clears `open`; the caller always calls ImGui::End.
bool begin_floating(const char* title, bool* open, ImVec2 first_pos, float width);

} // namespace zeb::ui
