// The QSO row: the other station's data, reports, frequency and, in contest
// mode, the serial numbers and the dupe badge. The row wraps where the
// window is too narrow for it, so no field is pushed off screen.
#include "app/ui/qso_row.h"

#include "app/model/format.h"
#include "app/model/logbook.h"
#include "contest/contest_part.h"
#include "contest/exchange.h"
#include "settings/settings.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "log/calls.h"
#include "log/qso.h"

#include <algorithm>
#include <string>

namespace zeb {

namespace {

constexpr const char* REPORTS[] = {"599", "579", "569", "559", "449",
                                   "339", "448", "337", "225", "111"};

// Lays out groups of items left to right, starting a new line before a
// group that would pass the window's right edge. The country label is left
// out of that choice, so it never makes the row wrap: it only takes the room
// its line had to spare in the last frame.
class Flow {
  public:
    Flow() : right_(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) {}
    // Before a group `width` points wide.
    void next(float width) {
        if (!first_) {
            const float end = ImGui::GetItemRectMax().x - discount_;
            if (end + spacing() + width <= right_) {
                ImGui::SameLine();
            } else {
                if (line_ == label_line_) label_line_end_ = end;
                ++line_;
                discount_ = 0;
            }
        }
        first_ = false;
    }
    // A label followed on the same line by a control `control_w` wide.
    void labelled(const char* label, float control_w) {
        next(ImGui::CalcTextSize(label).x + spacing() + control_w);
        ImGui::AlignTextToFramePadding();
        ui::text(label);
        ImGui::SameLine();
    }
    static float button_width(const char* label) {
        return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    }
    // An item `width` wide was drawn that the wrapping must not count.
    void uncounted(float width) {
        discount_ += width + spacing();
        label_line_ = line_;
    }
    // After the row: the room left at the end of the uncounted item's line.
    float spare() {
        if (label_line_ < 0) return right_;
        if (line_ == label_line_) label_line_end_ = ImGui::GetItemRectMax().x - discount_;
        return right_ - label_line_end_ - spacing();
    }

  private:
    static float spacing() { return ImGui::GetStyle().ItemSpacing.x; }
    float right_;
    bool first_ = true;
    float discount_ = 0;
    int line_ = 0;
    int label_line_ = -1;
    float label_line_end_ = 0;
};

// The call's country right after its box, as wide as the row allows: the
// room it may take is what its line had to spare in the last frame.
class CountryLabel {
  public:
    explicit CountryLabel(const ContestPart& contest) : contest_(contest), id_(ImGui::GetID("##country_room")) {}
    void draw(Flow& flow, const std::string& call) {
        const auto country = contest_.country(call);
        if (!country) return;
        const float room = ImGui::GetStateStorage()->GetFloat(id_, 0.0f);
        const std::string shown = ui::fitted(country->entity->name, room);
        if (shown.empty()) return;
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ui::weak(shown);
        flow.uncounted(ImGui::GetItemRectSize().x);
        // Also while the call is still being typed in its box.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            ui::show_tooltip(country_tip(*country).c_str());
    }
    // After the row: the room for the next frame, what the label's line
    // leaves free as if the label were not there.
    void finish(Flow& flow) { ImGui::GetStateStorage()->SetFloat(id_, std::max(0.0f, flow.spare())); }

  private:
    const ContestPart& contest_;
    ImGuiID id_;
};

// Call sign characters only, in capitals, as they are typed or pasted.
int call_callback(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        const ImWchar c = data->EventChar;
        if (c >= 'a' && c <= 'z') data->EventChar = static_cast<ImWchar>(c - 'a' + 'A');
        const ImWchar u = data->EventChar;
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/';
        return keep ? 0 : 1;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = s->data();
    }
    return 0;
}

// The known calls that contain what is typed, best first, in a line just
// above the call box while it is being typed in (or the pointer is on the
// line): as many as fit up to the window's right edge; a click takes one.
void scp_line(const ContestPart& contest, std::string& call, bool typing) {
    ImGuiStorage* st = ImGui::GetStateStorage();
    const ImGuiID hovered_id = ImGui::GetID("##scp_hovered"), focus_id = ImGui::GetID("##scp_refocus");
    const ScpList* scp = contest.known_calls();
    if (!scp || (!typing && !st->GetBool(hovered_id))) {
        st->SetBool(hovered_id, false);
        return;
    }
    const auto found = scp->matches(call, 40);
    if (found.empty()) {
        st->SetBool(hovered_id, false);
        return;
    }
    const ImVec2 box = ImGui::GetItemRectMin();
    const float right = ImGui::GetMainViewport()->WorkPos.x + ImGui::GetMainViewport()->WorkSize.x;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = ImGui::GetFrameHeight() + style.WindowPadding.y * 2;
    ImGui::SetNextWindowPos(ImVec2(box.x, box.y - height - 2));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##scp", nullptr, flags)) {
        float x = box.x + style.WindowPadding.x * 2;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::string c(found[i]);
            const float w = Flow::button_width(c.c_str()) + style.ItemSpacing.x;
            if (i > 0 && x + w > right) break;
            x += w;
            if (i > 0) ImGui::SameLine();
            ImGui::PushID(static_cast<int>(i));
            ImGui::PushStyleColor(ImGuiCol_Text, ui::call_colour(contest.status(c)));
            if (ImGui::SmallButton(c.c_str())) {
                call = c;
                st->SetBool(focus_id, true);
            }
            ImGui::PopStyleColor();
            ImGui::PopID();
        }
        st->SetBool(hovered_id, ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem));
    }
    ImGui::End();
}

// True when Enter was pressed in it.
bool call_field(std::string& call, float width, float font_size, const ContestPart& contest) {
    ImGuiStorage* st = ImGui::GetStateStorage();
    const ImGuiID focus_id = ImGui::GetID("##scp_refocus");
    if (st->GetBool(focus_id)) {
        ImGui::SetKeyboardFocusHere(); // back to the box after a call was taken from the line above
        st->SetBool(focus_id, false);
    }
    ImGui::SetNextItemWidth(width);
    ImGui::PushFont(ui::font(true, font_size));
    const bool enter = ImGui::InputText("##call", call.data(), call.capacity() + 1,
                                        ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                                            ImGuiInputTextFlags_EnterReturnsTrue,
                                        call_callback, &call);
    ImGui::PopFont();
    scp_line(contest, call, ImGui::IsItemActive());
    return enter;
}

// Read-only while the radio gives the dial.
void khz_field(Flow& flow, double& khz, bool from_radio) {
    constexpr float WIDTH = 80.0f;
    flow.labelled("kHz", WIDTH);
    const ui::NoTabStop not_tabbed; // set once, not typed into on the way
    const double lo = 1800.0, hi = 148000.0;
    ImGui::SetNextItemWidth(WIDTH);
    ImGui::BeginDisabled(from_radio);
    ImGui::DragScalar("##khz", ImGuiDataType_Double, &khz, 0.1f, &lo, &hi, "%.1f",
                      ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    if (from_radio) ui::tooltip("La frequenza della radio collegata");
}

bool save_button(Flow& flow, const char* tip) {
    constexpr const char* LABEL = "💾 Salva QSO";
    flow.next(Flow::button_width(LABEL));
    const bool clicked = ImGui::Button(LABEL);
    if (tip) ui::tooltip(tip);
    return clicked;
}

// " DOPPIO " in white on red.
void dupe_badge(Flow& flow) {
    constexpr const char* LABEL = " DOPPIO ";
    const ImVec2 size = ImGui::CalcTextSize(LABEL);
    flow.next(size.x);
    ImGui::AlignTextToFramePadding();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float pad = ImGui::GetStyle().FramePadding.y;
    ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y + 2 * pad),
                                              ui::rgb(200, 40, 50), 3.0f);
    ui::text_coloured(ImVec4(1, 1, 1, 1), LABEL);
    ui::tooltip("Già collegato in questo contest su questa banda");
}

bool normal_row(QsoEntry& q, Settings& s, const ContestPart& contest, bool from_radio) {
    Flow flow;
    CountryLabel country(contest);
    flow.next(ImGui::CalcTextSize("QSO").x);
    ImGui::AlignTextToFramePadding();
    ui::strong("QSO");
    flow.labelled("Nominativo", 90);
    call_field(q.call, 90, 13, contest);
    country.draw(flow, q.call);
    flow.labelled("Nome", 80);
    ImGui::SetNextItemWidth(80);
    ui::input_text("##name", q.name);
    flow.labelled("QTH", 90);
    ImGui::SetNextItemWidth(90);
    ui::input_text("##qth", q.qth);
    flow.labelled("RST inv.", 56);
    ui::rst_combo("##rst_sent", q.rst_sent);
    flow.labelled("ric.", 56);
    ui::rst_combo("##rst_rcvd", q.rst_rcvd);
    khz_field(flow, s.dial_khz, from_radio);
    const bool save = save_button(flow, nullptr);
    country.finish(flow);
    return save;
}

void serial_next_field(Flow& flow, Settings& s) {
    constexpr float WIDTH = 56.0f;
    flow.labelled("N. inv.", WIDTH);
    const ui::NoTabStop not_tabbed; // set once, not typed into on the way
    const std::uint32_t lo = 1, hi = 99999;
    // The format is the number itself, so the field shows it with its zeros.
    const std::string shown = format_serial(s.serial_next, s.serial_digits);
    ImGui::SetNextItemWidth(WIDTH);
    ImGui::DragScalar("##serial_next", ImGuiDataType_U32, &s.serial_next, 0.2f, &lo, &hi,
                      shown.c_str(), ImGuiSliderFlags_AlwaysClamp);
    ui::tooltip("Il progressivo da inviare (<NR> nelle macro); sale da solo a ogni QSO salvato");
}

// The exchange sent, in the kinds that do not send the serial: the own
// exchange, editable by click (out of the Tab chain, like the serial).
void my_exchange_field(Flow& flow, Settings& s) {
    constexpr float WIDTH = 56.0f;
    flow.labelled("Scambio inv.", WIDTH);
    const ui::NoTabStop not_tabbed;
    ImGui::SetNextItemWidth(WIDTH);
    ImGui::PushFont(ui::font(true, 14));
    ui::input_text("##my_exchange", s.my_exchange);
    ImGui::PopFont();
    ui::tooltip("Lo scambio da inviare (<XCH> e <NR> nelle macro)");
}

bool contest_row(Logbook& logbook, Settings& s, const ContestPart& contest, bool from_radio) {
    QsoEntry& q = logbook.qso;
    Flow flow;
    CountryLabel country(contest);
    const std::string title = "🏁 " + s.contest_name;
    flow.next(ImGui::CalcTextSize(title.c_str()).x);
    ImGui::AlignTextToFramePadding();
    ui::text_coloured(ui::accent(255, 80, 90), title);
    const std::string count = uint_text(logbook.contest_qso_count(s)) + " QSO";
    flow.next(ImGui::CalcTextSize(count.c_str()).x);
    ui::weak(count);
    ui::vertical_separator();
    flow.labelled("Nominativo", 100);
    // Enter in the call moves on to the received number.
    const bool call_entered = call_field(q.call, 100, 14, contest);
    country.draw(flow, q.call);
    if (logbook.is_dupe(s)) dupe_badge(flow);
    flow.labelled("RST inv.", 56);
    ui::rst_combo("##rst_sent", q.rst_sent);
    const bool serial_exchange = s.contest_exchange == ExchangeKind::Serial;
    if (sent_exchange(s).serial) serial_next_field(flow, s);
    else my_exchange_field(flow, s);
    flow.labelled("RST ric.", 56);
    ui::rst_combo("##rst_rcvd", q.rst_rcvd);
    flow.labelled(serial_exchange ? "N. ric." : "Scambio ric.", 56);
    ImGui::SetNextItemWidth(56);
    ImGui::PushFont(ui::font(true, 14));
    if (call_entered) ImGui::SetKeyboardFocusHere();
    bool save = ui::input_text("##srx", q.srx, serial_exchange ? "000" : nullptr, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopFont();
    khz_field(flow, s.dial_khz, from_radio);
    save |= save_button(
        flow, "Salva e passa al progressivo successivo (anche Invio nel numero ricevuto)");
    flow.next(Flow::button_width("✖"));
    if (ImGui::Button("✖")) {
        q.call.clear();
        q.srx.clear();
    }
    ui::tooltip("Svuota nominativo e numero ricevuto");
    flow.next(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
              ImGui::CalcTextSize("Auto").x);
    ImGui::Checkbox("Auto", &s.contest_autofill);
    ui::tooltip("Compila da solo nominativo e progressivo ricevuto dal testo decodificato");
    country.finish(flow);
    return save;
}

} // namespace

bool ui::rst_combo(const char* id, std::string& report) {
    bool changed = false;
    if (begin_combo(id, report.c_str(), 56, ImGuiComboFlags_NoArrowButton)) {
        for (const char* r : REPORTS) {
            if (ImGui::Selectable(r, report == r)) {
                changed = report != r;
                report = r;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

bool ui::qso_row(Logbook& logbook, Settings& settings, const ContestPart& contest, bool from_radio) {
    ImGui::PushID("qso");
    const bool save = settings.contest_mode ? contest_row(logbook, settings, contest, from_radio)
                                            : normal_row(logbook.qso, settings, contest, from_radio);
    ImGui::PopID();
    return save;
}

} // namespace zeb
