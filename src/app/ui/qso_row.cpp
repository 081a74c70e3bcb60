// The QSO row: the other station's data, reports, frequency and, in contest
// mode, the serial numbers and the dupe badge. The row wraps where the
// window is too narrow for it, so no field is pushed off screen.
#include "app/ui/qso_row.h"

#include "app/model/format.h"
#include "app/model/logbook.h"
#include "settings/settings.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "log/calls.h"
#include "log/qso.h"

#include <string>

namespace zeb {

namespace {

constexpr const char* REPORTS[] = {"599", "579", "569", "559", "449",
                                   "339", "448", "337", "225", "111"};

// Lays out groups of items left to right, starting a new line before a
// group that would pass the window's right edge.
class Flow {
  public:
    Flow() : right_(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) {}
    // Before a group `width` points wide.
    void next(float width) {
        if (!first_ &&
            ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right_)
            ImGui::SameLine();
        first_ = false;
    }
    // A label followed on the same line by a control `control_w` wide.
    void labelled(const char* label, float control_w) {
        next(ImGui::CalcTextSize(label).x + ImGui::GetStyle().ItemSpacing.x + control_w);
        ImGui::AlignTextToFramePadding();
        ui::text(label);
        ImGui::SameLine();
    }
    static float button_width(const char* label) {
        return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    }

  private:
    float right_;
    bool first_ = true;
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

// True when Enter was pressed in it.
bool call_field(std::string& call, float width, float font_size) {
    ImGui::SetNextItemWidth(width);
    ImGui::PushFont(ui::font(true, font_size));
    const bool enter = ImGui::InputText("##call", call.data(), call.capacity() + 1,
                                        ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                                            ImGuiInputTextFlags_EnterReturnsTrue,
                                        call_callback, &call);
    ImGui::PopFont();
    return enter;
}


void khz_field(Flow& flow, double& khz) {
    constexpr float WIDTH = 80.0f;
    flow.labelled("kHz", WIDTH);
    const ui::NoTabStop not_tabbed; // set once, not typed into on the way
    const double lo = 1800.0, hi = 148000.0;
    ImGui::SetNextItemWidth(WIDTH);
    ImGui::DragScalar("##khz", ImGuiDataType_Double, &khz, 0.1f, &lo, &hi, "%.1f",
                      ImGuiSliderFlags_AlwaysClamp);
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

bool normal_row(QsoEntry& q, Settings& s) {
    Flow flow;
    flow.next(ImGui::CalcTextSize("QSO").x);
    ImGui::AlignTextToFramePadding();
    ui::strong("QSO");
    flow.labelled("Nominativo", 90);
    call_field(q.call, 90, 13);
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
    khz_field(flow, s.dial_khz);
    return save_button(flow, nullptr);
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

bool contest_row(Logbook& logbook, Settings& s) {
    QsoEntry& q = logbook.qso;
    Flow flow;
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
    const bool call_entered = call_field(q.call, 100, 14);
    if (logbook.is_dupe(s)) dupe_badge(flow);
    flow.labelled("RST inv.", 56);
    ui::rst_combo("##rst_sent", q.rst_sent);
    serial_next_field(flow, s);
    flow.labelled("RST ric.", 56);
    ui::rst_combo("##rst_rcvd", q.rst_rcvd);
    flow.labelled("N. ric.", 56);
    ImGui::SetNextItemWidth(56);
    ImGui::PushFont(ui::font(true, 14));
    if (call_entered) ImGui::SetKeyboardFocusHere();
    bool save = ui::input_text("##srx", q.srx, "000", ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopFont();
    khz_field(flow, s.dial_khz);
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

bool ui::qso_row(Logbook& logbook, Settings& settings) {
    ImGui::PushID("qso");
    const bool save = settings.contest_mode ? contest_row(logbook, settings) : normal_row(logbook.qso, settings);
    ImGui::PopID();
    return save;
}

} // namespace zeb
