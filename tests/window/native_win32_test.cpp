// The window's Windows side: kept below every other window, whatever asks
// to raise it. Needs a display (wine in Xvfb: tests/wine); skipped without.
#include "platform/window/native.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#include <windows.h>

namespace {

// Whether `a` is above `b` in the stack of top-level windows.
bool above(HWND a, HWND b) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == a) return true;
        if (w == b) return false;
    }
    return false;
}

class StayBelow : public ::testing::Test {
  protected:
    // Once for the suite: GLFW's start takes seconds under wine.
    static void SetUpTestSuite() { started_ = glfwInit() == GLFW_TRUE; }
    static void TearDownTestSuite() {
        if (started_) glfwTerminate();
    }
    void SetUp() override {
        if (!started_) GTEST_SKIP() << "no display here: GLFW cannot start";
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    }
    void TearDown() override {
        if (other_) DestroyWindow(other_);
    }
    GLFWwindow* window(bool below) {
        GLFWwindow* w = glfwCreateWindow(320, 200, below ? "below" : "plain", nullptr, nullptr);
        if (!w) return nullptr;
        if (below) zeb::keep_below(w, false);
        glfwShowWindow(w);
        if (below) zeb::keep_below(w, true);
        return w;
    }
    // Some other program's window, shown over ours.
    HWND other() {
        other_ = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        return other_;
    }
    void raise(HWND w) {
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        BringWindowToTop(w);
        glfwPollEvents();
    }
    HWND other_ = nullptr;
    static inline bool started_ = false;
};

TEST_F(StayBelow, RaisingTheWindowLeavesItUnderTheOthers) {
    GLFWwindow* ours = window(true);
    ASSERT_NE(ours, nullptr);
    const HWND hwnd = glfwGetWin32Window(ours);
    const HWND them = other();
    ASSERT_NE(them, nullptr);
    raise(hwnd);
    EXPECT_TRUE(above(them, hwnd));
    SetForegroundWindow(hwnd);
    glfwPollEvents();
    EXPECT_TRUE(above(them, hwnd));
    glfwDestroyWindow(ours);
}

// The same steps raise a window that was not asked to stay below: the check
// above can fail.
TEST_F(StayBelow, AWindowNotKeptBelowDoesRise) {
    GLFWwindow* plain = window(false);
    ASSERT_NE(plain, nullptr);
    const HWND hwnd = glfwGetWin32Window(plain);
    const HWND them = other();
    ASSERT_NE(them, nullptr);
    raise(hwnd);
    EXPECT_TRUE(above(hwnd, them));
    glfwDestroyWindow(plain);
}

// The user's logoff or the system's shutdown: Windows asks, then tells the
// window and ends the process once it has answered, so the normal exit must
// have run by then; a session that goes on (another program refused) runs
// nothing.
using SessionEnd = StayBelow;

TEST_F(SessionEnd, TheNormalExitRunsBeforeTheWindowAnswers) {
    GLFWwindow* w = glfwCreateWindow(320, 200, "session", nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    int runs = 0;
    const zeb::SessionEnd hook{[](void* c) { ++*static_cast<int*>(c); }, &runs};
    zeb::on_session_end(w, &hook);
    const HWND hwnd = glfwGetWin32Window(w);
    EXPECT_NE(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0) << "the program lets it end";
    EXPECT_EQ(runs, 0) << "asked only";
    SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(runs, 0) << "the session goes on";
    EXPECT_EQ(SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
    EXPECT_EQ(runs, 1) << "ran before the answer";
    glfwDestroyWindow(w);
}

} // namespace
