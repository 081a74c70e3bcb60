// The band 0-3000 Hz three ways: spectrum trace, waterfall image and scale,
// with the filter band and the M/S markers; pointing tunes the Mark.
#include "app/model/format.h"
#include "app/model/rtty_app.h"
#include "app/ui/rx_draw.h"
#include "app/ui/common.h"

#include <cfloat>
#include <string>

namespace zeb {

using namespace zeb::rxdraw;
using ui::rgb;

namespace {

void text_at(ImDrawList* dl, float size, ImVec2 pos, ImU32 col, const char* s, bool centred = false) {
    ImFont* f = ui::font(false, size);
    if (centred) pos.x -= f->CalcTextSizeA(size, FLT_MAX, 0.0f, s).x * 0.5f;
    dl->AddText(f, size, pos, col, s);
}

} // namespace

void RttyApp::waterfall() {
    const DemodSettings& d = settings.demod;
    const Spectrum& spectrum = receiver.spectrum;
    const WaterfallImage& wf_image = receiver.wf_image;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##waterfall", ImVec2(width > 1 ? width : 1, WF_AREA_H),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const bool right_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    const bool held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);

    const float left = p0.x, w = width > 1 ? width : 1;
    const float strip_top = p0.y, strip_bot = p0.y + WF_STRIP_H;
    const float img_top = strip_bot, img_bot = img_top + WF_IMAGE_H;
    const float scale_top = img_bot, scale_bot = scale_top + WF_SCALE_H;
    auto xf = [&](double f) { return static_cast<float>(x_of(f, left, w)); };

    ImDrawList* dl = ImGui::GetWindowDrawList();

    // 1-2: spectrum strip and trace of the latest row.
    dl->AddRectFilled(ImVec2(left, strip_top), ImVec2(left + w, strip_bot), rgb(12, 16, 26), 4.0f);
    {
        ImVec2 pts[BINS];
        for (std::size_t k = 0; k < BINS; ++k) {
            const float frac = trace_fraction(spectrum.row_db[k], spectrum.floor_db, settings.waterfall_gain);
            pts[k] = ImVec2(left + w * static_cast<float>(k) / static_cast<float>(BINS), strip_bot - 2.0f - 64.0f * frac);
        }
        dl->AddPolyline(pts, static_cast<int>(BINS), rgb(110, 200, 255), ImDrawFlags_None, 1.3f);
    }

    // 3: the image, refreshed every frame while a window can take it.
    if (platform.window && wf_image.size() == static_cast<std::size_t>(WF_WIDTH) * WF_HEIGHT * 4)
        wf_texture = platform.window->update_texture(wf_texture, WF_WIDTH, WF_HEIGHT, wf_image.data());
    if (wf_texture != 0)
        dl->AddImage(reinterpret_cast<ImTextureID>(wf_texture), ImVec2(left, img_top), ImVec2(left + w, img_bot));

    // 4-5: scale with ticks every 100 Hz and labels every 500 Hz.
    dl->AddRectFilled(ImVec2(left, scale_top), ImVec2(left + w, scale_bot), rgb(18, 22, 30));
    for (int f = 0; f <= 3000; f += 100) {
        const float x = xf(f);
        const float len = f % 500 == 0 ? 6.0f : 3.0f;
        dl->AddLine(ImVec2(x, scale_top), ImVec2(x, scale_top + len), rgb(160, 160, 160), 1.0f);
        if (f % 500 == 0 && f > 0 && f < 3000)
            text_at(dl, 10.0f, ImVec2(x, scale_top + 6.0f), rgb(220, 220, 220), uint_text(static_cast<std::uint64_t>(f)).c_str(), true);
    }

    // 6: filter band over the spectrum strip.
    dl->AddRectFilled(ImVec2(xf(d.mark - d.iir_bw / 2), strip_top), ImVec2(xf(d.mark + d.shift + d.iir_bw / 2), strip_bot),
                      rgb(255, 200, 80, 18));

    // 7-8: Mark and Space markers.
    auto marker = [&](double f, Rgb c, const char* label) {
        const float x = xf(f);
        dl->AddLine(ImVec2(x, strip_top), ImVec2(x, img_bot), rgb(c.r, c.g, c.b, 217), 1.2f);
        text_at(dl, 11.0f, ImVec2(x + 3.0f, strip_top + 2.0f), rgb(c.r, c.g, c.b), label);
    };
    marker(d.mark, MARK_ORANGE, "M");
    marker(d.mark + d.shift, SPACE_GREEN, "S");

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const bool mouse_known = ImGui::IsMousePosValid(&mouse);

    // 9-10: hover line, frequency and tooltip.
    if (hovered && mouse_known) {
        dl->AddLine(ImVec2(mouse.x, strip_top), ImVec2(mouse.x, img_bot), rgb(255, 255, 255, 70), 1.0f);
        const std::string label = whole(freq_at(mouse.x, left, w)) + " Hz";
        text_at(dl, 12.0f, ImVec2(mouse.x + 6.0f, img_top + 4.0f), rgb(255, 255, 255), label.c_str());
    }
    if (hovered) ImGui::SetTooltip("%s", "Clic: Mark qui (tono più basso). Clic destro: Space qui. Trascina per regolare.");

    // Pointer tuning, after drawing: the markers move on the next frame.
    if ((right_click || held) && mouse_known) tune_pointer(freq_at(mouse.x, left, w), right_click);
}

} // namespace zeb
