#pragma once
// The window's key codes as the program's own keys (platform/ports/keys.h).
#include <imgui.h>

namespace zeb {

// The GLFW backend fills io.KeysDown with GLFW's codes; this copies the
// state of each of the program's keys into its slot, every frame before
// ImGui::NewFrame.
void report_keys(ImGuiIO& io);

} // namespace zeb
