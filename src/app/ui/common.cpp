// The framed box around each group of receive controls.
#include "app/ui_common.h"

#include <imgui_internal.h>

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

} // namespace zeb::ui
