// What the window asks of Windows beyond GLFW.
#include "platform/window/native.h"

#include "platform/ports/end_request.h"
#include "platform/win32/wide.h"

#include <GLFW/glfw3.h>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#include <commctrl.h>
#include <shobjidl.h>
#include <windows.h>

namespace zeb {

namespace {

constexpr UINT_PTR BELOW_SUBCLASS = 0x7a6562; // any id unique to us

// Windows has no "always at the bottom" state: every change of the window's
// place in the stack (activation, a click) is turned into "to the bottom",
// without activating it (wine, and activation itself, would raise it again).
LRESULT CALLBACK stay_below(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, stay_below, BELOW_SUBCLASS);
    if (msg == WM_WINDOWPOSCHANGING) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!(pos->flags & SWP_NOZORDER)) {
            pos->hwndInsertAfter = HWND_BOTTOM;
            pos->flags |= SWP_NOACTIVATE;
        }
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

constexpr UINT_PTR SESSION_SUBCLASS = 0x7a6563;

// The session ends once this returns: the normal exit runs first.
LRESULT CALLBACK session_end(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, session_end, SESSION_SUBCLASS);
    if (msg == WM_ENDSESSION && wp) {
        const auto* hook = reinterpret_cast<const SessionEnd*>(data);
        hook->run(hook->context);
        platform::end_done();
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

} // namespace

void on_session_end(GLFWwindow* window, const SessionEnd* hook) {
    HWND hwnd = glfwGetWin32Window(window);
    if (hwnd && hook) SetWindowSubclass(hwnd, session_end, SESSION_SUBCLASS, reinterpret_cast<DWORD_PTR>(hook));
}

// GLFW's window class is its own ("GLFW30"); the taskbar groups windows by
// the application id instead.
void set_class_hints(const char* name) {
    SetCurrentProcessExplicitAppUserModelID(win32::widen(name).c_str());
}

void keep_below(GLFWwindow* window, bool mapped) {
    HWND hwnd = glfwGetWin32Window(window);
    if (!hwnd) return;
    if (!mapped) {
        SetWindowSubclass(hwnd, stay_below, BELOW_SUBCLASS, 0);
        return;
    }
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace zeb
