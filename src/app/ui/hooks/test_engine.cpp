// Dear ImGui's test-engine hooks, built into our copy of the toolkit
// (cmake/imgui.cmake): they hand items and labels to the context's observer.
#include "app/ui/observer.h"

#include <imgui_internal.h>

#include <cstring>

namespace zeb::ui {

void set_observer(DrawObserver* o) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.TestEngine = o;
    g.TestEngineHookItems = o != nullptr;
}

DrawObserver* observer() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    return g ? static_cast<DrawObserver*>(g->TestEngine) : nullptr;
}

} // namespace zeb::ui

namespace {

zeb::ui::DrawObserver* observer_of(ImGuiContext* ctx) {
    return ctx ? static_cast<zeb::ui::DrawObserver*>(ctx->TestEngine) : nullptr;
}

} // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, const ImRect& bb, ImGuiID id) {
    zeb::ui::DrawObserver* o = observer_of(ctx);
    // Only items that ItemAdd adds (it has just made them the last item):
    // ButtonBehavior reports scrollbars and grips that it never adds.
    if (!o || ctx->LastItemData.ID != id) return;
    (void)bb; // the navigation rectangle of sliders and fields; the whole item is wanted
    const ImRect& rect = ctx->LastItemData.Rect;
    o->on_item(id, rect, !ImGui::IsClippedEx(rect, id));
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
    zeb::ui::DrawObserver* o = observer_of(ctx);
    if (!o || !label) return;
    o->on_label(id, label);
    const char* end = ImGui::FindRenderedTextEnd(label);
    if (end != label) o->on_text(std::string_view(label, static_cast<std::size_t>(end - label)),
                                 ctx->LastItemData.Rect.Min, ImGui::GetColorU32(ImGuiCol_Text));
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
