// The window layer's key mapping: each GLFW function key lands in the slot
// of the program's key of the same name, and nothing else moves.
#include "platform/ports/keys.h"
#include "platform/window/key_report.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <set>

namespace {

TEST(WindowKeys, EachFunctionKeyReachesItsOwnSlot) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    for (int n = 1; n <= zeb::KEY_COUNT; ++n) {
        SCOPED_TRACE(n);
        for (bool& down : io.KeysDown) down = false;
        io.KeysDown[GLFW_KEY_F1 + n - 1] = true; // GLFW's F1 ... F12 are consecutive
        zeb::report_keys(io);
        for (int m = 1; m <= zeb::KEY_COUNT; ++m)
            EXPECT_EQ(io.KeysDown[zeb::key_slot(zeb::function_key(m))], m == n) << "slot of F" << m;
        int down = 0;
        for (bool d : io.KeysDown) down += d ? 1 : 0;
        EXPECT_EQ(down, 2); // the GLFW code and the program's slot
    }
    // Released keys are released in their slots too.
    for (bool& down : io.KeysDown) down = false;
    zeb::report_keys(io);
    for (int m = 1; m <= zeb::KEY_COUNT; ++m) EXPECT_FALSE(io.KeysDown[zeb::key_slot(zeb::function_key(m))]);
    ImGui::DestroyContext(ctx);
}

// Taps as the frames see them. Each case is one poll's events, then what
// the frame is shown; `down` is what GLFW reports held, which the toolkit's
// backend has copied into KeysDown.
TEST(WindowKeys, TapsAreShownForAFrameWithTheirModifiers) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    std::set<int> held; // the keyboard now
    const auto down = [&held](int key) { return held.count(key) > 0; };
    const auto press = [&](zeb::KeyTaps& t, int key, int mods) { held.insert(key), t.key(key, GLFW_PRESS, mods); };
    const auto release = [&](zeb::KeyTaps& t, int key, int mods) { held.erase(key), t.key(key, GLFW_RELEASE, mods); };
    const auto frame = [&](zeb::KeyTaps& t) {
        for (int k = 0; k <= GLFW_KEY_LAST; ++k) io.KeysDown[k] = down(k);
        io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL);
        return t.show(io, down);
    };
    {
        SCOPED_TRACE("Ctrl+A tapped between two frames");
        zeb::KeyTaps t;
        press(t, GLFW_KEY_LEFT_CONTROL, 0);
        press(t, GLFW_KEY_A, GLFW_MOD_CONTROL);
        release(t, GLFW_KEY_A, GLFW_MOD_CONTROL);
        release(t, GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
        EXPECT_FALSE(frame(t));
        EXPECT_TRUE(io.KeysDown[GLFW_KEY_A] && io.KeyCtrl);
        EXPECT_FALSE(frame(t));
        EXPECT_FALSE(io.KeysDown[GLFW_KEY_A] || io.KeyCtrl) << "one frame only";
    }
    {
        SCOPED_TRACE("Ctrl let go before the A, the A still down at the frame");
        zeb::KeyTaps t;
        press(t, GLFW_KEY_LEFT_CONTROL, 0);
        press(t, GLFW_KEY_A, GLFW_MOD_CONTROL);
        release(t, GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
        frame(t);
        EXPECT_TRUE(io.KeysDown[GLFW_KEY_A] && io.KeyCtrl);
        release(t, GLFW_KEY_A, 0);
        frame(t);
        EXPECT_FALSE(io.KeysDown[GLFW_KEY_A] || io.KeyCtrl);
    }
    {
        SCOPED_TRACE("a click, then Ctrl+A, in one poll");
        zeb::KeyTaps t;
        t.click(GLFW_PRESS);
        t.click(GLFW_RELEASE);
        press(t, GLFW_KEY_LEFT_CONTROL, 0);
        press(t, GLFW_KEY_A, GLFW_MOD_CONTROL);
        release(t, GLFW_KEY_A, GLFW_MOD_CONTROL);
        release(t, GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
        EXPECT_TRUE(frame(t)) << "the chord waits";
        EXPECT_FALSE(io.KeysDown[GLFW_KEY_A]);
        EXPECT_FALSE(frame(t));
        EXPECT_TRUE(io.KeysDown[GLFW_KEY_A] && io.KeyCtrl) << "the frame after the click";
    }
    {
        SCOPED_TRACE("Enter, then a click, in one poll");
        zeb::KeyTaps t;
        press(t, GLFW_KEY_ENTER, 0);
        release(t, GLFW_KEY_ENTER, 0);
        t.click(GLFW_PRESS);
        EXPECT_FALSE(frame(t));
        EXPECT_TRUE(io.KeysDown[GLFW_KEY_ENTER]) << "keys before the click go to the field they were meant for";
    }
    ImGui::DestroyContext(ctx);
}

TEST(WindowKeys, SlotsLieAboveEveryGlfwCode) {
    EXPECT_GT(zeb::key_slot(zeb::Key::F1), GLFW_KEY_LAST);
    EXPECT_LT(zeb::key_slot(zeb::Key::F12), static_cast<int>(IM_ARRAYSIZE(ImGuiIO{}.KeysDown)));
}

} // namespace
