// Item and text lookup for the headless harness: the context's observer
// (app/ui/observer.h) keeps, for one frame, the bounding box, id and
// ID-stack seed of each item Dear ImGui adds, and each text drawn.
#include "support/headless.h"

#include "app/ui/observer.h"

#include <imgui_internal.h>

namespace zeb::test {

namespace {

struct Record {
    ItemInfo info;
    ImGuiID seed = 0;   // top of the ID stack
    ImGuiID parent = 0; // the entry below it
};

class FrameRecorder final : public ui::DrawObserver {
  public:
    void on_item(ImGuiID id, const ImRect& rect, bool visible) override {
        touch();
        const ImGuiWindow* window = GImGui->CurrentWindow;
        const int depth = window->IDStack.Size;
        Record r;
        r.seed = depth > 0 ? window->IDStack[depth - 1] : 0;
        r.parent = depth > 1 ? window->IDStack[depth - 2] : 0;
        r.info.id = id;
        r.info.min = rect.Min;
        r.info.max = rect.Max;
        r.info.visible = visible;
        r.info.window = window->Name;
        r.info.root = window->RootWindow ? window->RootWindow->Name : window->Name;
        records.push_back(r);
        infos.push_back(r.info);
    }
    void on_label(ImGuiID, std::string_view) override {}
    void on_text(std::string_view text, ImVec2 pos, ImU32 colour) override {
        touch();
        const ImGuiWindow* w = GImGui->CurrentWindow;
        texts.push_back({std::string(text), pos, colour, w ? std::string(w->Name) : std::string()});
    }

    bool current() const { return frame == GImGui->FrameCount; }

    std::vector<Record> records;
    std::vector<ItemInfo> infos;
    std::vector<DrawnText> texts;

  private:
    // Starts the records afresh with the first call of a new frame.
    void touch() {
        if (frame == GImGui->FrameCount) return;
        frame = GImGui->FrameCount;
        records.clear();
        infos.clear();
        texts.clear();
    }
    int frame = -1;
};

// The current context's recorder, if its frame is the last one drawn.
const FrameRecorder* recorder() {
    const auto* r = dynamic_cast<const FrameRecorder*>(ui::observer());
    return r && r->current() ? r : nullptr;
}

bool window_matches(const ItemInfo& item, std::string_view window) {
    if (window.empty() || item.window == window || item.root == window) return true;
    // Child windows are named "Parent/child_XXXXXXXX".
    return item.window.size() > window.size() && item.window.compare(0, window.size(), window) == 0 &&
           item.window[window.size()] == '/';
}

} // namespace

std::unique_ptr<ui::DrawObserver> make_frame_recorder() { return std::make_unique<FrameRecorder>(); }

const std::vector<DrawnText>& drawn_texts() {
    static const std::vector<DrawnText> none;
    const FrameRecorder* r = recorder();
    return r ? r->texts : none;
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
        if (!window.empty() && t.window != window && t.window.rfind(std::string(window) + "/", 0) != 0)
            continue;
        if (t.text.find(part) != std::string::npos) return t;
    }
    return std::nullopt;
}

std::vector<ItemInfo> find_items(std::string_view label, std::string_view window) {
    std::vector<ItemInfo> out;
    const FrameRecorder* rec = recorder();
    if (!rec) return out;
    for (const Record& r : rec->records) {
        if (!window_matches(r.info, window)) continue;
        // A widget labelled `label`, or an unlabelled one under PushID(label)
        // (menu items are drawn that way).
        const bool own = ImHashStr(label.data(), label.size(), r.seed) == r.info.id;
        const bool pushed = r.info.id == r.seed && ImHashStr(label.data(), label.size(), r.parent) == r.seed;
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
    const FrameRecorder* r = recorder();
    return r ? r->infos : none;
}

std::optional<WindowInfo> find_window(std::string_view name) {
    std::string n(name);
    ImGuiWindow* w = ImGui::FindWindowByName(n.c_str());
    if (!w) return std::nullopt;
    return WindowInfo{w->Pos, w->Size, w->Collapsed, w->Active};
}

bool Headless::click_item(const std::function<void()>& draw, std::string_view label, std::string_view window,
                          int button) {
    auto item = find_item(label, window);
    if (!item || !item->visible) return false;
    click(draw, item->center(), button);
    return true;
}

} // namespace zeb::test
