#pragma once
// What a test sees of a frame, without the toolkit being changed: the items
// (through Dear ImGui's test-engine hooks, built into our copy of it) and
// every text the program draws (through the helpers of app/ui/drawing.h).
// The observer of a context sits in its TestEngine pointer; with none set,
// the hooks are not even called.
#include <imgui.h>

#include <string_view>

struct ImRect;

namespace zeb::ui {

class DrawObserver {
public:
    virtual ~DrawObserver() = default;
    // An item as the toolkit adds it: its whole rectangle and whether it is clipped away.
    virtual void on_item(ImGuiID id, const ImRect& rect, bool visible) = 0;
    // The label a widget gave its item ("##" and what follows is not shown).
    virtual void on_label(ImGuiID id, std::string_view label) = 0;
    // A text drawn at `pos` in `colour`, by the program or as a widget's label.
    virtual void on_text(std::string_view text, ImVec2 pos, ImU32 colour) = 0;
};

// Makes `o` the observer of the current context (null: none) and turns the
// toolkit's hooks on or off with it.
void set_observer(DrawObserver* o);
// The current context's observer, or null.
DrawObserver* observer();

} // namespace zeb::ui
