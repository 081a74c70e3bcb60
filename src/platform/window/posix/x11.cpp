// What the window asks of an X11 window manager.
#include "platform/window/native.h"

#include <GLFW/glfw3.h>

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>

namespace zeb {

void set_class_hints(const char* name) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, name);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, name);
}

// _NET_WM_STATE_BELOW: before mapping as the initial state, after it as a
// request to the window manager (EWMH).
void keep_below(GLFWwindow* window, bool mapped) {
    Display* dpy = glfwGetX11Display();
    const ::Window xw = glfwGetX11Window(window);
    if (!dpy || !xw) return;
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom below = XInternAtom(dpy, "_NET_WM_STATE_BELOW", False);
    if (!mapped) {
        XChangeProperty(dpy, xw, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&below), 1);
    } else {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = xw;
        ev.xclient.message_type = state;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
        ev.xclient.data.l[1] = static_cast<long>(below);
        ev.xclient.data.l[3] = 1; // request from a normal application
        XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
    XFlush(dpy);
}

void on_session_end(GLFWwindow*, const SessionEnd*) {}

} // namespace zeb
