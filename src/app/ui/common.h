#pragma once
// Drawing helpers shared by the panels (Dear ImGui only).
#include <imgui.h>

#include <functional>

namespace zeb::ui {

// Opaque colour from 0-255 components (alpha unmultiplied).
inline ImU32 rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }
inline ImVec4 rgbv(int r, int g, int b, int a = 255) {
    return ImVec4(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
                  static_cast<float>(b) / 255.f, static_cast<float>(a) / 255.f);
}

// Native key codes of the window's backend (GLFW), the indices of
// io.KeysDown: Dear ImGui 1.86 has no names of its own for function keys.
inline constexpr int KEY_F1 = 290; // F1 ... F12 are consecutive
inline constexpr int KEY_F12 = 301;

// The framed box that holds one group of receive controls.
void section(const char* title, const std::function<void()>& body);

// Fonts loaded by load_fonts (platform/window/fonts.h): proportional (DejaVu
// Sans) or monospace (DejaVu Sans Mono) at the loaded size nearest to `size`
// (10, 11, 12, 13, 14, 15, 18). Falls back to the toolkit's default font when
// nothing was loaded (bare test contexts).
ImFont* font(bool mono, float size);

} // namespace zeb::ui
