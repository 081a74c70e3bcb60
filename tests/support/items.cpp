// Item and text lookup for the headless harness: the linker routes every
// call that ImGui's widget code makes to ImGui::ItemAdd, and every call to
// ImDrawList::AddText, through here (--wrap). The bounding box, id and
// ID-stack seed of each item, and each drawn text, are kept for one frame.
#include "support/headless.h"

#include <imgui_internal.h>

#include <cstring>

namespace {

struct Record {
    zeb::test::ItemInfo info;
    ImGuiID seed = 0;   // top of the ID stack
    ImGuiID parent = 0; // the entry below it
};

struct Store {
    ImGuiContext* ctx = nullptr;
    int frame = -1;
    std::vector<Record> records;
    std::vector<zeb::test::ItemInfo> infos;
    std::vector<zeb::test::DrawnText> texts;
} store;

bool current() {
    return GImGui && store.ctx == GImGui && store.frame == GImGui->FrameCount;
}

// Starts the records afresh with the first call of a new frame.
void touch() {
    ImGuiContext& g = *GImGui;
    if (store.ctx != &g || store.frame != g.FrameCount) {
        store.ctx = &g;
        store.frame = g.FrameCount;
        store.records.clear();
        store.infos.clear();
        store.texts.clear();
    }
}

void record_text(const ImVec2& pos, ImU32 col, const char* begin, const char* end) {
    if (!GImGui || !begin) return;
    touch();
    if (!end) end = begin + std::strlen(begin);
    const ImGuiWindow* w = GImGui->CurrentWindow;
    store.texts.push_back(
        {std::string(begin, end), pos, col, w ? std::string(w->Name) : std::string()});
}

bool window_matches(const zeb::test::ItemInfo& item, std::string_view window) {
    if (window.empty() || item.window == window || item.root == window) return true;
    // Child windows are named "Parent/child_XXXXXXXX".
    return item.window.size() > window.size() &&
           item.window.compare(0, window.size(), window) == 0 && item.window[window.size()] == '/';
}

} // namespace

bool real_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb,
                   ImGuiItemFlags flags) __asm__("__real__ZN5ImGui7ItemAddERK6ImRectjPS1_i");
bool wrap_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb,
                   ImGuiItemFlags flags) __asm__("__wrap__ZN5ImGui7ItemAddERK6ImRectjPS1_i");

bool wrap_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb, ImGuiItemFlags flags) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    const int depth = window->IDStack.Size;
    const ImGuiID seed = depth > 0 ? window->IDStack[depth - 1] : 0;
    const ImGuiID parent = depth > 1 ? window->IDStack[depth - 2] : 0;
    const bool visible = real_item_add(bb, id, nav_bb, flags);
    if (id != 0) {
        touch();
        Record r;
        r.info.id = id;
        r.info.min = bb.Min;
        r.info.max = bb.Max;
        r.info.visible = visible;
        r.info.window = window->Name;
        r.info.root = window->RootWindow ? window->RootWindow->Name : window->Name;
        r.seed = seed;
        r.parent = parent;
        store.records.push_back(r);
        store.infos.push_back(r.info);
    }
    return visible;
}

void real_add_text_font(
    ImDrawList* self, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
    const char* begin, const char* end, float wrap_width,
    const ImVec4*
        clip) __asm__("__real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4");
void wrap_add_text_font(
    ImDrawList* self, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
    const char* begin, const char* end, float wrap_width,
    const ImVec4*
        clip) __asm__("__wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4");
void real_add_text(ImDrawList* self, const ImVec2& pos, ImU32 col, const char* begin,
                   const char* end) __asm__("__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_");
void wrap_add_text(ImDrawList* self, const ImVec2& pos, ImU32 col, const char* begin,
                   const char* end) __asm__("__wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_");

// (The short form calls the long one inside ImGui, unwrapped: one record each.)
void wrap_add_text_font(ImDrawList* self, const ImFont* font, float size, const ImVec2& pos,
                        ImU32 col, const char* begin, const char* end, float wrap_width,
                        const ImVec4* clip) {
    record_text(pos, col, begin, end);
    real_add_text_font(self, font, size, pos, col, begin, end, wrap_width, clip);
}

void wrap_add_text(ImDrawList* self, const ImVec2& pos, ImU32 col, const char* begin,
                   const char* end) {
    record_text(pos, col, begin, end);
    real_add_text(self, pos, col, begin, end);
}

namespace zeb::test {

const std::vector<DrawnText>& drawn_texts() {
    static const std::vector<DrawnText> none;
    return current() ? store.texts : none;
}

std::string drawn_text() {
    std::string out;
    for (const DrawnText& t : drawn_texts()) {
        out += t.text;
        out += '\n';
    }
    return out;
}

std::optional<DrawnText> find_text(std::string_view part, std::string_view window) {
    for (const DrawnText& t : drawn_texts()) {
        if (!window.empty() && t.window != window &&
            t.window.rfind(std::string(window) + "/", 0) != 0)
            continue;
        if (t.text.find(part) != std::string::npos) return t;
    }
    return std::nullopt;
}

std::vector<ItemInfo> find_items(std::string_view label, std::string_view window) {
    std::vector<ItemInfo> out;
    if (!current()) return out;
    for (const Record& r : store.records) {
        if (!window_matches(r.info, window)) continue;
        // A widget labelled `label`, or an unlabelled one under PushID(label)
        // (menu items are drawn that way).
        const bool own = ImHashStr(label.data(), label.size(), r.seed) == r.info.id;
        const bool pushed =
            r.info.id == r.seed && ImHashStr(label.data(), label.size(), r.parent) == r.seed;
        if (own || pushed) out.push_back(r.info);
    }
    return out;
}

std::optional<ItemInfo> find_item(std::string_view label, std::string_view window) {
    auto all = find_items(label, window);
    if (all.empty()) return std::nullopt;
    return all.front();
}

const std::vector<ItemInfo>& all_items() {
    static const std::vector<ItemInfo> none;
    return current() ? store.infos : none;
}

std::optional<WindowInfo> find_window(std::string_view name) {
    std::string n(name);
    ImGuiWindow* w = ImGui::FindWindowByName(n.c_str());
    if (!w) return std::nullopt;
    return WindowInfo{w->Pos, w->Size, w->Collapsed, w->Active};
}

bool Headless::click_item(const std::function<void()>& draw, std::string_view label,
                          std::string_view window, int button) {
    auto item = find_item(label, window);
    if (!item || !item->visible) return false;
    click(draw, item->center(), button);
    return true;
}

} // namespace zeb::test
