#pragma once
// What the window asks of the system's window manager, beyond GLFW: one file
// per system (window/posix: X11; window/win32).
struct GLFWwindow;

namespace zeb {

// Before the window is created: the name the system groups the program's
// windows under (X11 class and instance; Windows' application id).
void set_class_hints(const char* name);
// Keeps the window below all others: before it is mapped (`mapped` false)
// as its initial state, after it as a request.
void keep_below(GLFWwindow* window, bool mapped);

} // namespace zeb
