// The receive desk on the side panel: tuning scope, level bars, reception
// status and the sections that edit the demodulator settings.
#include "app/model/format.h"
#include "app/model/messages.h"
#include "app/model/receiver.h"
#include "app/model/sources.h"
#include "settings/settings.h"
#include "app/model/tuning.h"
#include "app/ui/panels.h"
#include "app/ui/rx_draw.h"
#include "app/ui/drawing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>

namespace zeb {

using namespace zeb::rxdraw;
using ui::rgb;

namespace {

// Turns a colour of the shared drawing helpers into ImGui's packed form, opaque unless told
// otherwise.
ImU32 col(Rgb c, int a = 255) { return rgb(c.r, c.g, c.b, a); }

void small_label(ImDrawList* dl, ImVec2 pos, const char* s, bool centred = false) {
    ImFont* f = ui::font(false, 10);
    // When centred, pos.x is the middle of the text. The width is measured with the font and size
    // used for drawing, or the label would sit off centre.
    if (centred) pos.x -= f->CalcTextSizeA(10.0f, FLT_MAX, 0.0f, s).x * 0.5f;
    ui::draw_text(dl, f, 10.0f, pos, col(DIM_GREY), s);
}

void gap() {
    // ImGui adds its item spacing after the Dummy, so the Dummy gets only what is missing to 6
    // points: 2 when the spacing is 4. With a spacing above 6 it has no height and the spacing
    // alone remains.
    const float extra = 6.0f - ImGui::GetStyle().ItemSpacing.y;
    ImGui::Dummy(ImVec2(0.0f, extra > 0 ? extra : 0.0f));
}

// A small button that shows its state by its colour.
void toggle(const char* label, bool& v, const char* tip) {
    if (v) {
        const ImVec4 on = ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive);
        ImGui::PushStyleColor(ImGuiCol_Button, on);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, on);
    }
    const bool clicked = ImGui::SmallButton(label);
    if (v) ImGui::PopStyleColor(2);
    ui::tooltip(tip);
    // The flip waits until after the colours are popped. Push and pop both test v, so changing it
    // between them would leave ImGui's style stack unbalanced.
    if (clicked) v = !v;
}

// A combo box of numbers; `text` writes a number as the list shows it.
template <class Text>
void number_combo(const char* id, float width, double& v, std::initializer_list<double> items, Text text) {
    ImGui::SetNextItemWidth(width);
    // The preview is written from v itself, so a value that is not among the items is shown as it
    // is and stays until another is picked.
    if (ImGui::BeginCombo(id, text(v).c_str(), ImGuiComboFlags_HeightLargest)) {
        for (double it : items) {
            // The comparison is exact, which works for values picked here since they are copies of
            // the items. Each item needs its own text, because the text is also its ImGui id.
            if (ImGui::Selectable(text(it).c_str(), it == v)) v = it;
        }
        ImGui::EndCombo();
    }
}

// Slider widths that leave room for the label on their right.
void width_for_label(const char* label) {
    // ImGui draws a slider's label to the right of its width. With 300 points free, a label of 60
    // and a spacing of 4, the slider gets 236. The true argument leaves out any "##" part of the
    // label, which is not drawn.
    const float w = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(label, nullptr, true).x -
                    ImGui::GetStyle().ItemInnerSpacing.x;
    // The floor of 40 keeps the slider usable, and the width positive, in a very narrow panel.
    ImGui::SetNextItemWidth(w > 40.0f ? w : 40.0f);
}

// A grid of labels (as wide as the longest) and controls (the rest).
void label_columns() {
    // Columns must be set up after BeginTable and before the first row, so the tables here call
    // this before row_label.
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("##control", ImGuiTableColumnFlags_WidthStretch);
}

void row_label(const char* s) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // Lowers the plain text to line up with the framed control that follows in the same row.
    ImGui::AlignTextToFramePadding();
    ui::text(s);
    // Leaves the cursor in the control column: whatever the caller draws next lands there,
    // SameLine items included.
    ImGui::TableNextColumn();
}

// The XY trace of the last Mark/Space outputs in a square of side s at (left, top).
void scope_xy(ImDrawList* dl, float sq_left, float sq_top, float s, const Receiver& rx) {
    const auto& scope = rx.scope;
    const float scope_peak = rx.scope_peak;
    const ImVec2 c(sq_left + s / 2.0f, sq_top + s / 2.0f);
    dl->AddLine(ImVec2(c.x, sq_top), ImVec2(c.x, sq_top + s), rgb(40, 40, 40), 1.0f);
    dl->AddLine(ImVec2(sq_left, c.y), ImVec2(sq_left + s, c.y), rgb(40, 40, 40), 1.0f);
    // A line needs two points, and a peak that is zero or not finite would spoil the scale below.
    // Otherwise only the cross is drawn.
    if (scope.size() >= 2 && scope_peak > 0.0f && std::isfinite(scope_peak)) {
        // The peak reaches 48% of the side from the centre, just short of the edge: 76.8 of the 80
        // points available in a square of 160.
        const float k = s * 0.48f / scope_peak;
        // This counts segments, not points, so scope[i + 1] stays inside the trace.
        const std::size_t n = scope.size() - 1;
        // The first value goes across and the second goes up; it is subtracted because screen y
        // grows downwards.
        ImVec2 prev(c.x + scope[0].first * k, c.y - scope[0].second * k);
        for (std::size_t i = 0; i < n; ++i) {
            const ImVec2 next(c.x + scope[i + 1].first * k, c.y - scope[i + 1].second * k);
            dl->AddLine(prev, next, rgb(90, 255, 160, trail_alpha(i, n)), 1.0f);
            prev = next;
        }
    }
    small_label(dl, ImVec2(sq_left + 2.0f, sq_top), "XY");
}

// SQ and M/S bars between bars_left and the box's right edge.
void level_bars(ImDrawList* dl, ImVec2 p, float w, float h, float bars_left, const Receiver& rx) {
    const float bars_right = p.x + w - 8.0f;
    // Two equal bars with 10 points between them. In a box 300 wide the bars start at 180 and end
    // at 292, so each is 51 wide. The minimum of 1 keeps them drawable in a narrow box, where the
    // caller's clip rectangle cuts what sticks out.
    const float bw = std::max((bars_right - bars_left - 10.0f) / 2.0f, 1.0f);
    // The 22 points at the top leave room for the labels. With a box height of 170 the bars are
    // 140 high.
    const float top = p.y + 22.0f, bot = p.y + h - 8.0f, bh = bot - top;
    const float sq_x0 = bars_left, sq_x1 = sq_x0 + bw;
    const float ms_x0 = sq_x1 + 10.0f, ms_x1 = ms_x0 + bw;

    // SQ: the level and the threshold, both against the level's cap 1200.
    const bool open = rx.detector().squelch_open();
    dl->AddRectFilled(ImVec2(sq_x0, top), ImVec2(sq_x1, bot), rgb(30, 30, 30), 3.0f);
    const float fill = sq_fraction(rx.detector().squelch_level());
    if (fill > 0.0f) dl->AddRectFilled(ImVec2(sq_x0, bot - bh * fill), ImVec2(sq_x1, bot), col(sq_colour(open)), 3.0f);
    // The threshold comes from the detector's own settings, not from the slider's value. It goes
    // through the same scaling as the level, so the bar and the line can be compared directly.
    const float ty = bot - bh * sq_fraction(rx.detector().settings().squelch);
    dl->AddLine(ImVec2(sq_x0 - 2.0f, ty), ImVec2(sq_x1 + 2.0f, ty), rgb(255, 120, 60), 1.5f);
    small_label(dl, ImVec2((sq_x0 + sq_x1) / 2.0f, p.y + 8.0f), "SQ", true);

    // M/S: the discriminator from the middle, up for Mark, down for Space.
    dl->AddRectFilled(ImVec2(ms_x0, top), ImVec2(ms_x1, bot), rgb(30, 30, 30), 3.0f);
    const double raw = rx.detector().disc();
    // The finite test has to come first, since std::clamp hands a NaN back unchanged and it would
    // reach the coordinates. A value that is not finite draws an empty bar.
    const double disc = std::isfinite(raw) ? std::clamp(raw, -1.0, 1.0) : 0.0;
    const float mid = (top + bot) / 2.0f;
    // Full scale is half the bar: with a height of 140, a value of 0.5 ends 35 points above the
    // middle and -1 ends at the bottom.
    const float end = mid - static_cast<float>(disc) * bh / 2.0f;
    // For Space the end lies below the middle, so min and max put the corners in order, upper one
    // first.
    dl->AddRectFilled(ImVec2(ms_x0, std::min(mid, end)), ImVec2(ms_x1, std::max(mid, end)), col(ms_colour(raw)), 2.0f);
    small_label(dl, ImVec2((ms_x0 + ms_x1) / 2.0f, p.y + 8.0f), "M/S", true);
}

// 1: the scope box: XY trace on the left, the level bars on the right.
void tuning_scope(const Receiver& rx) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float h = 170.0f;
    // Read before the Dummy, which moves the cursor on. The Dummy reserves the box in the layout,
    // as drawing through the draw list takes up no space by itself.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, h));
    dl->AddRectFilled(p, ImVec2(p.x + w, p.y + h), rgb(10, 14, 20), 6.0f);
    dl->PushClipRect(p, ImVec2(p.x + w, p.y + h), true);

    // The square is 160 points with 5 above and below. The bars start 14 points after it, at 6 +
    // 160 + 14 = 180 from the left edge of the box.
    const float s = h - 10.0f;
    const float sq_left = p.x + 6.0f, sq_top = p.y + (h - s) / 2.0f;
    scope_xy(dl, sq_left, sq_top, s, rx);
    level_bars(dl, p, w, h, sq_left + s + 14.0f, rx);
    dl->PopClipRect();
}

// 2: reception status and counters.
void status_line(const Receiver& rx) {
    // The words follow the squelch alone: "SEGNALE" says that it is open, not that characters are
    // being decoded.
    if (rx.detector().squelch_open())
        ui::text_coloured(ui::rgbv(60, 220, 120), "⏺ SEGNALE");
    else
        ui::text_coloured(ui::rgbv(160, 160, 160), "○ in ascolto");
    ImGui::SameLine();
    const std::string counters = "car. " + uint_text(rx.detector().char_count()) + "  err. " + uint_text(rx.detector().frame_errors());
    ui::text(counters);
}

// 3: Sintonia.
void tuning_section(Settings& settings, const Receiver& receiver, Messages& messages) {
    DemodSettings& d = settings.demod;
    ui::section("Sintonia", [&] {
        if (ImGui::BeginTable("##sintonia", 2)) {
            label_columns();
            row_label("Mark (Hz)");
            {
                // The upper limit moves with the shift so that dragging keeps Space, which lies
                // above Mark, at 2700 Hz or less: a shift of 170 allows a Mark up to 2530, one of
                // 850 up to 1850.
                const double lo = 200.0, hi = 2700.0 - d.shift;
                // With a hand-edited shift above 2500 no Mark fits: show it, keep it.
                const bool room = hi >= lo;
                if (!room) ImGui::BeginDisabled();
                ImGui::SetNextItemWidth(90.0f);
                // With no room the upper limit would fall below the lower one, so both pointers go
                // to the lower limit and the disabled field leaves the value alone.
                ImGui::DragScalar("##mark", ImGuiDataType_Double, &d.mark, 1.0f, &lo, room ? &hi : &lo, "%.0f");
                if (!room) ImGui::EndDisabled();
            }
            ImGui::SameLine();
            // 40 points wide, or as wide as it takes to read "preset".
            const float preset_w = ImGui::CalcTextSize("preset").x + 2.0f * ImGui::GetStyle().FramePadding.x;
            ImGui::SetNextItemWidth(std::max(40.0f, preset_w));
            // The preview is a fixed word because the field beside it already shows the Mark; a
            // row is marked only when it equals that value.
            if (ImGui::BeginCombo("##preset", "preset", ImGuiComboFlags_HeightLargest | ImGuiComboFlags_NoArrowButton)) {
                for (double m : {2125.0, 2000.0, 1700.0, 1445.0, 1275.0, 1170.0, 1000.0, 915.0})
                    if (ImGui::Selectable(whole(m).c_str(), m == d.mark)) d.mark = m;
                ImGui::EndCombo();
            }
            row_label("Shift (Hz)");
            number_combo("##shift", 110.0f, d.shift, {23, 85, 160, 170, 182, 200, 240, 350, 425, 850},
                         [](double v) { return whole(v); });
            row_label("Velocità");
            // The list holds both 45 and 45.45, so the text has to keep the decimals. Rounded,
            // both would read the same and share one ImGui id.
            number_combo("##baud", 110.0f, d.baud, {22, 45, 45.45, 50, 56, 75, 100, 110, 150, 200, 300},
                         [](double v) { return trim_num(v) + " baud"; });
            row_label("Space");
            // Space is not stored but worked out on each frame, after the fields above have taken
            // their edits: 2125 with a shift of 170 gives 2295. The REV toggle does not change
            // this line.
            ui::text(whole(d.mark + d.shift) + " Hz");
            ImGui::EndTable();
        }
        // Six toggles in one row: a little closer together than elsewhere.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, ImGui::GetStyle().ItemSpacing.y));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, ImGui::GetStyle().FramePadding.y));
        toggle("AFC", d.afc, "Segue da solo il segnale se si sposta");
        ImGui::SameLine();
        toggle("ATC", d.atc, "Corregge la soglia quando un tono svanisce");
        ImGui::SameLine();
        toggle("REV", d.reverse, "Inverte Mark e Space");
        ImGui::SameLine();
        toggle("BPF", d.bpf, "Filtro passa-banda prima del demodulatore");
        ImGui::SameLine();
        toggle("UOS", settings.uos, "Torna alle lettere dopo uno spazio");
        ImGui::SameLine();
        toggle("Banda", settings.band_decoder, "Decodifica insieme tutte le stazioni della banda (finestra «📶 Banda»)");
        ImGui::PopStyleVar(2);
        if (ImGui::Button("🔍 Trova segnale automaticamente", ImVec2(ImGui::GetContentRegionAvail().x, 26.0f)))
            find_signal(receiver, d, messages);
    });
}

// 4: Squelch.
void squelch_section(DemodSettings& d, const Receiver& rx) {
    ui::section("Squelch", [&] {
        // The range matches the scale of the SQ bar, so the slider and the orange line there speak
        // of the same numbers. The level printed below is the measured one, to help in choosing a
        // threshold just under a wanted signal.
        const double lo = 0.0, hi = 1200.0;
        width_for_label("soglia");
        ImGui::SliderScalar("soglia", ImGuiDataType_Double, &d.squelch, &lo, &hi, "%.0f");
        ui::text("Livello segnale: " + whole(rx.detector().squelch_level()));
    });
}

// The detector: the standard one or the weak-signal one.
void decoder_combo(Decoder& v) {
    static constexpr struct {
        Decoder value;
        const char* text;
    } choices[] = {{Decoder::Standard, "Standard"}, {Decoder::Sensitive, "Alta sensibilità"}};
    // The choices are used by position here and in the width below, so their order matters. Any
    // value other than Sensitive shows as "Standard".
    const char* shown = v == Decoder::Sensitive ? choices[1].text : choices[0].text;
    // Wide enough for the text of the second choice, the arrow button, which is as wide as a frame
    // is high, and the padding on both sides. A text of 100, a frame of 20 and a padding of 4 give
    // 128; it never goes below 110.
    ImGui::SetNextItemWidth(std::max(110.0f, ImGui::CalcTextSize(choices[1].text).x + ImGui::GetFrameHeight() +
                                                 2.0f * ImGui::GetStyle().FramePadding.x));
    if (ImGui::BeginCombo("##decoder", shown)) {
        for (const auto& c : choices)
            if (ImGui::Selectable(c.text, c.value == v)) v = c.value;
        ImGui::EndCombo();
    }
}

// 5: Demodulatore, closed until opened.
void demod_section(Settings& settings) {
    DemodSettings& d = settings.demod;
    if (ImGui::CollapsingHeader("Demodulatore")) {
        if (ImGui::BeginTable("##demod", 2)) {
            label_columns();
            row_label("Decodificatore");
            // The decoder choice lies outside DemodSettings, so the restore button at the end of
            // this section does not reset it.
            decoder_combo(settings.decoder);
            row_label("Banda filtri IIR");
            number_combo("##iir", 110.0f, d.iir_bw, {15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 150, 200},
                         [](double v) { return whole(v) + " Hz"; });
            row_label("Filtro di uscita");
            number_combo("##smooth", 110.0f, d.smooth_fc,
                         {20, 22.5, 25, 30, 35, 40, 45, 50, 60, 70, 80, 100, 150, 200, 300, 600},
                         [](double v) { return trim_num(v) + " Hz"; });
            row_label("Larghezza BPF");
            {
                // The limits must be doubles like the value: DragScalar takes them as untyped
                // pointers and reads them by the data type given, so an int here would be misread.
                const double lo = 20, hi = 400;
                ImGui::SetNextItemWidth(110.0f);
                ImGui::DragScalar("##bpfw", ImGuiDataType_Double, &d.bpf_width, 1.0f, &lo, &hi, "%.0f Hz");
            }
            row_label("Escursione AFC");
            {
                const double lo = 5, hi = 300;
                ImGui::SetNextItemWidth(110.0f);
                ImGui::DragScalar("##sweep", ImGuiDataType_Double, &d.afc_sweep, 1.0f, &lo, &hi, "%.0f Hz");
            }
            row_label("Bit di stop");
            number_combo("##stop", 110.0f, d.stop_bits, {1, 1.5, 2}, [](double v) { return shortest(v); });
            ImGui::EndTable();
        }
        ImGui::Checkbox("Decisione a maggioranza sul bit", &d.majority);
        ImGui::Checkbox("Amplificatore limitatore", &d.limiter);
        ImGui::Checkbox("Mostra anche i caratteri con errore", &d.ignore_frame_error);
        // Assigning through the reference replaces the whole demodulator part, not just this
        // section: Mark, shift, speed, squelch and the toggles kept in d go back to their defaults
        // too. UOS, Banda and the decoder stay.
        if (ImGui::Button("Ripristina valori originali")) d = DemodSettings{};
    }
}

// 6: Cascata, with the controls of the demo and file sources.
void waterfall_section(Settings& settings, Sources& src, Messages& messages) {
    ui::section("Cascata", [&] {
        width_for_label("contrasto");
        ImGui::SliderFloat("contrasto", &settings.waterfall_gain, -20.0f, 20.0f, "%.0f dB");
        if (src.source == Source::Demo) {
            width_for_label("rumore demo");
            ImGui::SliderFloat("rumore demo", &settings.demo_noise, 0.0f, 1.5f, "%.2f");
        }
        // The test for samples also guards the division below against an empty file.
        if (src.source == Source::File && !src.file_samples.empty()) {
            ui::text_wrapped(src.file_name);
            // The position is capped at the length, so the bar never passes full. The casts come
            // before the division, as whole numbers would give 0 until the end: 12000 of 48000
            // samples is 0.25.
            const float frac = static_cast<float>(static_cast<double>(std::min(src.file_pos, src.file_samples.size())) /
                                                  static_cast<double>(src.file_samples.size()));
            // A width of -FLT_MIN is ImGui's way of saying "up to the right edge".
            ImGui::ProgressBar(frac, ImVec2(-FLT_MIN, 0.0f));
            if (ImGui::Button("⏮ Da capo")) {
                src.file_pos = 0;
                messages.clear(Topic::File); // its end is no longer
            }
            ImGui::SameLine();
            ImGui::Checkbox("Veloce ×8", &src.fast);
        }
    });
}

} // namespace

// Calls the sections in the order they appear on the panel. The receiver is const throughout: the
// scope and the status read it, while the sections below write to the settings, the sources and
// the messages.
void ui::receive_controls(const Receiver& receiver, Settings& settings, Sources& sources, Messages& messages) {
    tuning_scope(receiver);
    gap();
    status_line(receiver);
    tuning_section(settings, receiver, messages);
    squelch_section(settings.demod, receiver);
    gap();
    demod_section(settings);
    waterfall_section(settings, sources, messages);
}

} // namespace zeb
