#pragma once
// The window's key codes as the program's own keys (platform/ports/keys.h).
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zeb {

// The GLFW backend fills io.KeysDown with GLFW's codes; this copies the
// state of each of the program's keys into its slot, every frame before
// ImGui::NewFrame.
void report_keys(ImGuiIO& io);

// A key pressed and released between two frames (a quick tap, a keyboard
// tool, a loaded machine) is shown down for one frame, with the modifiers
// it was pressed with, even where a modifier was let go first. Taps after a
// click wait a frame: the field the click activates takes no keys in the
// frame it is activated.
class KeyTaps {
public:
    // GLFW's key codes, actions and modifier bits.
    void key(int key, int action, int mods);
    void click(int action);
    // Before ImGui::NewFrame; `down` is the key's state now. True when taps
    // wait for the next frame.
    template <class Down> bool show(ImGuiIO& io, Down&& down);

private:
    struct Tap {
        int key, mods;
    };
    static int modifier_of(int key);
    void set_mods(ImGuiIO& io, int mods) const;
    std::vector<Tap> taps_;             // pressed since the last frame
    std::size_t clicked_at_ = NO_CLICK; // taps before the first click since the last frame
    static constexpr std::size_t NO_CLICK = static_cast<std::size_t>(-1);
    std::vector<int> held_; // shown down in the last frame only
    bool mods_held_ = false;
};

template <class Down> bool KeyTaps::show(ImGuiIO& io, Down&& down) {
    for (int key : held_) io.KeysDown[key] = down(key);
    held_.clear();
    if (mods_held_) {
        io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
        for (int key : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT,
                        GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER})
            if (down(key)) set_mods(io, modifier_of(key));
        mods_held_ = false;
    }
    const std::size_t now = std::min(clicked_at_, taps_.size());
    clicked_at_ = NO_CLICK;
    for (std::size_t i = 0; i < now; ++i) {
        const Tap& t = taps_[i];
        set_mods(io, t.mods | modifier_of(t.key));
        mods_held_ = true;
        if (io.KeysDown[t.key]) continue; // still down: the backend shows it
        io.KeysDown[t.key] = true;
        held_.push_back(t.key);
    }
    taps_.erase(taps_.begin(), taps_.begin() + static_cast<std::ptrdiff_t>(now));
    return !taps_.empty();
}

} // namespace zeb
