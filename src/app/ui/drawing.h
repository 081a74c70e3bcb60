#pragma once
// Drawing helpers shared by the panels (Dear ImGui only).
#include "platform/ports/keys.h"

#include <imgui.h>

#include <functional>
#include <string_view>

namespace zeb::ui {

// Opaque colour from 0-255 components (alpha unmultiplied).
inline ImU32 rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }
inline ImVec4 rgbv(int r, int g, int b, int a = 255) {
    return ImVec4(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
                  static_cast<float>(b) / 255.f, static_cast<float>(a) / 255.f);
}

// Pressed in this frame (not a repeat), as the window layer reports it.
bool key_pressed(Key k);

// Every text the program draws goes through these, so that a test's
// observer (app/ui/observer.h) sees it.
void text(std::string_view s);
void text_coloured(ImVec4 colour, std::string_view s);
// Wrapped at the window's right edge (or the pushed wrap position).
void text_wrapped(std::string_view s);
void draw_text(ImDrawList* dl, ImFont* font, float size, ImVec2 pos, ImU32 colour, std::string_view s);
// In the current font at its size.
void draw_text(ImDrawList* dl, ImVec2 pos, ImU32 colour, std::string_view s);

// The last item's tooltip while the pointer is over it.
void tooltip(const char* text);
// The last item's tooltip, at the pointer or at `at`, once the pointer has
// rested on the item for a moment.
void show_tooltip(const char* text, const ImVec2* at = nullptr);
// A vertical line between two groups of one row.
void vertical_separator();

// The framed box that holds one group of receive controls.
void section(const char* title, const std::function<void()>& body);

// Fonts loaded by load_fonts (platform/window/fonts.h): proportional (DejaVu
// Sans) or monospace (DejaVu Sans Mono) at the loaded size nearest to `size`
// (10, 11, 12, 13, 14, 15, 18). Falls back to the toolkit's default font when
// nothing was loaded (bare test contexts).
ImFont* font(bool mono, float size);

} // namespace zeb::ui
