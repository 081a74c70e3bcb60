#pragma once
// The native window: GLFW + OpenGL 3 + Dear ImGui, and the platform services
// that need it (textures, capture, close, clipboard).
#include "platform/ports/platform.h"

#include "platform/window/key_report.h"

#include <imgui.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

namespace zeb {

struct WindowOptions {
    // Screenshot mode: not activated and kept below all other windows.
    bool background = false;
    std::optional<Image> icon;
};

// Owns GLFW, the window with its GL context, and the ImGui context with its
// GLFW and OpenGL 3 backends.
class GlfwWindow {
public:
    // Nothing when the toolkit cannot open a window; `error` then holds its message.
    static std::unique_ptr<GlfwWindow> open(const WindowOptions& options, std::string& error);
    ~GlfwWindow();
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    GLFWwindow* handle() const { return window_; }
    // Maps the window; it is created hidden so that the start-up work (fonts,
    // the application object) does not show as an empty window.
    void show();
    bool should_close() const;
    // Iconified: nothing on screen to draw.
    bool minimised() const;
    // Waits for events for about one frame's time (instead of drawing one).
    void idle();
    // Whether the operator did anything to the window (pointer, keys, focus,
    // size, exposure) since the last call.
    bool take_input() { return std::exchange(input_, false); }
    // Events, then a new ImGui frame.
    void begin_frame();
    // Renders the frame; captures it for `capture` if one was requested; swaps
    // and paces the loop where the display gives no vsync.
    void end_frame(class GlfwWindowHost& capture);
    // Pixels per point on the window's monitor (GLFW's content scale: the
    // display's scaling on Windows, Xft.dpi on X11), 1 where it says nothing.
    // The layout is in points; the window maps them to pixels, and the fonts
    // are rasterised at it (load_fonts), again when the window moves to a
    // monitor of another scale.
    float content_scale() const { return scale_; }

private:
    explicit GlfwWindow(GLFWwindow* w) : window_(w) {}
    static void on_key(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void on_button(GLFWwindow* w, int button, int action, int mods);
    static void on_scale(GLFWwindow* w, float x, float y);
    // The minimum size, and on the first call the size, in points at the
    // scale, within the work area of the window's monitor.
    void fit_to_screen(bool first);
    // After the toolkit's backend: its sizes and the pointer from the
    // window's pixels into points.
    void to_points(ImGuiIO& io) const;
    void rescale_if_asked();
    // Every other event the frame loop wakes for.
    void watch_events();
    static void poke(GLFWwindow* w);
    KeyTaps taps_;
    bool input_ = true; // the first frame is drawn
    GLFWwindow* window_ = nullptr;
    bool background_ = false;
    float scale_ = 1.0f;
    float asked_scale_ = 0.0f; // a change reported, for the next frame
    bool imgui_glfw_ = false;
    bool imgui_gl_ = false;
    std::chrono::steady_clock::time_point last_swap_{};
};

class GlfwWindowHost final : public WindowHost {
public:
    explicit GlfwWindowHost(GLFWwindow* window) : window_(window) {}
    ~GlfwWindowHost() override;
    GlfwWindowHost(const GlfwWindowHost&) = delete;
    GlfwWindowHost& operator=(const GlfwWindowHost&) = delete;

    TextureId update_texture(TextureId existing, int w, int h, const std::uint8_t* rgba) override;
    void request_close() override;
    void request_screenshot() override { requested_ = true; }
    std::optional<Image> take_screenshot() override;

    // Frame loop side: after rendering a frame in which a capture was asked for.
    bool capture_requested() const { return requested_; }
    void capture_back_buffer(int width, int height);

private:
    GLFWwindow* window_;
    std::map<TextureId, std::pair<int, int>> textures_;
    bool requested_ = false;
    std::optional<Image> captured_;
};

class GlfwClipboard final : public Clipboard {
public:
    explicit GlfwClipboard(GLFWwindow* window) : window_(window) {}
    void set_text(const std::string& text) override;
    std::optional<std::string> get_text() override;

private:
    GLFWwindow* window_;
};

} // namespace zeb
