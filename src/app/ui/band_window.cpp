// The band list: one row per channel of the band decoder, lowest Mark first.
// A click tunes the main receiver there, a double click also takes the call.
#include "app/model/band.h"
#include "app/model/format.h"
#include "contest/contest_part.h"
#include "app/ui/drawing.h"
#include "app/ui/floating_windows.h"
#include "app/ui/widgets.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace zeb {

namespace {

std::string one_decimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string signed_whole(int v) {
    // Appended, not "+" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on that temporary.
    std::string s = v > 0 ? "+" : "";
    s += std::to_string(v);
    return s;
}

constexpr const char* TITLES[] = {"Mark (Hz)", "kHz", "SNR (dB)", "Nominativo", "", "Ultimi caratteri"};

// One channel's row; what a click on it asked for.
void channel_row(const ChannelView& c, const Settings& s, std::optional<bool> upper, const ContestPart& contest,
                 BandWindow::Requests& req) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushID(static_cast<int>(c.id));
    const std::string mark = whole(c.mark);
    if (ImGui::Selectable(mark.c_str(), false, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        req.tune = c.mark;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !c.call.empty()) req.call = c.call;
    }
    ui::tooltip("Clic: sintonizza qui il ricevitore. Doppio clic: anche il nominativo nel QSO.");
    ImGui::PopID();
    ImGui::TableNextColumn();
    ui::text(one_decimal(mark_rf_khz(s.dial_khz, c.mark, s.demod, upper)));
    ImGui::TableNextColumn();
    ui::text(signed_whole(c.snr_db));
    ImGui::TableNextColumn();
    // Coloured as calls are in the received text (dupe, new, ...).
    ImGui::PushStyleColor(ImGuiCol_Text, ui::call_colour(contest.status(c.call)));
    ui::text(c.call);
    ImGui::PopStyleColor();
    ImGui::TableNextColumn();
    if (c.cq) ui::strong("CQ");
    ImGui::TableNextColumn();
    ui::text(c.tail);
}

} // namespace

BandWindow::Requests ui::band_window(BandWindow& win, const Band& band, const Settings& settings,
                                     const ContestPart& contest, std::optional<bool> upper) {
    BandWindow::Requests req;
    if (!win.open) return req;
    // Room for a few rows however empty the list was when it first opened;
    // the operator may make it larger, and the rows scroll.
    ImGui::SetNextWindowSizeConstraints(ImVec2(420, 220), ImVec2(FLT_MAX, FLT_MAX));
    if (ui::begin_floating("📶 Banda", &win.open, ImVec2(300, 120), 640)) {
        const std::shared_ptr<const BandSnapshot> view = band.view();
        if (band.spotting()) ui::text("Spot per i logger su 127.0.0.1:" + std::to_string(band.spot_port()));
        if (!view) {
            ui::text("Decodifica della banda spenta: accendi «Banda» tra AFC, ATC, REV, BPF e UOS.");
        } else if (view->channels.empty()) {
            ui::text("Nessuna stazione RTTY in banda per ora.");
        } else {
            ImGui::BeginChild("##band_rows", ImVec2(0, 0), false);
            if (ImGui::BeginTable("##band", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
                ImGui::TableNextRow();
                for (const char* t : TITLES) {
                    ImGui::TableNextColumn();
                    ui::strong(t);
                }
                for (const ChannelView& c : view->channels) channel_row(c, settings, upper, contest, req);
                ImGui::EndTable();
            }
            ImGui::EndChild();
        }
    }
    ImGui::End();
    return req;
}

} // namespace zeb
