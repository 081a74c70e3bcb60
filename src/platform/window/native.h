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

// What runs when the user's session ends while the window is open: Windows
// tells the window of a logoff or shutdown (not the console) and ends the
// process once the window has answered, so the program's normal exit runs
// before the answer. X11 programs get SIGTERM or SIGHUP instead
// (platform/ports/end_request.h): nothing to do there. `hook` must outlive
// the window.
struct SessionEnd {
    void (*run)(void* context);
    void* context;
};
void on_session_end(GLFWwindow* window, const SessionEnd* hook);

} // namespace zeb
