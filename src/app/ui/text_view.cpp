// The receive text view: header, chips, and the last lines in monospace with
// call signs and serials coloured, search highlight and pointer actions.
#include "app/model/rtty_app.h"
#include "app/model/text_words.h"
#include "app/ui/common.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zeb {

using ui::rgb;

namespace {

// Runs when the widget changes the text length. The string is resized first and Buf is then
// pointed at its storage, because resize() may have moved the characters and the widget goes on
// writing through Buf.
int resize_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = s->data();
    }
    return 0;
}

bool input_with_hint(const char* id, const char* hint, std::string& s) {
    // The widget edits the string's own storage. The size passed is capacity() + 1 because
    // std::string keeps room for the terminator beyond its capacity; longer text goes through
    // resize_string.
    return ImGui::InputTextWithHint(id, hint, s.data(), s.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                    resize_string, &s);
}

void vertical_separator() {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
}

// A menu entry whose label is drawn as it is ("##" in received text is no ID).
bool plain_entry(int id, const std::string& label) {
    // Every entry uses the same "##entry" label, so the pushed id is what tells the rows apart.
    ImGui::PushID(id);
    // Taken before Selectable, which moves the cursor on; the label is then painted at the entry's
    // own position.
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(label.c_str(), nullptr, false);
    const bool chosen = ImGui::Selectable("##entry", false, ImGuiSelectableFlags_None, size);
    ImGui::GetWindowDrawList()->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
    ImGui::PopID();
    return chosen;
}

// Widths for layout and hit testing: a table for ASCII, a font lookup for the rest. The lambda
// keeps the raw font pointer, so the result must not outlive the font.
Advance font_advance(ImFont* f) {
    Advance a;
    for (int c = 0; c < 128; ++c) a.ascii[static_cast<std::size_t>(c)] = f->GetCharAdvance(static_cast<ImWchar>(c));
    a.other = [f](char32_t c) { return f->GetCharAdvance(static_cast<ImWchar>(c)); };
    return a;
}

} // namespace

void RttyApp::rx_view() {
    std::vector<Line>& lines = rx_text.lines;
    const std::vector<std::string>& calls = rx_text.calls;
    const std::vector<std::string>& numbers = rx_text.numbers;
    std::string& ctx_word = rx_text.ctx_word;
    // 1: header row.
    ImGui::TextUnformatted("Testo ricevuto");
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::TextUnformatted("🔎");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140.0f);
    input_with_hint("##search", "cerca nel testo", rx_text.search);
    ImGui::SameLine();
    // Clearing leaves one empty line, not an empty vector.
    if (ImGui::Button("Pulisci")) lines.assign(1, Line{});

    // 2: chips, newest first.
    ImGui::Dummy(ImVec2(0, 0));
    vertical_separator();
    ImGui::TextUnformatted("Nominativi:");
    std::optional<std::string> chosen_call, chosen_number;
    {
        const std::size_t n = std::min<std::size_t>(calls.size(), 6);
        for (std::size_t k = 0; k < n; ++k) {
            // The newest call is at the back, so the index runs backwards: with 8 calls, k = 0
            // shows calls[7] and k = 5, the last chip, shows calls[2].
            const std::string& c = calls[calls.size() - 1 - k];
            ImGui::SameLine();
            ImGui::PushID(static_cast<int>(k));
            ImGui::PushStyleColor(ImGuiCol_Text, ui::rgbv(255, 210, 90));
            if (ImGui::Button(c.c_str())) chosen_call = c;
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Usa questo nominativo nel QSO");
            ImGui::PopID();
        }
    }
    if (settings.contest_mode && !numbers.empty()) {
        vertical_separator();
        ImGui::TextUnformatted("Numeri:");
        const std::size_t n = std::min<std::size_t>(numbers.size(), 5);
        for (std::size_t k = 0; k < n; ++k) {
            const std::string& s = numbers[numbers.size() - 1 - k];
            ImGui::SameLine();
            // Offset by 100 to stay clear of the call chips' ids 0 to 5, since a call and a number
            // may have the same text.
            ImGui::PushID(100 + static_cast<int>(k));
            ImGui::PushStyleColor(ImGuiCol_Text, ui::rgbv(120, 220, 255));
            if (ImGui::Button(s.c_str())) chosen_number = s;
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Usa questo numero come progressivo ricevuto");
            ImGui::PopID();
        }
    }
    if (chosen_call) logbook.qso.call = *chosen_call;
    if (chosen_number) logbook.qso.srx = *chosen_number;

    // 3: the text.
    const bool dark = settings.dark;
    const std::string needle = upper_ascii(trim_spaces(rx_text.search));
    std::optional<WordUse> use; // held until the end of the frame
    bool copied = false;

    ImGui::PushStyleColor(ImGuiCol_ChildBg, dark ? ui::rgbv(12, 15, 21) : ui::rgbv(250, 250, 252));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The 64 pixel minimum also keeps the size positive: Dear ImGui reads zero or negative sizes
    // as relative to the space left. Without a border the child ignores WindowPadding unless the
    // flag asks for it.
    ImGui::BeginChild("##rxtext", ImVec2(std::max(avail.x, 64.0f), std::max(avail.y, 64.0f)), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    // Read before this frame's text is laid out, so it tells whether the user was at the end
    // before new lines arrived. Text that fits has a maximum scroll of 0 and counts as at the
    // bottom.
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 0.5f;

    ImFont* font = ui::font(true, 15);
    ImGui::PushFont(font);
    const float lh = font->FontSize;
    const Advance adv = font_advance(font);
    // This point moves up as the child scrolls, so drawing and pointer lookup both work from it
    // without adding the scroll offset.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float wrap = ImGui::GetContentRegionAvail().x;

    TextLayout layout;
    layout_text(lines, wrap, adv, settings.contest_mode, needle, layout);
    // The pointer area covers the whole box, so that the menu (and "copy all")
    // is there even below a short text.
    const float total_h = static_cast<float>(layout.rows.size()) * lh;
    const float box_h = ImGui::GetContentRegionAvail().y;
    // Dear ImGui asserts on a zero-sized invisible button, hence the minimum of 1 in both
    // directions.
    ImGui::InvisibleButton("##rxhit", ImVec2(std::max(wrap, 1.0f), std::max({total_h, box_h, 1.0f})),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float clip_top = dl->GetClipRectMin().y, clip_bot = dl->GetClipRectMax().y;
    const ImU32 rx_col = dark ? rgb(225, 232, 240) : rgb(20, 24, 30);
    for (const TextRun& r : layout.runs) {
        const float y = origin.y + static_cast<float>(r.row) * lh;
        // Rows wholly above or below the visible part are skipped; one that is partly visible is
        // still drawn.
        if (y + lh < clip_top || y > clip_bot) continue;
        const ImVec2 pos(origin.x + r.x, y);
        if (r.hit) dl->AddRectFilled(pos, ImVec2(pos.x + r.w, y + lh), rgb(120, 90, 0));
        ImU32 col = rx_col;
        // The line's kind wins over the word's class, so a call sign in transmitted text keeps the
        // transmit colour.
        if (r.kind == Kind::Tx) col = rgb(255, 110, 110);
        else if (r.kind == Kind::Info) col = rgb(120, 150, 190);
        else if (r.cls == WordClass::Call) col = rgb(255, 210, 90);
        else if (r.cls == WordClass::Serial) col = rgb(120, 220, 255);
        const char* b = layout.block.data() + r.byte;
        dl->AddText(font, lh, pos, col, b, b + r.len);
    }

    auto word_under_pointer = [&]() -> std::string {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // With lh = 15, a pointer 37 pixels below the origin gives floor(2.47) = row 2. Positions
        // above the text give a negative value and become row 0.
        const float fr = std::floor((m.y - origin.y) / lh);
        const std::size_t row = fr > 0 ? static_cast<std::size_t>(fr) : 0;
        // Must use the same adv as layout_text, or the character found would drift from the one
        // drawn.
        const WordRange wr = word_at(layout.block, char_at(layout, adv, m.x - origin.x, row));
        return layout.block.substr(wr.begin, wr.end - wr.begin);
    };
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        use = use_word(word_under_pointer(), settings.contest_mode);
    // Refers to the last submitted item, the invisible button, so no other widget may come between
    // them.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        // Kept in rx_text because the menu stays open over later frames, while the pointer moves
        // away from the word.
        ctx_word = word_under_pointer();
        ImGui::OpenPopup("##rxmenu");
    }
    if (hovered && !ImGui::IsPopupOpen("##rxmenu"))
        ImGui::SetTooltip("%s", "Doppio clic su un nominativo o un numero per metterlo nel QSO; tasto destro per copiare");
    ImGui::PopFont();

    if (ImGui::BeginPopup("##rxmenu")) {
        const auto entries = context_entries(ctx_word, settings.contest_mode);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (!plain_entry(static_cast<int>(k), entries[k].label)) continue;
            switch (entries[k].action) {
            case MenuEntry::Action::UseCall:
            case MenuEntry::Action::UseSerial: use = use_word(upper_ascii(ctx_word), settings.contest_mode); break;
            case MenuEntry::Action::CopyWord:
                if (platform.clipboard) platform.clipboard->set_text(ctx_word), copied = true;
                break;
            case MenuEntry::Action::CopyAll:
                if (platform.clipboard) platform.clipboard->set_text(displayed_text(lines)), copied = true;
                break;
            }
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    // Follows new text only if the view was already at the end; a user who has scrolled back keeps
    // their place.
    if (at_bottom) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();

    if (use) apply_word_use(*use, logbook.qso, status);
    if (copied) status = "Copiato negli appunti";
}

} // namespace zeb
