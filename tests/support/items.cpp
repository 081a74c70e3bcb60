// Item lookup for the headless harness: the linker routes every call that
// ImGui's widget code makes to ImGui::ItemAdd through here (--wrap), and the
// bounding box, id and ID-stack seed of each item are kept for one frame.
#include "support/headless.h"

#include <imgui_internal.h>

namespace {

struct Record {
    zeb::test::ItemInfo info;
    ImGuiID seed = 0;
};

struct Store {
    ImGuiContext* ctx = nullptr;
    int frame = -1;
    std::vector<Record> records;
    std::vector<zeb::test::ItemInfo> infos;
} store;

bool current() { return store.ctx == GImGui && GImGui && store.frame == GImGui->FrameCount; }

bool window_matches(const zeb::test::ItemInfo& item, std::string_view window) {
    if (window.empty() || item.window == window || item.root == window) return true;
    // Child windows are named "Parent/child_XXXXXXXX".
    return item.window.size() > window.size() && item.window.compare(0, window.size(), window) == 0 &&
           item.window[window.size()] == '/';
}

} // namespace

bool real_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb, ImGuiItemFlags flags) __asm__(
    "__real__ZN5ImGui7ItemAddERK6ImRectjPS1_i");
bool wrap_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb, ImGuiItemFlags flags) __asm__(
    "__wrap__ZN5ImGui7ItemAddERK6ImRectjPS1_i");

bool wrap_item_add(const ImRect& bb, ImGuiID id, const ImRect* nav_bb, ImGuiItemFlags flags) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    const ImGuiID seed = window->IDStack.empty() ? 0 : window->IDStack.back();
    const bool visible = real_item_add(bb, id, nav_bb, flags);
    if (id != 0) {
        if (store.ctx != &g || store.frame != g.FrameCount) {
            store.ctx = &g;
            store.frame = g.FrameCount;
            store.records.clear();
            store.infos.clear();
        }
        Record r;
        r.info.id = id;
        r.info.min = bb.Min;
        r.info.max = bb.Max;
        r.info.visible = visible;
        r.info.window = window->Name;
        r.info.root = window->RootWindow ? window->RootWindow->Name : window->Name;
        r.seed = seed;
        store.records.push_back(r);
        store.infos.push_back(r.info);
    }
    return visible;
}

namespace zeb::test {

std::vector<ItemInfo> find_items(std::string_view label, std::string_view window) {
    std::vector<ItemInfo> out;
    if (!current()) return out;
    for (const Record& r : store.records) {
        if (!window_matches(r.info, window)) continue;
        if (ImHashStr(label.data(), label.size(), r.seed) == r.info.id) out.push_back(r.info);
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
