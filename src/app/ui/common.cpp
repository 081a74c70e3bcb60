// The framed box around each group of receive controls, and the font lookup.
#include "app/ui/common.h"

#include "platform/window/fonts.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstring>

namespace zeb::ui {

void section(const char* title, const std::function<void()>& body) {
    constexpr float margin = 8.0f;
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* dl = window->DrawList;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float right = start.x + ImGui::GetContentRegionAvail().x;

    // The frame is drawn behind the contents once their height is known.
    // (A splitter of our own: the draw list's built-in one cannot nest.)
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);

    // Narrow the usable region by the margin on both sides, so widgets that
    // take the full width stop inside the frame.
    const float saved_work = window->WorkRect.Max.x;
    const float saved_content = window->ContentRegionRect.Max.x;
    window->WorkRect.Max.x = right - margin;
    window->ContentRegionRect.Max.x = right - margin;

    ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(-FLT_MIN);
    ImGui::TextUnformatted(title);
    body();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + margin;

    window->WorkRect.Max.x = saved_work;
    window->ContentRegionRect.Max.x = saved_content;

    splitter.SetCurrentChannel(dl, 0);
    const ImVec2 min = start;
    const ImVec2 max(right, bottom);
    dl->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_TableRowBgAlt), 8.0f);
    dl->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), 8.0f, 0, 1.0f);
    splitter.Merge(dl);

    // Reserve the frame's whole area in the layout.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(right - start.x, bottom - start.y));
}

ImFont* font(bool mono, float size) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const char* want = mono ? MONO_FACE : SANS_FACE;
    const std::size_t len = std::strlen(want);
    ImFont* best = nullptr;
    float best_d = 0;
    for (ImFont* f : atlas->Fonts) {
        const char* n = f->GetDebugName();
        if (std::strncmp(n, want, len) != 0 || n[len] != ' ') continue;
        const float d = std::fabs(f->FontSize - size);
        if (!best || d < best_d) best = f, best_d = d;
    }
    if (best) return best;
    return atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
}

} // namespace zeb::ui
