// The receive text view: header, chips, and the last lines in monospace with
// call signs and serials coloured, search highlight and pointer actions.
#include "app/model/messages.h"
#include "app/model/receive_text.h"
#include "contest/contest_part.h"
#include "contest/exchange.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "app/ui/panels.h"
#include "app/model/text_layout.h"
#include "util/strings.h"
#include "app/ui/drawing.h"
#include "app/ui/rx_draw.h"
#include "app/ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zeb {

using ui::rgb;

namespace {

// A menu entry whose label is drawn as it is ("##" in received text is no ID).
bool plain_entry(int id, const std::string& label) {
    ImGui::PushID(id);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(label.c_str(), nullptr, false);
    const bool chosen = ImGui::Selectable("##entry", false, ImGuiSelectableFlags_None, size);
    ui::draw_text(ImGui::GetWindowDrawList(), pos, ImGui::GetColorU32(ImGuiCol_Text), label);
    ImGui::PopID();
    return chosen;
}

// In points: a face's advances are in its pixels, `Scale` per point
// (rasterised at the display's scale, platform/window/fonts.h).
Advance font_advance(ImFont* f) {
    Advance a;
    const float k = f->Scale;
    for (int c = 0; c < 128; ++c) a.ascii[static_cast<std::size_t>(c)] = f->GetCharAdvance(static_cast<ImWchar>(c)) * k;
    a.other = [f, k](char32_t c) { return f->GetCharAdvance(static_cast<ImWchar>(c)) * k; };
    return a;
}

// 1: header row: search and clear.
void header_row(ReceiveText& text) {
    ui::text("Testo ricevuto");
    ImGui::SameLine(0.0f, 8.0f);
    ui::text("🔎");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140.0f);
    ui::input_text("##search", text.search, "cerca nel testo");
    ImGui::SameLine();
    if (ImGui::Button("Pulisci")) text.clear();
}

// The newest `most` entries of `list` as buttons, each in the colour and
// with the tooltip `look` gives; the one clicked.
template <class Look>
std::optional<std::string> chips(const std::vector<std::string>& list, std::size_t most, int id_base, Look look) {
    std::optional<std::string> chosen;
    const std::size_t n = std::min(list.size(), most);
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& c = list[list.size() - 1 - k];
        const auto [colour, tip] = look(c);
        ImGui::SameLine();
        ImGui::PushID(id_base + static_cast<int>(k));
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        if (ImGui::Button(c.c_str())) chosen = c;
        ImGui::PopStyleColor();
        ui::tooltip(tip.c_str());
        ImGui::PopID();
    }
    return chosen;
}

// 2: heard calls (and numbers in contest mode), newest first; a click fills the QSO.
void chip_row(const ReceiveText& text, const ContestPart& part, bool contest, QsoEntry& qso) {
    ImGui::Dummy(ImVec2(0, 0));
    ui::vertical_separator();
    ui::text("Nominativi:");
    const auto call = chips(text.calls, 6, 0, [&](const std::string& c) {
        const std::string about = call_tip(part, c);
        return std::pair(ui::call_colour(part.status(c)),
                         about.empty() ? std::string("Usa questo nominativo nel QSO")
                                       : about + "\nUsa questo nominativo nel QSO");
    });
    std::optional<std::string> number;
    if (contest && !text.numbers.empty()) {
        ui::vertical_separator();
        ui::text("Numeri:");
        number = chips(text.numbers, 5, 100, [](const std::string&) {
            return std::pair(ui::accent(120, 220, 255), std::string("Usa questo numero come progressivo ricevuto"));
        });
    }
    if (call) qso.call = *call;
    if (number) qso.srx = *number;
}

ImU32 run_colour(const TextRun& r, bool dark, CallStatus status) {
    if (r.kind == Kind::Tx) return ui::accent_u32(255, 110, 110);
    if (r.kind == Kind::Info) return ui::accent_u32(120, 150, 190);
    if (r.cls == WordClass::Call) return ui::call_colour_u32(status);
    if (r.cls == WordClass::Serial) return ui::accent_u32(120, 220, 255);
    return dark ? rgb(225, 232, 240) : rgb(20, 24, 30);
}

// The laid-out text as drawn in the box: font, origin and line height.
struct TextBox {
    ImFont* font = nullptr;
    float lh = 0;
    Advance adv;
    ImVec2 origin;
    TextLayout layout;

    // The visible runs, with the search hits behind them; a call sign that
    // MASTER.SCP knows is underlined, so a mis-decoded one stands out.
    void draw(bool dark, const ContestPart& part) const {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float clip_top = dl->GetClipRectMin().y, clip_bot = dl->GetClipRectMax().y;
        for (const TextRun& r : layout.runs) {
            const float y = origin.y + static_cast<float>(r.row) * lh;
            if (y + lh < clip_top || y > clip_bot) continue;
            const ImVec2 pos(origin.x + r.x, y);
            if (r.hit) dl->AddRectFilled(pos, ImVec2(pos.x + r.w, y + lh), rgb(120, 90, 0));
            const std::string_view piece(layout.block.data() + r.byte, r.len);
            // A call's status is its whole word's, though guessed letters make runs of their own.
            const WordRange wr = word_at(layout.block, r.byte);
            const std::string_view word = trim_word(std::string_view(layout.block).substr(wr.begin, wr.end - wr.begin));
            const bool call = r.cls == WordClass::Call;
            const ImU32 sure = run_colour(r, dark, call ? part.status(word) : CallStatus::Plain);
            const ImU32 colour = r.unsure ? ui::unsure_u32(sure, dark) : sure;
            ui::draw_text(dl, font, lh, pos, colour, piece);
            if (call && part.known(word))
                dl->AddLine(ImVec2(pos.x, y + lh - 1.5f), ImVec2(pos.x + r.w, y + lh - 1.5f), colour, 1.0f);
        }
    }
    std::string word_under_pointer() const {
        const ImVec2 m = ImGui::GetIO().MousePos;
        const float fr = std::floor((m.y - origin.y) / lh);
        const std::size_t row = fr > 0 ? static_cast<std::size_t>(fr) : 0;
        const WordRange wr = word_at(layout.block, char_at(layout, adv, m.x - origin.x, row));
        return layout.block.substr(wr.begin, wr.end - wr.begin);
    }
};

// What the pointer asked for in the text this frame.
struct TextActions {
    std::optional<WordUse> use; // held until the end of the frame
    bool copied = false;
};

// The right-click menu on the word under the pointer.
void context_menu(ReceiveText& text, bool contest, bool letters, bool regions, Clipboard* clipboard,
                  TextActions& act) {
    if (!ImGui::BeginPopup("##rxmenu")) return;
    const std::string& ctx_word = text.ctx_word;
    const auto entries = context_entries(ctx_word, contest, letters, regions);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!plain_entry(static_cast<int>(k), entries[k].label)) continue;
        switch (entries[k].action) {
        case MenuEntry::Action::UseCall:
        case MenuEntry::Action::UseSerial: act.use = use_word(ascii_upper(ctx_word), contest, letters, regions); break;
        case MenuEntry::Action::CopyWord:
            if (clipboard) clipboard->set_text(ctx_word), act.copied = true;
            break;
        case MenuEntry::Action::CopyAll:
            if (clipboard) clipboard->set_text(displayed_text(text.lines)), act.copied = true;
            break;
        }
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// 3: the text in monospace, with the pointer's actions on it.
void text_box(ReceiveText& text, const Settings& settings, const ContestPart& contest_part, Clipboard* clipboard,
              TextActions& act) {
    const bool contest = settings.contest_mode;
    // Figures received in letters shift are read only where the exchange is a serial.
    const bool letters = settings.contest_exchange == ExchangeKind::Serial;
    const bool regions = exchanges_region(settings.contest_exchange);
    TextBox box;
    box.font = ui::font(true, rxdraw::text_size(settings.text_size));
    ImGui::PushFont(box.font);
    box.lh = ImGui::GetFontSize();
    box.adv = font_advance(box.font);
    box.origin = ImGui::GetCursorScreenPos();
    const float wrap = ImGui::GetContentRegionAvail().x;
    layout_text(text.lines, wrap, box.adv, contest, ascii_upper(trim_space(text.search)), box.layout, letters);

    // The pointer area covers the whole box, so that the menu (and "copy all")
    // is there even below a short text.
    const float total_h = static_cast<float>(box.layout.rows.size()) * box.lh;
    const float box_h = ImGui::GetContentRegionAvail().y;
    ImGui::InvisibleButton("##rxhit", ImVec2(std::max(wrap, 1.0f), std::max({total_h, box_h, 1.0f})),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    box.draw(settings.dark, contest_part);

    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        act.use = use_word(box.word_under_pointer(), contest, letters, regions);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        text.ctx_word = box.word_under_pointer();
        ImGui::OpenPopup("##rxmenu");
    }
    if (hovered && !ImGui::IsPopupOpen("##rxmenu"))
        ui::show_tooltip("Doppio clic su un nominativo o un numero per metterlo nel QSO; tasto destro per copiare");
    ImGui::PopFont();
    context_menu(text, contest, letters, regions, clipboard, act);
}

} // namespace

void ui::receive_view(ReceiveText& text, const Settings& settings, const ContestPart& contest_part, QsoEntry& qso,
                      Clipboard* clipboard, Messages& messages) {
    header_row(text);
    chip_row(text, contest_part, settings.contest_mode, qso);

    const bool dark = settings.dark;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, dark ? ui::rgbv(12, 15, 21) : ui::rgbv(250, 250, 252));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::BeginChild("##rxtext", ImVec2(std::max(avail.x, 64.0f), std::max(avail.y, 64.0f)), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 0.5f;
    TextActions act;
    text_box(text, settings, contest_part, clipboard, act);
    if (at_bottom) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();

    if (act.use) {
        // A word that is neither call nor serial leaves the last message standing.
        if (std::string said = apply_word_use(*act.use, qso, settings.contest_exchange == ExchangeKind::Serial);
            !said.empty())
            messages.set(Topic::Action, std::move(said));
    }
    if (act.copied) messages.set(Topic::Action, "Copiato negli appunti");
}

} // namespace zeb
