// The settings window's "Radio" page: the radio through Hamlib (a searchable
// list of models, the port, the speed, connecting) and the logger link.
#include "app/model/format.h"
#include "app/model/radio_control.h"
#include "app/ui/drawing.h"
#include "app/ui/floating_windows.h"
#include "app/ui/widgets.h"
#include "platform/ports/serial.h"
#include "ptt/ptt.h"
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zeb {

namespace {

// Width of the speed combo in points; the model list takes it too and adds 120 to fit its longer
// rows.
constexpr float FIELD_WIDTH = 260.0f;
// The zero is no speed: speed_combo shows it as "Quella del modello". The rows of that combo
// follow this order.
constexpr unsigned SPEEDS[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The list labels and the filter share this text, so a search matches just what the user reads.
// The number keeps two models of the same name apart, which ImGui needs because it builds a row's
// id from its label.
std::string model_text(const RigModel& m) { return m.maker + " " + m.model + " (" + uint_text(m.id) + ")"; }

std::string lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for accented letters.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every word of the filter somewhere in "maker model (number)".
bool matches(const RigModel& m, const std::string& filter) {
    // Both sides are lowered, so case does not count. Words are found as substrings in any order:
    // "73" also hits "7300" or a model number holding 73.
    const std::string text = lower(model_text(m));
    std::size_t at = 0;
    const std::string f = lower(filter);
    while (at < f.size()) {
        // Without another space find returns npos, and min turns it into the end of the text. For
        // "icom 73" the words are 0 to 4 and 5 to 7; then at becomes 8 and the loop ends. Doubled
        // spaces give end == at, an empty word that is skipped.
        const std::size_t end = std::min(f.find(' ', at), f.size());
        if (end > at && text.find(f.substr(at, end - at)) == std::string::npos) return false;
        at = end + 1;
    }
    return true;
}

// Shows the chosen model, a filter and the filtered list. A click writes the id straight into the
// settings; nothing connects here.
void model_list(Settings& s, RadioControl& radio, std::string& filter) {
    const std::vector<RigModel>& models = radio.models();
    std::string current = "Nessuna radio";
    for (const RigModel& m : models)
        if (m.id == s.rig_model) current = model_text(m);
    // The default text doubles as the "not found" mark. A saved id that the list does not have is
    // shown by its number instead of looking like no choice at all.
    if (s.rig_model != 0 && current == "Nessuna radio") current = "Modello " + uint_text(s.rig_model);
    ui::text(current);
    ui::input_text("##rig_filter", filter, "Cerca: marca, modello o numero");
    ImGui::BeginChild("##rig_models", ImVec2(FIELD_WIDTH + 120.0f, 140.0f), true);
    // This row stands outside the filter, so the choice can be cleared whatever is typed. An id of
    // 0 means no radio.
    if (ImGui::Selectable("Nessuna radio", s.rig_model == 0)) s.rig_model = 0;
    for (const RigModel& m : models) {
        // The filter hides rows but leaves the choice alone: a chosen model that is filtered out
        // still shows in the line above.
        if (!filter.empty() && !matches(m, filter)) continue;
        const std::string label = model_text(m);
        if (ImGui::Selectable(label.c_str(), m.id == s.rig_model)) s.rig_model = m.id;
    }
    // ImGui wants EndChild after BeginChild whatever it returned, unlike combos and tables, which
    // are closed only when they opened.
    ImGui::EndChild();
}

// The text field and the list beside it write the same setting, so a port that the list does not
// offer can still be typed.
void port_field(Settings& s, const PttEnv* keying) {
    ui::input_text("##rig_port", s.rig_port, "/dev/ttyUSB0, COM3 o host:porta");
    ImGui::SameLine();
    if (ui::begin_combo("##rig_ports", "", 0, ImGuiComboFlags_NoPreview)) {
        // The keying environment may be null or have no port lister of its own; then the general
        // list_ports is asked. This runs only while the list is open, but then on every frame.
        const std::vector<std::string> ports = keying && keying->list_ports ? keying->list_ports() : list_ports();
        for (const std::string& name : ports)
            if (ImGui::Selectable(name.c_str(), s.rig_port == name)) s.rig_port = name;
        // The label carries a hint, so the plain address is compared and stored, not the label.
        if (ImGui::Selectable("127.0.0.1:4532 (rigctld)", s.rig_port == "127.0.0.1:4532")) s.rig_port = "127.0.0.1:4532";
        ImGui::EndCombo();
    }
}

void speed_combo(Settings& s) {
    // The preview comes from the setting and not from the table, so a speed missing from SPEEDS is
    // still shown, just with no row marked.
    const std::string shown = s.rig_baud == 0 ? "Quella del modello" : uint_text(s.rig_baud);
    if (ui::begin_combo("##rig_baud", shown.c_str(), FIELD_WIDTH)) {
        for (const unsigned b : SPEEDS) {
            const std::string label = b == 0 ? "Quella del modello" : uint_text(b);
            if (ImGui::Selectable(label.c_str(), s.rig_baud == b)) s.rig_baud = b;
        }
        ImGui::EndCombo();
    }
}

std::string state_line(const RadioControl& radio) {
    const RadioState& st = radio.state();
    // The order matters: an inactive radio hides any message left in the state. A connected radio
    // with no frequency yet falls through to the message or the last line, so freq_hz is read only
    // when it is set.
    if (!radio.active()) return "Non collegata";
    if (radio.connected() && st.freq_hz) return "Collegata: " + radio_label(*st.freq_hz, st.mode);
    if (!st.message.empty()) return st.message;
    return "Collegamento in corso…";
}

void logger_grid(Settings& s) {
    if (!ui::begin_grid("##logger")) return;
    ui::grid_label("Logger (UDP)");
    ImGui::Checkbox("invia i QSO al logger (protocollo di WSJT-X)", &s.udp_enabled);
    ui::grid_label("Indirizzo");
    ui::input_text("##udp_address", s.udp_address, "127.0.0.1:2237");
    ui::grid_label("TTL multicast");
    // The cap comes before the cast, because a large unsigned value could turn negative as an int.
    // A stored 4000000000 shows as 255, and the setting changes only on an edit.
    int ttl = static_cast<int>(std::min<std::uint32_t>(s.udp_ttl, 255));
    ImGui::SetNextItemWidth(80.0f);
    if (ImGui::InputInt("##udp_ttl", &ttl)) s.udp_ttl = static_cast<std::uint32_t>(std::clamp(ttl, 0, 255));
    ImGui::EndTable();
}

// The band decoder's spots for loggers, as a skimmer gives them.
void spot_grid(Settings& s) {
    if (!ui::begin_grid("##spots")) return;
    ui::grid_label("Spot (telnet)");
    ImGui::Checkbox("server degli spot per i logger su 127.0.0.1 (con «Banda» accesa)", &s.spot_server);
    ui::grid_label("Porta");
    int port = s.spot_port;
    ImGui::SetNextItemWidth(100.0f);
    // InputInt takes any number, so it is clamped before narrowing: 70000 becomes 65535, where a
    // bare cast to 16 bits would wrap to 4464. Zero becomes 1.
    if (ImGui::InputInt("##spot_port", &port)) s.spot_port = static_cast<std::uint16_t>(std::clamp(port, 1, 65535));
    ImGui::EndTable();
}

} // namespace

// Edits go into the settings at once, while connecting and disconnecting are only reported in the
// returned requests for the caller to carry out. The filter text lives in the window object
// because this function runs anew each frame.
SettingsWindow::Requests ui::radio_page(SettingsWindow& win, Settings& s, RadioControl& radio, const PttEnv* keying) {
    SettingsWindow::Requests req;
    if (ui::begin_grid("##radio")) {
        ui::grid_label("Modello (Hamlib)");
        model_list(s, radio, win.rig_filter);
        ui::grid_label("Porta");
        port_field(s, keying);
        ui::grid_label("Velocità");
        speed_combo(s);
        ui::grid_label("PTT");
        ImGui::Checkbox("tramite la radio (comando CAT)", &s.ptt_via_rig);
        ui::grid_label("Sintonia dal waterfall");
        ImGui::Checkbox("verso invertito (radio con le bande laterali al contrario)", &s.rig_flip_sideband);
        ImGui::EndTable();
    }
    if (ImGui::Button("Connetti")) req.connect_radio = true;
    ImGui::SameLine();
    if (ImGui::Button("Disconnetti")) req.disconnect_radio = true;
    ImGui::SameLine();
    ui::text(state_line(radio));
    ui::text_wrapped(
        "Con la radio collegata la frequenza del QSO segue quella della radio; Ctrl+clic sul waterfall porta il "
        "segnale sul Mark (Ctrl+clic destro: sullo Space). Per rigctld o Flrig scegli il modello di rete e scrivi "
        "host:porta.");
    ImGui::Separator();
    logger_grid(s);
    ui::text_wrapped("Ogni QSO salvato parte verso il logger (Log4OM, N1MM+, JTAlert…) come lo invia WSJT-X; "
                     "per un indirizzo multicast vale il TTL.");
    ImGui::Separator();
    spot_grid(s);
    ui::text_wrapped("I nominativi sentiti dalla decodifica della banda arrivano al logger come righe «DX de» di uno "
                     "skimmer; ogni nominativo una volta ogni 10 minuti per frequenza.");
    return req;
}

} // namespace zeb
