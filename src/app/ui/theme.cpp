// The colour theme: Dear ImGui's dark or light colours with a few of our own.
#include "app/model/rtty_app.h"
#include "app/ui/main_window.h"
#include "app/ui/panels.h"
#include "app/ui/drawing.h"

namespace zeb {

void ui::apply_theme(bool dark) {
    ImGuiStyle& st = ImGui::GetStyle();
    if (dark) {
        ImGui::StyleColorsDark(&st);
        st.Colors[ImGuiCol_WindowBg] = ui::rgbv(22, 26, 34); // panels
        st.Colors[ImGuiCol_PopupBg] = ui::rgbv(28, 33, 43);  // floating windows, menus
        st.Colors[ImGuiCol_FrameBg] = ui::rgbv(14, 17, 23);  // text fields, sunken areas
        st.Colors[ImGuiCol_TextSelectedBg] = ui::rgbv(40, 110, 200);
        st.Colors[ImGuiCol_Header] = ui::rgbv(40, 110, 200); // selected choices
    } else {
        ImGui::StyleColorsLight(&st);
    }
    st.FrameRounding = 6.0f;
    st.GrabRounding = 6.0f;
    st.ItemSpacing = ImVec2(8.0f, 6.0f);
    st.FramePadding = ImVec2(8.0f, 4.0f);
}

} // namespace zeb
