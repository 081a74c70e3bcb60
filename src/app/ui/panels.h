#pragma once
// The main window's areas as Dear ImGui windows: names and shared geometry.
#include <imgui.h>

namespace zeb::ui {

inline constexpr const char* TOP_BAR = "##top_bar";
inline constexpr const char* TRANSMIT_PANEL = "##transmit_panel";
inline constexpr const char* CONTROL_PANEL = "##control_panel";
inline constexpr const char* CENTRAL_AREA = "##central_area";
inline constexpr float CONTROL_PANEL_WIDTH = 310.0f;

// Fixed, undecorated windows that stay behind the floating ones.
inline constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

// Height of a panel as last laid out (0 before its first frame).
float panel_height(const char* name);

// Begins a panel as wide as the display along its top or bottom edge, as
// tall as its content; the caller ends it.
void begin_edge_bar(const char* name, bool bottom);

} // namespace zeb::ui
