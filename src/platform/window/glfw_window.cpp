#include "platform/window/glfw_window.h"

#include "platform/window/fonts.h"
#include "platform/window/frame_pacing.h"
#include "platform/window/key_report.h"
#include "platform/window/gl_image.h"
#include "platform/window/native.h"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <GLFW/glfw3.h>

// Windows' own GL header stops at OpenGL 1.1; the value is the same everywhere.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace zeb {

namespace {

// GLFW reports errors through a plain callback; the last one is what the
// operator sees if the window cannot be made.
std::string& last_glfw_error() {
    static std::string text;
    return text;
}

// GLFW may pass no description; the number then stands in, so that the text is not left empty.
void on_glfw_error(int code, const char* description) {
    last_glfw_error() = description ? description : ("GLFW error " + std::to_string(code));
}

std::string failure(const char* fallback) {
    return last_glfw_error().empty() ? std::string(fallback) : last_glfw_error();
}

// The window's first and smallest inner size, in points.
constexpr int FIRST_W = 1360, FIRST_H = 860, MIN_W = 1000, MIN_H = 640;

float sane_scale(float s) { return s >= 0.5f && s <= 8.0f ? s : 1.0f; }

// The monitor under the window's centre, else the primary one.
GLFWmonitor* monitor_of(GLFWwindow* w) {
    int x = 0, y = 0, width = 0, height = 0, count = 0;
    glfwGetWindowPos(w, &x, &y);
    glfwGetWindowSize(w, &width, &height);
    const int cx = x + width / 2, cy = y + height / 2;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        int mx = 0, my = 0, mw = 0, mh = 0;
        glfwGetMonitorWorkarea(monitors[i], &mx, &my, &mw, &mh);
        if (cx >= mx && cx < mx + mw && cy >= my && cy < my + mh) return monitors[i];
    }
    return glfwGetPrimaryMonitor();
}

// Glyphs are rasterised at the display's scale; put on whole pixels they
// stay as sharp as rasterised (at 1.5 pixels per point, every other point
// falls between two pixels). Only the atlas' glyph corners move, by less
// than half a pixel.
void snap_glyphs(ImDrawData* data, float px) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ImVec2 white = atlas.TexUvWhitePixel;
    for (int i = 0; i < data->CmdListsCount; ++i) {
        ImDrawList* dl = data->CmdLists[i];
        for (const ImDrawCmd& cmd : dl->CmdBuffer) {
            if (cmd.UserCallback || cmd.TextureId != atlas.TexID) continue;
            for (unsigned e = 0; e < cmd.ElemCount; ++e) {
                ImDrawVert& v = dl->VtxBuffer[static_cast<int>(cmd.VtxOffset + dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + e)])];
                if (v.uv.x == white.x && v.uv.y == white.y) continue;
                v.pos.x = std::round(v.pos.x * px) / px;
                v.pos.y = std::round(v.pos.y * px) / px;
            }
        }
    }
}

} // namespace

std::unique_ptr<GlfwWindow> GlfwWindow::open(const WindowOptions& options, std::string& error) {
    last_glfw_error().clear();
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) {
        error = failure("GLFW cannot be initialised");
        return nullptr;
    }

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE); // shown by show(), once there is something to draw
    set_class_hints("ZEB-TTY");
    // The first size follows the monitor's scale (Windows, X11), and on
    // Windows the window's size follows it when it moves to another monitor.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    if (options.background) {
        glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
        glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    }
    GLFWwindow* w = glfwCreateWindow(FIRST_W, FIRST_H, "ZEB-TTY", nullptr, nullptr);
    if (!w) {
        error = failure("the window cannot be created");
        glfwTerminate();
        return nullptr;
    }
    std::unique_ptr<GlfwWindow> win(new GlfwWindow(w));

    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(w, &sx, &sy);
    win->scale_ = sane_scale(sy);
    win->fit_to_screen(true);
    glfwSetWindowContentScaleCallback(w, on_scale);
    if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
        std::vector<std::uint8_t> px = options.icon->rgba;
        GLFWimage icon{options.icon->width, options.icon->height, px.data()};
        glfwSetWindowIcon(w, 1, &icon);
    } else {
        glfwSetWindowIcon(w, 0, nullptr);
    }
    win->background_ = options.background;
    if (options.background) keep_below(w, false);

    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // window positions are not kept between runs
    io.LogFilename = nullptr;
    // Ours first: the toolkit's backend chains to the callback it finds.
    glfwSetWindowUserPointer(w, win.get());
    glfwSetKeyCallback(w, on_key);
    win->watch_events();
    win->imgui_glfw_ = ImGui_ImplGlfw_InitForOpenGL(w, true);
    win->imgui_gl_ = win->imgui_glfw_ && ImGui_ImplOpenGL3_Init("#version 130");
    if (!win->imgui_gl_) {
        error = failure("OpenGL 3 is not available");
        return nullptr;
    }
    win->last_swap_ = std::chrono::steady_clock::now();
    return win;
}

// Takes down in reverse order of open: the backends need the ImGui context, and the OpenGL one
// also needs the window's GL context to delete its objects.
GlfwWindow::~GlfwWindow() {
    if (imgui_gl_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_glfw_) ImGui_ImplGlfw_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

void GlfwWindow::show() {
    glfwShowWindow(window_);
    if (background_) keep_below(window_, true);
}

void GlfwWindow::fit_to_screen(bool first) {
    int mx = 0, my = 0, mw = 0, mh = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (GLFWmonitor* m = monitor_of(window_)) glfwGetMonitorWorkarea(m, &mx, &my, &mw, &mh);
    glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
    const int room_w = mw - left - right, room_h = mh - top - bottom;
    const auto pixels = [this](int points, int room) {
        const int p = static_cast<int>(std::lround(static_cast<float>(points) * scale_));
        return room > 0 ? std::min(p, room) : p;
    };
    glfwSetWindowSizeLimits(window_, pixels(MIN_W, room_w), pixels(MIN_H, room_h), GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (!first) return;
    int w = 0, h = 0;
    glfwGetWindowSize(window_, &w, &h);
    if (room_w > 0 && room_h > 0 && (w > room_w || h > room_h))
        glfwSetWindowSize(window_, std::min(w, room_w), std::min(h, room_h));
}

void GlfwWindow::on_scale(GLFWwindow* w, float, float y) {
    if (auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w))) {
        self->asked_scale_ = sane_scale(y);
        self->input_ = true; // drawn again at the new scale
    }
}

void GlfwWindow::rescale_if_asked() {
    if (asked_scale_ == 0.0f) return;
    const float asked = std::exchange(asked_scale_, 0.0f);
    if (asked == scale_) return;
    scale_ = asked;
    ui::load_fonts(scale_);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    fit_to_screen(false);
}

void GlfwWindow::to_points(ImGuiIO& io) const {
    // Screen coordinates per point: the scale, less what the system already
    // maps (a framebuffer larger than the window, as on macOS).
    const float fb = io.DisplayFramebufferScale.x > 0.0f ? io.DisplayFramebufferScale.x : 1.0f;
    const float k = scale_ / fb;
    if (k == 1.0f) return;
    io.DisplaySize = ImVec2(io.DisplaySize.x / k, io.DisplaySize.y / k);
    io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * k, io.DisplayFramebufferScale.y * k);
    if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / k, io.MousePos.y / k);
}

void GlfwWindow::poke(GLFWwindow* w) {
    if (auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w))) self->input_ = true;
}

void GlfwWindow::watch_events() {
    // Set before the toolkit's backend, which chains to the ones it finds
    // (focus, cursor enter, buttons, wheel, keys, characters); the others it
    // does not use.
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int) { poke(w); });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int) { poke(w); });
    glfwSetMouseButtonCallback(window_, on_button);
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double, double) { poke(w); });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned) { poke(w); });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double, double) { poke(w); });
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int, int) { poke(w); });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { poke(w); });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { poke(w); });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int) { poke(w); });
}

void GlfwWindow::on_key(GLFWwindow* w, int key, int, int action, int mods) {
    auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w));
    if (!self) return;
    self->input_ = true;
    self->taps_.key(key, action, mods);
}

void GlfwWindow::on_button(GLFWwindow* w, int, int action, int) {
    auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w));
    if (!self) return;
    self->input_ = true;
    self->taps_.click(action);
}

bool GlfwWindow::should_close() const { return glfwWindowShouldClose(window_) != 0; }

bool GlfwWindow::minimised() const { return glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0; }

// Returns early when an event arrives.
void GlfwWindow::idle() { glfwWaitEventsTimeout(1.0 / 60.0); }

void GlfwWindow::begin_frame() {
    glfwPollEvents();
    rescale_if_asked();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    to_points(ImGui::GetIO());
    if (taps_.show(ImGui::GetIO(), [this](int key) { return glfwGetKey(window_, key) == GLFW_PRESS; }))
        input_ = true; // the next frame shows the rest
    report_keys(ImGui::GetIO());
    if (background_) {
        // A documentation image must not show hover effects or tooltips of
        // wherever the pointer happens to rest over the window.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        for (bool& down : io.MouseDown) down = false;
        io.MouseWheel = io.MouseWheelH = 0.0f;
    }
    ImGui::NewFrame();
}

void GlfwWindow::end_frame(GlfwWindowHost& capture) {
    ImGui::Render();
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window_, &fw, &fh);
    glViewport(0, 0, fw, fh);
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (const float px = ImGui::GetIO().DisplayFramebufferScale.x; px != 1.0f) snap_glyphs(ImGui::GetDrawData(), px);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (capture.capture_requested()) capture.capture_back_buffer(fw, fh);
    glfwSwapBuffers(window_);

    // Without vsync (Xvfb, some remote desktops) the swap returns at once:
    // sleep to about 60 frames per second instead of spinning a core.
    auto now = std::chrono::steady_clock::now();
    if (const auto pause = pacing_sleep(now - last_swap_); pause.count() > 0) {
        std::this_thread::sleep_for(pause);
        now = std::chrono::steady_clock::now();
    }
    last_swap_ = now;
}

// ---- GlfwWindowHost ----

GlfwWindowHost::~GlfwWindowHost() {
    for (const auto& [id, size] : textures_) {
        const GLuint name = static_cast<GLuint>(id);
        glDeleteTextures(1, &name);
    }
}

// An id not in textures_ makes a new texture, so the caller must keep the id returned. Bad input
// changes nothing and gives the id back.
TextureId GlfwWindowHost::update_texture(TextureId existing, int w, int h, const std::uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return existing;
    auto it = textures_.find(existing);
    GLuint name = 0;
    if (it == textures_.end()) {
        glGenTextures(1, &name);
        if (name == 0) return 0;
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter needs mipmaps; with none uploaded the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Size 0 by 0 never equals a valid size, so the first upload allocates the storage.
        it = textures_.emplace(static_cast<TextureId>(name), std::pair{0, 0}).first;
    } else {
        name = static_cast<GLuint>(it->first);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    // Other code on this context may have left its own unpack settings; the rows here are tightly
    // packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The same size is overwritten in place; a new size reallocates under the same name, so the id
    // stays valid.
    if (it->second == std::pair{w, h}) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        it->second = {w, h};
    }
    return it->first;
}

void GlfwWindowHost::request_close() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

// Hands the image over once; a second call gives nothing until another capture.
std::optional<Image> GlfwWindowHost::take_screenshot() { return std::exchange(captured_, std::nullopt); }

// The request is used up even when the framebuffer has no area.
void GlfwWindowHost::capture_back_buffer(int width, int height) {
    requested_ = false;
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows must come without padding, as image_from_gl_rows counts exactly width * 4 bytes for
    // each.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    captured_ = image_from_gl_rows(width, height, rows.data());
}

// ---- GlfwClipboard ----

void GlfwClipboard::set_text(const std::string& text) { glfwSetClipboardString(window_, text.c_str()); }

std::optional<std::string> GlfwClipboard::get_text() {
    // GLFW gives null when the clipboard is empty or holds no text.
    const char* s = glfwGetClipboardString(window_);
    // The string belongs to GLFW and lasts only until a later clipboard call, so it is copied.
    if (!s) return std::nullopt;
    return std::string(s);
}

} // namespace zeb
