#include "platform/window/key_report.h"

#include "platform/ports/keys.h"

#include <GLFW/glfw3.h>

namespace zeb {

void report_keys(ImGuiIO& io) {
    static constexpr int glfw_codes[KEY_COUNT] = {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3,  GLFW_KEY_F4,
                                                  GLFW_KEY_F5, GLFW_KEY_F6, GLFW_KEY_F7,  GLFW_KEY_F8,
                                                  GLFW_KEY_F9, GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_F12};
    for (int k = 0; k < KEY_COUNT; ++k) io.KeysDown[key_slot(static_cast<Key>(k))] = io.KeysDown[glfw_codes[k]];
}

} // namespace zeb
