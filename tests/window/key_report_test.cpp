// The window layer's key mapping: each GLFW function key lands in the slot
// of the program's key of the same name, and nothing else moves.
#include "platform/ports/keys.h"
#include "platform/window/key_report.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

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

TEST(WindowKeys, SlotsLieAboveEveryGlfwCode) {
    EXPECT_GT(zeb::key_slot(zeb::Key::F1), GLFW_KEY_LAST);
    EXPECT_LT(zeb::key_slot(zeb::Key::F12), static_cast<int>(IM_ARRAYSIZE(ImGuiIO{}.KeysDown)));
}

} // namespace
