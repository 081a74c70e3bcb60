// The framed box around each group of receive controls, and the font lookup.
#include "app/ui/drawing.h"

#include "app/ui/observer.h"

#include "platform/window/fonts.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstring>

namespace zeb::ui {

bool key_pressed(Key k) { return ImGui::IsKeyPressed(key_slot(k), false); }

namespace {

void observe(std::string_view s, ImVec2 pos, ImU32 colour) {
    if (DrawObserver* o = observer()) o->on_text(s, pos, colour);
}

} // namespace

void text(std::string_view s) {
    observe(s, ImGui::GetCursorScreenPos(), ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::TextUnformatted(s.data(), s.data() + s.size());
}

void text_coloured(ImVec4 colour, std::string_view s) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    text(s);
    ImGui::PopStyleColor();
}

void text_wrapped(std::string_view s) {
    // As ImGui::TextWrapped: the window's edge unless a wrap position is pushed.
    const bool push = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
    if (push) ImGui::PushTextWrapPos(0.0f);
    text(s);
    if (push) ImGui::PopTextWrapPos();
}

void draw_text(ImDrawList* dl, ImFont* font, float size, ImVec2 pos, ImU32 colour, std::string_view s) {
    observe(s, pos, colour);
    dl->AddText(font, size, pos, colour, s.data(), s.data() + s.size());
}

void draw_text(ImDrawList* dl, ImVec2 pos, ImU32 colour, std::string_view s) {
    draw_text(dl, ImGui::GetFont(), ImGui::GetFontSize(), pos, colour, s);
}

namespace {

// A tooltip waits until the pointer has rested on its item for a moment, so
// that passing over the window does not flash tips over what is aimed at.
// The toolkit's storage remembers which item and since when.
bool tip_due(ImGuiID item) {
    constexpr float DELAY = 0.45f;
    ImGuiStorage* store = ImGui::GetStateStorage();
    const ImGuiID key_id = ImGui::GetID("##tip_item"), since_id = ImGui::GetID("##tip_since"),
                  frame_id = ImGui::GetID("##tip_frame");
    const int frame = ImGui::GetFrameCount();
    const float now = static_cast<float>(ImGui::GetTime());
    const bool same = static_cast<ImGuiID>(store->GetInt(key_id)) == item && store->GetInt(frame_id) >= frame - 1;
    if (!same) {
        store->SetInt(key_id, static_cast<int>(item));
        store->SetFloat(since_id, now);
    }
    store->SetInt(frame_id, frame);
    return now - store->GetFloat(since_id) >= DELAY;
}

ImGuiID last_item_key() {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float r[4] = {a.x, a.y, b.x, b.y};
    return ImHashData(r, sizeof r, ImGui::GetItemID());
}

} // namespace

void show_tooltip(const char* text, const ImVec2* at) {
    if (!tip_due(last_item_key())) return;
    if (at) ImGui::SetNextWindowPos(*at);
    observe(text, at ? *at : ImGui::GetIO().MousePos, ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::SetTooltip("%s", text);
}

void tooltip(const char* text) {
    if (ImGui::IsItemHovered()) show_tooltip(text);
}

void vertical_separator() {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
}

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
    text(title);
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
        const float d = std::fabs(point_size(*f) - size);
        if (!best || d < best_d) best = f, best_d = d;
    }
    if (best) return best;
    return atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
}

} // namespace zeb::ui
