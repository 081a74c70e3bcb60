// The log window: the count, the export buttons and the log, newest first.
#include "app/model/format.h"
#include "app/model/logbook.h"
#include "app/ui/floating_windows.h"
#include "contest/contest_part.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"

#include <algorithm>
#include <charconv>

namespace zeb {

namespace {

// Draws the log as a table and reports what was clicked instead of acting on it. The draw method
// reads the logbook through a const reference, fills a request with the export buttons and the row
// to delete, and leaves the caller to carry it out once the window is ended. Numbers are formatted
// here without the locale, and one too long for the buffer becomes an empty cell.
std::string one_decimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// The delete button first: however wide the other columns grow, it stays in sight.
constexpr const char* TITLES[] = {"",     "Data",    "UTC",     "Nominativo", "Paese", "kHz",  "Inv.",
                                  "N. inv.", "Ric.", "N. ric.", "Contest",    "Nome",  "QTH"};
// The country's column stays narrow (the name cut, whole in its tooltip).
constexpr float COUNTRY_WIDTH = 64.0f;

void cell(const std::string& s) {
    ImGui::TableNextColumn();
    ui::text(s);
}

void country_cell(const ContestPart& contest, const std::string& call) {
    ImGui::TableNextColumn();
    const auto country = contest.country(call);
    if (!country) return;
    ui::text(ui::fitted(country->entity->name, COUNTRY_WIDTH));
    ui::tooltip((country->entity->name + " (" + country_tip(*country) + ")").c_str());
}

// One entry's row; true when its delete button was clicked.
bool entry_row(const QsoEntry& q, std::size_t index, const ContestPart& contest) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushID(static_cast<int>(index));
    const bool clicked = ImGui::SmallButton("🗑");
    ui::tooltip("Elimina (si può annullare)");
    ImGui::PopID();
    cell(q.date);
    cell(q.time);
    ImGui::TableNextColumn();
    ui::strong(q.call);
    country_cell(contest, q.call);
    cell(one_decimal(q.freq_khz));
    cell(q.rst_sent);
    cell(q.stx);
    cell(q.rst_rcvd);
    cell(q.srx);
    cell(q.contest);
    cell(q.name);
    cell(q.qth);
    return clicked;
}

} // namespace

LogWindow::Requests ui::log_window(LogWindow& win, const Logbook& logbook, const ContestPart& contest) {
    LogWindow::Requests req;
    if (!win.open) return req;
    const std::vector<QsoEntry>& log = logbook.log;
    if (ui::begin_floating("📒 Registro QSO", &win.open, ImVec2(260, 90), 640)) {
        ImGui::AlignTextToFramePadding();
        ui::text(uint_text(log.size()) + " collegamenti");
        ImGui::SameLine();
        req.adif = ImGui::Button("📤 Esporta ADIF…");
        ImGui::SameLine();
        req.cabrillo = ImGui::Button("🏁 Esporta Cabrillo…");
        // The child takes only the height its rows need, up to 380 points.
        const float row_h = ImGui::GetFrameHeight() + ImGui::GetStyle().CellPadding.y * 2;
        const float need =
            row_h * static_cast<float>(log.size() + 1) + ImGui::GetStyle().ScrollbarSize;
        ImGui::BeginChild("##log_rows", ImVec2(0, std::min(380.0f, need)), false);
        if (ImGui::BeginTable("##log", static_cast<int>(std::size(TITLES)),
                              ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableNextRow();
            for (const char* t : TITLES) {
                ImGui::TableNextColumn();
                ui::strong(t);
            }
            for (std::size_t i = log.size(); i-- > 0;)
                if (entry_row(log[i], i, contest)) req.remove = i;
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }
    ImGui::End();
    return req;
}

} // namespace zeb
