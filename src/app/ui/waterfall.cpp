// The band 0-3000 Hz three ways: spectrum trace, waterfall image and scale,
// with the filter band and the M/S markers; pointing tunes the Mark.
#include "app/model/format.h"
#include "band/band_runner.h"
#include "contest/contest_part.h"
#include "app/model/receiver.h"
#include "app/model/tuning.h"
#include "app/ui/panels.h"
#include "app/ui/rx_draw.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"

#include <algorithm>
#include <cfloat>
#include <string>

namespace zeb {

using namespace zeb::rxdraw;
using ui::rgb;

namespace {

void text_at(ImDrawList* dl, float size, ImVec2 pos, ImU32 col, const char* s, bool centred = false) {
    ImFont* f = ui::font(false, size);
    if (centred) pos.x -= f->CalcTextSizeA(size, FLT_MAX, 0.0f, s).x * 0.5f;
    ui::draw_text(dl, f, size, pos, col, s);
}

// The area's rows, top to bottom: spectrum strip, image, scale.
struct Area {
    float left, w;
    float strip_top, strip_bot, img_top, img_bot, scale_top, scale_bot;
    float x(double f) const { return static_cast<float>(x_of(f, left, w)); }
};

// 1-2: spectrum strip and trace of the latest row.
void spectrum_strip(ImDrawList* dl, const Area& a, const Spectrum& spectrum, float gain) {
    dl->AddRectFilled(ImVec2(a.left, a.strip_top), ImVec2(a.left + a.w, a.strip_bot), rgb(12, 16, 26), 4.0f);
    ImVec2 pts[BINS];
    for (std::size_t k = 0; k < BINS; ++k) {
        const float frac = trace_fraction(spectrum.row_db[k], spectrum.floor_db, gain);
        pts[k] = ImVec2(a.left + a.w * static_cast<float>(k) / static_cast<float>(BINS), a.strip_bot - 2.0f - 64.0f * frac);
    }
    dl->AddPolyline(pts, static_cast<int>(BINS), rgb(110, 200, 255), ImDrawFlags_None, 1.3f);
}

// 4-5: scale with ticks every 100 Hz and labels every 500 Hz.
void scale(ImDrawList* dl, const Area& a) {
    dl->AddRectFilled(ImVec2(a.left, a.scale_top), ImVec2(a.left + a.w, a.scale_bot), rgb(18, 22, 30));
    for (int f = 0; f <= 3000; f += 100) {
        const float x = a.x(f);
        const float len = f % 500 == 0 ? 6.0f : 3.0f;
        dl->AddLine(ImVec2(x, a.scale_top), ImVec2(x, a.scale_top + len), rgb(160, 160, 160), 1.0f);
        if (f % 500 == 0 && f > 0 && f < 3000)
            text_at(dl, 10.0f, ImVec2(x, a.scale_top + 6.0f), rgb(220, 220, 220), uint_text(static_cast<std::uint64_t>(f)).c_str(), true);
    }
}

// 6-8: filter band over the strip, Mark and Space markers.
void markers(ImDrawList* dl, const Area& a, const DemodSettings& d) {
    dl->AddRectFilled(ImVec2(a.x(d.mark - d.iir_bw / 2), a.strip_top), ImVec2(a.x(d.mark + d.shift + d.iir_bw / 2), a.strip_bot),
                      rgb(255, 200, 80, 18));
    auto marker = [&](double f, Rgb c, const char* label) {
        const float x = a.x(f);
        dl->AddLine(ImVec2(x, a.strip_top), ImVec2(x, a.img_bot), rgb(c.r, c.g, c.b, 217), 1.2f);
        text_at(dl, 11.0f, ImVec2(x + 3.0f, a.strip_top + 2.0f), rgb(c.r, c.g, c.b), label);
    };
    marker(d.mark, MARK_ORANGE, "M");
    marker(d.mark + d.shift, SPACE_GREEN, "S");
}

// The band decoder's last call on each channel, small, at the top of the
// image over its pair's centre (the M and S labels are in the strip above);
// a label that would run into the one before it goes a line lower.
void band_calls(ImDrawList* dl, const Area& a, const BandSnapshot& band, double shift, const ContestPart* contest) {
    constexpr float SIZE = 10.0f;
    ImFont* f = ui::font(false, SIZE);
    float end_of_last[2] = {-FLT_MAX, -FLT_MAX};
    for (const ChannelView& c : band.channels) {
        if (c.call.empty()) continue;
        const float wide = f->CalcTextSizeA(SIZE, FLT_MAX, 0.0f, c.call.c_str()).x;
        const float x = a.x(c.mark + shift / 2) - wide / 2;
        const int line = x < end_of_last[0] + 4 ? 1 : 0;
        end_of_last[line] = std::max(end_of_last[line], x + wide);
        const ImVec2 at(x, a.img_top + 2.0f + static_cast<float>(line) * (SIZE + 2.0f));
        dl->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + wide + 2, at.y + SIZE + 1), rgb(0, 0, 0, 150), 2.0f);
        const ImU32 colour = contest ? ui::call_colour_u32(contest->status(c.call)) : ui::accent_u32(255, 210, 90);
        ui::draw_text(dl, f, SIZE, at, colour, c.call.c_str());
    }
}

} // namespace

std::optional<ui::RadioTune> ui::waterfall(const Receiver& receiver, DemodSettings& tuning, float gain,
                                          WindowHost* window, TextureId& texture, const BandSnapshot* band,
                                          const ContestPart* contest, float height) {
    // The image takes what the strip and the scale leave of `height`.
    const float image_h = std::max(height, WF_MIN_H) - WF_STRIP_H - WF_SCALE_H;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##waterfall", ImVec2(width > 1 ? width : 1, WF_STRIP_H + image_h + WF_SCALE_H),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const bool right_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    const bool held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);

    const float left = p0.x, w = width > 1 ? width : 1;
    const float strip_top = p0.y, strip_bot = p0.y + WF_STRIP_H;
    const float img_top = strip_bot, img_bot = img_top + image_h;
    const Area area{left, w, strip_top, strip_bot, img_top, img_bot, img_bot, img_bot + WF_SCALE_H};
    ImDrawList* dl = ImGui::GetWindowDrawList();

    spectrum_strip(dl, area, receiver.spectrum, gain);

    // 3: the image, refreshed every frame while a window can take it.
    const WaterfallImage& wf_image = receiver.wf_image;
    if (window && wf_image.size() == static_cast<std::size_t>(WF_WIDTH) * WF_HEIGHT * 4)
        texture = window->update_texture(texture, WF_WIDTH, WF_HEIGHT, wf_image.data());
    if (texture != 0)
        dl->AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(left, img_top), ImVec2(left + w, img_bot));

    scale(dl, area);
    markers(dl, area, tuning);
    if (band) band_calls(dl, area, *band, tuning.shift, contest);

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const bool mouse_known = ImGui::IsMousePosValid(&mouse);

    // 9-10: hover line, frequency and tooltip.
    if (hovered && mouse_known) {
        dl->AddLine(ImVec2(mouse.x, strip_top), ImVec2(mouse.x, img_bot), rgb(255, 255, 255, 70), 1.0f);
        const std::string label = whole(freq_at(mouse.x, left, w)) + " Hz";
        // On a dark plate, so that it reads over bright pixels too.
        const ImVec2 at(mouse.x + 6.0f, img_top + 4.0f);
        const ImVec2 size = ui::font(false, 12)->CalcTextSizeA(12.0f, FLT_MAX, 0.0f, label.c_str());
        dl->AddRectFilled(ImVec2(at.x - 3, at.y - 1), ImVec2(at.x + size.x + 3, at.y + size.y + 1), rgb(0, 0, 0, 170),
                          3.0f);
        text_at(dl, 12.0f, at, rgb(255, 255, 255), label.c_str());
    }
    if (hovered) {
        // Below the waterfall, off the tones the pointer aims at.
        const ImVec2 below(mouse_known ? mouse.x + 12.0f : left, area.scale_bot + 6.0f);
        ui::show_tooltip("Clic: Mark qui (tono più basso). Clic destro: Space qui. Trascina per regolare.\n"
                         "Ctrl+clic: la radio porta il segnale sul Mark (Ctrl+clic destro: sullo Space).",
                         &below);
    }

    // With Ctrl the radio moves instead of the markers.
    const bool left_click = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    if (ImGui::GetIO().KeyCtrl) {
        if ((left_click || right_click) && mouse_known) return RadioTune{freq_at(mouse.x, left, w), right_click};
        return std::nullopt;
    }
    // Pointer tuning, after drawing: the markers move on the next frame.
    if ((right_click || held) && mouse_known) tune_pointer(tuning, freq_at(mouse.x, left, w), right_click);
    return std::nullopt;
}

} // namespace zeb
