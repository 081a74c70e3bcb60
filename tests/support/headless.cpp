#include "support/headless.h"

#include "app/ui/drawing.h"
#include "platform/window/fonts.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zeb::test {

TextureId FakeWindowHost::update_texture(TextureId existing, int w, int h, const std::uint8_t*) {
    TextureId id = existing != 0 ? existing : next_id_++;
    uploads.push_back({id, w, h});
    return id;
}

std::optional<Image> FakeWindowHost::take_screenshot() {
    if (screenshot_requests == 0 || !capture) return std::nullopt;
    return std::exchange(capture, std::nullopt);
}

namespace {
// One font atlas for all contexts of the process: building it with FreeType
// is by far the slowest part of a context, and tests make many.
struct SharedFonts {
    ImFontAtlas atlas;
    bool built = false;
    bool loaded = false;
};
SharedFonts& shared_fonts() {
    static SharedFonts f;
    return f;
}
} // namespace

bool Headless::fonts_loaded() {
    return shared_fonts().loaded;
}

Headless::Headless(ImVec2 display, bool observe) {
    IMGUI_CHECKVERSION();
    SharedFonts& fonts = shared_fonts();
    ctx_ = ImGui::CreateContext(&fonts.atlas);
    ImGui::SetCurrentContext(ctx_);
    if (observe) {
        observer_ = make_frame_recorder();
        ui::set_observer(observer_.get());
    }
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written next to the test
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    // Tests compare vertices with the shapes the program asks for; the
    // anti-aliased fringe would move them half a pixel in and out.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    // The key map of the GLFW backend, so widgets see the same indices.
    io.KeyMap[ImGuiKey_Tab] = keys::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = keys::Left;
    io.KeyMap[ImGuiKey_RightArrow] = keys::Right;
    io.KeyMap[ImGuiKey_UpArrow] = keys::Up;
    io.KeyMap[ImGuiKey_DownArrow] = keys::Down;
    io.KeyMap[ImGuiKey_PageUp] = keys::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = keys::PageDown;
    io.KeyMap[ImGuiKey_Home] = keys::Home;
    io.KeyMap[ImGuiKey_End] = keys::End;
    io.KeyMap[ImGuiKey_Insert] = keys::Insert;
    io.KeyMap[ImGuiKey_Delete] = keys::Delete;
    io.KeyMap[ImGuiKey_Backspace] = keys::Backspace;
    io.KeyMap[ImGuiKey_Space] = keys::Space;
    io.KeyMap[ImGuiKey_Enter] = keys::Enter;
    io.KeyMap[ImGuiKey_Escape] = keys::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = keys::KeypadEnter;
    io.KeyMap[ImGuiKey_A] = keys::A;
    io.KeyMap[ImGuiKey_C] = keys::C;
    io.KeyMap[ImGuiKey_V] = keys::V;
    io.KeyMap[ImGuiKey_X] = keys::X;
    io.KeyMap[ImGuiKey_Y] = keys::Y;
    io.KeyMap[ImGuiKey_Z] = keys::Z;

    if (!fonts.built || !fonts.atlas.IsBuilt()) {
        fonts.loaded = zeb::ui::load_fonts();
        if (!io.Fonts->IsBuilt()) {
            if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
            io.Fonts->Build();
        }
        // Any non-zero id: nothing is ever rendered.
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
        fonts.built = true;
    }
    // The default font as load_fonts chooses it (text size 15).
    io.FontDefault = fonts.loaded ? zeb::ui::font(false, 15) : nullptr;
}

Headless::~Headless() {
    if (ImGui::GetCurrentContext() == ctx_) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(ctx_);
}

void Headless::frame(const std::function<void()>& draw, const FrameInput& in) {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    std::memset(io.KeysDown, 0, sizeof io.KeysDown);
    for (int k : in.keys)
        if (k >= 0 && k < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[k] = true;
    io.KeyShift = in.shift;
    io.KeyCtrl = in.ctrl;
    io.KeyAlt = in.alt;
    io.KeySuper = false;
    if (in.mouse) io.MousePos = *in.mouse;
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = in.mouse_down[b];
    io.MouseWheel = in.wheel;
    if (!in.text.empty()) io.AddInputCharactersUTF8(in.text.c_str());

    ImGui::NewFrame();
    draw();
    ImGui::Render();
}

void Headless::frames(int n, const std::function<void()>& draw) {
    for (int i = 0; i < n; ++i)
        frame(draw);
}

void Headless::click(const std::function<void()>& draw, ImVec2 pos, int button) {
    FrameInput in;
    in.mouse = pos;
    frame(draw, in);
    in.mouse_down[button] = true;
    frame(draw, in);
    in.mouse_down[button] = false;
    frame(draw, in);
}

} // namespace zeb::test
