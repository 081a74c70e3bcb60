/*
 * Gets key state into ImGui's IO in two ways. report_keys copies the GLFW-coded state into the
 * program's own slots, while KeyTaps queues presses and marks the first click among them, for
 * show() in the header to replay.
 */
#include "platform/window/key_report.h"

#include "platform/ports/keys.h"


namespace zeb {

void report_keys(ImGuiIO& io) {
    static constexpr int glfw_codes[KEY_COUNT] = {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3,  GLFW_KEY_F4,
                                                  GLFW_KEY_F5, GLFW_KEY_F6, GLFW_KEY_F7,  GLFW_KEY_F8,
                                                  GLFW_KEY_F9, GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_F12};
    for (int k = 0; k < KEY_COUNT; ++k) io.KeysDown[key_slot(static_cast<Key>(k))] = io.KeysDown[glfw_codes[k]];
}

void KeyTaps::key(int key, int action, int mods) {
    // GLFW reports unknown keys as -1, and show() indexes KeysDown with the stored code unchecked,
    // so the range is enforced here.
    if (action == GLFW_PRESS && key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(ImGuiIO::KeysDown)))
        taps_.push_back({key, mods});
}

void KeyTaps::click(int action) {
    // Later clicks don't move the mark: after two taps and a click it stays 2.
    if (action == GLFW_PRESS && clicked_at_ == NO_CLICK) clicked_at_ = taps_.size();
}

int KeyTaps::modifier_of(int key) {
    switch (key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: return GLFW_MOD_CONTROL;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: return GLFW_MOD_SHIFT;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: return GLFW_MOD_ALT;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return GLFW_MOD_SUPER;
    default: return 0;
    }
}

void KeyTaps::set_mods(ImGuiIO& io, int mods) const {
    // Only ever adds modifiers, so several taps shown in one frame combine; show() does the
    // clearing.
    io.KeyCtrl |= (mods & GLFW_MOD_CONTROL) != 0;
    io.KeyShift |= (mods & GLFW_MOD_SHIFT) != 0;
    io.KeyAlt |= (mods & GLFW_MOD_ALT) != 0;
    io.KeySuper |= (mods & GLFW_MOD_SUPER) != 0;
}

} // namespace zeb
