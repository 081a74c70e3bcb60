#pragma once
// The window's X11 side: class name and keeping a window below the others.
struct GLFWwindow;

namespace zeb {

// Window hints for the next window: its class and instance name.
void set_class_hints(const char* name);
// _NET_WM_STATE_BELOW: before mapping as the initial state, after it as a
// request to the window manager (EWMH).
void keep_below(GLFWwindow* window, bool mapped);

} // namespace zeb
