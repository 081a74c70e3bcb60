#pragma once
// A Dear ImGui context without a window or renderer, for driving the
// program's drawing code in tests and benchmarks: fonts built, display
// 1360 x 860, anti-aliasing off (vertices lie on the shapes drawn), keys and
// mouse injected per frame, items found by label.
//
// Tests link the zeb_headless library (tests/support/CMakeLists.txt). The
// benchmark program builds only bench/bench_*.cpp: bench_ui.cpp compiles
// headless.cpp and items.cpp into it, so other benchmark files include this
// header only; its contexts record nothing (observe = false).
#include "platform/ports/platform.h"
#include "app/ui/drawing.h"
#include "app/ui/observer.h"
#include "platform/ports/keys.h"
#include "support/fakes.h"
#include "support/temp_data.h" // ScopedDataDir

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::test {

// Key indices for io.KeysDown: the toolkit's named keys where the harness maps
// them (io.KeyMap, as the window's backend does), the program's own keys in
// their slots (platform/ports/keys.h).
namespace keys {
inline constexpr int Space = 32;
inline constexpr int A = 65, C = 67, V = 86, X = 88, Y = 89, Z = 90;
inline constexpr int Escape = 256, Enter = 257, Tab = 258, Backspace = 259, Insert = 260,
                     Delete = 261, Right = 262, Left = 263, Down = 264, Up = 265, PageUp = 266,
                     PageDown = 267, Home = 268, End = 269;
// The program's own keys, in the slots where the window layer reports them.
inline constexpr int F1 = key_slot(Key::F1), F12 = key_slot(Key::F12);
inline constexpr int KeypadEnter = 335;
constexpr int f(int n) {
    return F1 + n - 1;
} // f(1) == F1 ... f(12) == F12
} // namespace keys

// Records what the program asks of its window; hands out texture ids.
class FakeWindowHost final : public WindowHost {
  public:
    struct Upload {
        TextureId id;
        int width;
        int height;
    };
    std::vector<Upload> uploads; // every update_texture call
    int close_requests = 0;
    int screenshot_requests = 0;
    // Delivered by take_screenshot once a capture has been requested.
    std::optional<Image> capture;

    TextureId update_texture(TextureId existing, int w, int h, const std::uint8_t* rgba) override;
    void request_close() override { ++close_requests; }
    void request_screenshot() override { ++screenshot_requests; }
    std::optional<Image> take_screenshot() override;

  private:
    TextureId next_id_ = 1;
};

// FakePlatform plus the window: everything RttyApp needs in a UI test.
struct HeadlessPlatform {
    FakePlatform fakes;
    FakeWindowHost window;
    Platform platform() {
        Platform p = fakes.platform();
        p.window = &window;
        return p;
    }
};

// Input for one frame. Keys listed are held down during this frame and
// released in the next one unless listed again, so a key listed once is
// "pressed in this frame" exactly once.
struct FrameInput {
    std::vector<int> keys;
    bool shift = false, ctrl = false, alt = false;
    std::optional<ImVec2> mouse; // pointer position (kept from the last frame if absent)
    bool mouse_down[3] = {false, false, false}; // left, right, middle
    float wheel = 0.0f;
    std::string text; // typed characters (UTF-8)

    // The pointer at `pos`, optionally with one button held (0 left, 1 right).
    static FrameInput at(ImVec2 pos, int held = -1) {
        FrameInput in;
        in.mouse = pos;
        if (held >= 0 && held < 3) in.mouse_down[held] = true;
        return in;
    }
};

// One item as submitted in the last frame (see items.cpp).
struct ItemInfo {
    ImGuiID id = 0;
    ImVec2 min, max;
    bool visible = false; // not clipped away
    std::string window;   // window that held it
    std::string root;     // its root window
    ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// The observer that keeps one frame's items and texts (items.cpp).
std::unique_ptr<ui::DrawObserver> make_frame_recorder();

class Headless {
  public:
    // `observe`: items and texts are recorded for the lookups below.
    explicit Headless(ImVec2 display = ImVec2(1360, 860), bool observe = true);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // NewFrame, draw, Render (no renderer).
    void frame(const std::function<void()>& draw, const FrameInput& in = {});
    // Several idle frames (windows settle their sizes in the first ones).
    void frames(int n, const std::function<void()>& draw);

    // Moves to `pos`, presses and releases the button over three frames;
    // the widget reports the click in the last one.
    void click(const std::function<void()>& draw, ImVec2 pos, int button = 0);
    // Clicks the centre of the item labelled `label` (in `window` when given,
    // matched against the window's own or root name). False when not found.
    bool click_item(const std::function<void()>& draw, std::string_view label,
                    std::string_view window = {}, int button = 0);

    ImGuiContext* context() const { return ctx_; }
    // The program's fonts were found (else ImGui's default font is used).
    static bool fonts_loaded();

  private:
    std::unique_ptr<ui::DrawObserver> observer_; // outlives the context
    ImGuiContext* ctx_ = nullptr;
};

// Items of the last frame whose id is what ImGui gives `label` under the
// ID stack in force when they were submitted (through ImGui's test-engine
// hooks, see app/ui/observer.h).
std::vector<ItemInfo> find_items(std::string_view label, std::string_view window = {});
std::optional<ItemInfo> find_item(std::string_view label, std::string_view window = {});
// Every item submitted in the last frame (diagnostics).
const std::vector<ItemInfo>& all_items();
// Every text drawn in the last frame (labels, button captions, wrapped
// text, tooltips, the program's own draw-list text), in drawing order: the
// labels widgets give their items and whatever the program draws through
// its text helpers (app/ui/drawing.h).
struct DrawnText {
    std::string text;
    ImVec2 pos;
    ImU32 colour = 0;
    std::string window; // window being drawn at the time
};
const std::vector<DrawnText>& drawn_texts();
// All of them joined by new lines, for searching.
std::string drawn_text();
// The first drawn text containing `part`, if any.
std::optional<DrawnText> find_text(std::string_view part, std::string_view window = {});

// The window named `name` (exact) as ImGui holds it, or null.
struct WindowInfo {
    ImVec2 pos, size;
    bool collapsed = false;
    bool active = false; // drawn in the last frame
};
std::optional<WindowInfo> find_window(std::string_view name);

} // namespace zeb::test
