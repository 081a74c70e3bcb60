// The settings window: the tab row and its six pages. Every control edits
// its settings member in place; the autosave writes settings.json.
#include "settings/settings.h"
#include "app/ui/floating_windows.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "util/strings.h"
#include "audio/audio.h"
#include "contest/contest_part.h"
#include "contest/exchange.h"
#include "ptt/ptt.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zeb {

namespace {

// In ImGui units, shared by the wider combos and the contest text fields so that their right edges
// line up; contest_name_field fits two widgets into the same width.
constexpr float COMBO_WIDTH = 260.0f;

// One entry of the tab row: the page it selects and its caption, which tab_row also measures to
// decide where to wrap.
struct Tab {
    SettingsTab tab;
    const char* label;
};
// The order here is the order on screen. A new page needs an entry here and a case in
// settings_window's switch; with the entry alone, its tab would open onto nothing.
constexpr Tab TABS[] = {{SettingsTab::Station, "Stazione"},
                        {SettingsTab::Audio, "Audio"},
                        {SettingsTab::Transmit, "Trasmissione"},
                        {SettingsTab::Contest, "Contest"},
                        {SettingsTab::Macros, "Macro"},
                        {SettingsTab::Radio, "Radio"}};

// The serial ports offered on the transmit page: those the system has (a
// fixed COM1-COM20 where it cannot say), and the saved one even if absent.
std::vector<std::string> port_names(const PttEnv* keying, const std::optional<std::string>& saved) {
    std::vector<std::string> found;
    // Both the environment and its listing function may be absent. An empty list from the system
    // is taken as the answer, so the fixed names below stand in only where there is nobody to ask.
    if (keying && keying->list_ports) {
        found = keying->list_ports();
    } else {
        for (int n = 1; n <= 20; ++n) found.push_back(std::string("COM").append(std::to_string(n)));
    }
    return port_choices(std::move(found), saved);
}

// The tab row, wrapping to the next line where the window is too narrow.
void tab_row(SettingsTab& current) {
    const ImGuiStyle& st = ImGui::GetStyle();
    // GetWindowContentRegionMax is relative to the window while GetItemRectMax below is in screen
    // coordinates, so the window's position is added before the two are compared.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    bool first = true;
    for (const Tab& t : TABS) {
        // The first tab has no tab before it: the last item's rectangle would belong to something
        // else, and SameLine would put the tab beside that.
        if (!first) {
            const float w = ImGui::CalcTextSize(t.label).x;
            const float next = ImGui::GetItemRectMax().x + st.ItemSpacing.x + w;
            // ImGui starts each item on a new line unless told otherwise, so wrapping is simply
            // leaving SameLine out. With the last tab ending at 400, a spacing of 8 and a label 60
            // wide, `next` is 468: the tab stays on this row if `right` is 468 or more.
            if (next <= right) ImGui::SameLine();
        }
        first = false;
        // `current` changes at once, and settings_window picks the page after this row, so the
        // clicked page is drawn in the same frame.
        if (ui::strong_choice(t.label, current == t.tab)) current = t.tab;
    }
}

// The station's own data in one grid, then the receive options. The two grids need different IDs,
// and EndTable belongs inside each `if`, since ImGui forbids it for a table that did not begin.
void station_page(Settings& s) {
    if (ui::begin_grid("##station")) {
        ui::grid_label("Il mio nominativo");
        ui::input_text("##my_call", s.my_call);
        ui::grid_label("Il mio nome");
        ui::input_text("##my_name", s.my_name);
        ui::grid_label("Il mio QTH");
        ui::input_text("##my_qth", s.my_qth);
        ui::grid_label("Alfabeto");
        ui::enum_combo<CodeSet>("##code", 0, s.codeset,
                                {{CodeSet::Us, "US (TTY)"}, {CodeSet::Ita2, "ITA2 (europeo)"}});
        ImGui::EndTable();
    }
    ImGui::Separator();
    ui::strong("Ricezione");
    ImGui::Checkbox("Ora UTC all'inizio di ogni ricezione", &s.timestamps);
    ImGui::Checkbox("Salva automaticamente il testo ricevuto (cartella dati)", &s.autosave_text);
    if (ui::begin_grid("##rx_text")) {
        ui::grid_label("Dimensione del testo ricevuto");
        // All within the 10 to 18 to which rxdraw::text_size limits the received text, so each
        // choice is drawn at the size it names; one outside would be shown here but clamped in the
        // view.
        static constexpr float SIZES[] = {12, 13, 14, 15, 18};
        // The cast drops any fraction: a stored 13.5 reads "13 punti".
        const std::string shown = std::to_string(static_cast<int>(s.text_size)) + " punti";
        if (ui::begin_combo("##text_size", shown.c_str(), 110)) {
            for (float size : SIZES) {
                const std::string label = std::to_string(static_cast<int>(size)) + " punti";
                // Exact comparison works because these whole numbers have exact float values. A
                // stored size that is not in the list, say 16, still shows on the closed combo but
                // marks no entry, and stays until another is picked.
                if (ImGui::Selectable(label.c_str(), s.text_size == size)) s.text_size = size;
            }
            ImGui::EndCombo();
        }
        ImGui::EndTable();
    }
}

// A device combo: "Predefinito" (no name) and the names listed; true when changed.
bool device_combo(const char* id, std::optional<std::string>& device,
                  const std::vector<std::string>& names) {
    constexpr const char* DEFAULT = "Predefinito";
    bool changed = false;
    // The preview is the stored name, not one looked up in `names`, so a saved device that is now
    // unplugged keeps its name here and is not replaced by the default.
    if (ui::begin_combo(id, device ? device->c_str() : DEFAULT, COMBO_WIDTH)) {
        // Picking the default when no device is set is not a change; without `&& device` it would
        // report one and the audio page would pass on a needless request.
        if (ImGui::Selectable(DEFAULT, !device) && device) {
            device.reset();
            changed = true;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Two devices can carry the same name; the index keeps their ImGui IDs apart.
            ImGui::PushID(static_cast<int>(i));
            // Devices are told apart by name alone, so entries with equal names are marked
            // together, and picking the other one counts as no change.
            const bool is = device && *device == names[i];
            if (ImGui::Selectable(names[i].c_str(), is) && !is) {
                device = names[i];
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

// Stores the chosen names in the settings and touches no stream itself: a changed input comes back
// as reopen_input, a changed output as drop_output, each for the frame of the change. Without an
// audio host both lists are empty and the combos offer just the default.
SettingsWindow::Requests audio_page(Settings& s, AudioHost* audio) {
    SettingsWindow::Requests req;
    // Read every frame: a device plugged in shows up without a restart.
    const std::vector<std::string> inputs =
        audio ? audio->input_devices() : std::vector<std::string>{};
    const std::vector<std::string> outputs =
        audio ? audio->output_devices() : std::vector<std::string>{};
    if (ui::begin_grid("##audio")) {
        ui::grid_label("Ingresso (dalla radio)");
        req.reopen_input = device_combo("##in", s.input_device, inputs);
        ui::grid_label("Uscita (verso la radio)");
        req.drop_output = device_combo("##out", s.output_device, outputs);
        ui::grid_label("Livello di uscita");
        ImGui::SliderFloat("##tx_level", &s.tx_level, 0.0f, 1.0f, "%.2f");
        ImGui::EndTable();
    }
    return req;
}

// The ports the system lists (read again while the list is open), and a
// field for one it does not list: a pseudo-terminal, a name behind a link.
void port_combo(std::optional<std::string>& port, const PttEnv* keying, std::string& typed) {
    constexpr const char* NONE = "Nessuno (VOX)";
    if (ui::begin_combo("##pttp", port ? port->c_str() : NONE)) {
        // First, so that a long list does not scroll it out of sight.
        ImGui::SetNextItemWidth(-FLT_MIN);
        // With EnterReturnsTrue the field reports true on Enter and not on each key, so a
        // half-typed name never becomes the port.
        if (ui::input_text("##port_typed", typed, "altra porta, poi Invio", ImGuiInputTextFlags_EnterReturnsTrue)) {
            const std::string name(trim_space(typed));
            // Enter on blanks does nothing: the port stays as it was and the list stays open.
            if (!name.empty()) {
                port = name;
                // Emptied because `typed` outlives the frame; otherwise the accepted name would
                // still be in the field when the list is next opened.
                typed.clear();
                // A Selectable closes its popup when clicked, an input field does not, so this has
                // to be done by hand.
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::Separator();
        if (ImGui::Selectable(NONE, !port)) port.reset();
        // Called after the field above, so a name accepted in this frame is already passed as the
        // saved one. The loop runs over a vector returned by value, so assigning `port` inside it
        // does not disturb the names.
        for (const std::string& name : port_names(keying, port)) {
            if (ImGui::Selectable(name.c_str(), port && *port == name)) port = name;
        }
        ImGui::EndCombo();
    }
}

// The software keyer cannot key FSK on a line that also keys the PTT.
bool lines_collide(FskLine fsk, PttLine ptt) {
    if (fsk == FskLine::Rts) return ptt == PttLine::Rts || ptt == PttLine::Both;
    if (fsk == FskLine::Dtr) return ptt == PttLine::Dtr || ptt == PttLine::Both;
    // TxD is left over, and the PTT choices are RTS, DTR or both, so it cannot collide. For the
    // others, RTS with Both collides, while DTR with RTS does not.
    return false;
}

// Draws the rows that the current choices call for. Rows that are hidden keep their stored values,
// so going to audio alone and back finds the same FSK method and line.
void transmit_grid(Settings& s, const PttEnv* keying, std::string& port_typed) {
    const bool fsk = s.tx_port != TxPort::Sound;
    // Both flags are taken before the combos run, so a choice made in this frame changes the rows
    // from the next one on.
    const bool soft = fsk && s.fsk_method == FskMethod::Software;
    if (!ui::begin_grid("##transmit")) return;
    ui::grid_label("Porta di trasmissione");
    ui::enum_combo<TxPort>("##txport", COMBO_WIDTH, s.tx_port,
                           {{TxPort::Sound, "Audio (AFSK) dalla scheda"},
                            {TxPort::SoundAndCom, "Audio + FSK su COM (TxD)"},
                            {TxPort::Com, "Solo FSK su COM (TxD), niente audio"}});
    ui::grid_label("Porta COM (PTT e FSK)");
    // One port serves both PTT and FSK, which is why their lines can collide at all.
    port_combo(s.ptt_port, keying, port_typed);
    ui::grid_label("Linea PTT");
    ui::enum_choices<PttLine>(
        "##ptt_line", s.ptt_line, {{PttLine::Rts, "RTS"}, {PttLine::Dtr, "DTR"}, {PttLine::Both, "Entrambe"}});
    ImGui::SameLine();
    ImGui::Checkbox("Invertita", &s.ptt_invert);
    if (fsk) {
        ui::grid_label("Metodo FSK");
        ui::enum_combo<FskMethod>("##fskm", COMBO_WIDTH, s.fsk_method,
                                  {{FskMethod::Software, "Software, come KEYLOOM (consigliato)"},
                                   {FskMethod::Uart, "UART della porta a 45 baud"}});
    }
    if (soft) {
        ui::grid_label("Linea FSK");
        ui::enum_choices<FskLine>(
            "##fsk_line", s.fsk_line, {{FskLine::TxD, "TxD"}, {FskLine::Rts, "RTS"}, {FskLine::Dtr, "DTR"}});
        ImGui::SameLine();
        ImGui::Checkbox("Inv. FSK", &s.fsk_invert);
    }
    ImGui::EndTable();
}

void transmit_page(Settings& s, const PttEnv* keying, std::string& port_typed) {
    transmit_grid(s, keying, port_typed);
    // Tested afresh after the grid has edited the settings, so the warning follows a new choice in
    // the same frame. It applies to the Software method alone, where the FSK line can be chosen.
    if (s.tx_port != TxPort::Sound && s.fsk_method == FskMethod::Software) {
        // A collision is only reported: neither line is changed here, and both stay as the
        // operator set them.
        if (lines_collide(s.fsk_line, s.ptt_line)) {
            // Position 0 wraps at the right edge of the window's content, so the warning breaks
            // into lines in a narrow window.
            ImGui::PushTextWrapPos(0.0f);
            ui::text_coloured(ui::accent(255, 140, 90),
                              "La linea FSK e quella del PTT devono essere diverse.");
            ImGui::PopTextWrapPos();
        }
        ui::text_wrapped(
            "Il metodo Software fa il lavoro dell'aggiunta KEYLOOM: commuta il pin scelto bit per "
            "bit a 45,45 baud con 1,5 bit di stop, quindi funziona anche con gli adattatori "
            "USB-seriale e non richiede di installare nulla.");
    }
    ui::text_wrapped(
        "Con «Solo FSK su COM» la radio è pilotata da un pin della porta e dalla scheda audio non "
        "esce nulla. Con «Audio (AFSK)» la porta serve solo per il PTT, come nella prima "
        "versione.");
    ImGui::Checkbox("Diddle (LTRS) quando non c'è testo da inviare", &s.diddle);
}

// A text setting chosen from fixed values, "—" for none.
void choice(const char* id, std::string& value, std::initializer_list<const char*> values) {
    // The dash is for display alone; "none" is stored as an empty string. A stored value that is
    // not among `values` is shown as it is and kept until another is picked.
    if (!ui::begin_combo(id, value.empty() ? "—" : value.c_str(), COMBO_WIDTH)) return;
    if (ImGui::Selectable("—", value.empty())) value.clear();
    for (const char* v : values) {
        if (ImGui::Selectable(v, value == v)) value = v;
    }
    ImGui::EndCombo();
}

// The contest's name, typed or picked from the official ids; picking one picks its exchange too.
void contest_name_field(Settings& s) {
    // The arrow button beside the field is a square of one frame height, so that and the gap are
    // taken off. With a frame height of 20 and a gap of 4 the field is 236 wide, and the pair
    // fills the 260 of the other combos.
    ImGui::SetNextItemWidth(COMBO_WIDTH - ImGui::GetFrameHeight() - ImGui::GetStyle().ItemInnerSpacing.x);
    ui::input_text("##contest_name", s.contest_name);
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    // No preview, since the name already stands in the field to the left; what remains is the
    // arrow button.
    if (ImGui::BeginCombo("##contest_ids", nullptr, ImGuiComboFlags_NoPreview | ImGuiComboFlags_PopupAlignLeft)) {
        for (const ContestId& c : contest_ids()) {
            if (ImGui::Selectable(c.id, s.contest_name == c.id)) {
                s.contest_name = c.id;
                // Set on a pick only: a typed name leaves the exchange alone, even if it equals an
                // official id. Picking the current id again resets an exchange that was changed by
                // hand in exchange_rows.
                s.contest_exchange = c.kind;
            }
        }
        ImGui::EndCombo();
    }
    ui::tooltip("I nomi ufficiali dei contest (scelto uno, anche il suo scambio)");
}

void exchange_rows(Settings& s) {
    ui::grid_label("Scambio");
    const char* shown = exchange_kind_info(s.contest_exchange).label;
    if (ui::begin_combo("##contest_exchange", shown, COMBO_WIDTH)) {
        for (const ExchangeKindInfo& k : exchange_kinds()) {
            // Changes the kind and nothing else; the text of the operator's own exchange below
            // stays and may need retyping for the new kind.
            if (ImGui::Selectable(k.label, s.contest_exchange == k.kind)) s.contest_exchange = k.kind;
        }
        ImGui::EndCombo();
    }
    ui::grid_label("Il mio scambio");
    ImGui::SetNextItemWidth(COMBO_WIDTH);
    ui::input_text("##my_exchange", s.my_exchange, "es. 15 DX, 15, MI");
    ui::tooltip("Quello che invii dopo il rapporto (<XCH> e <NR> nelle macro). Con «Progressivo», e con "
                "«Stato/Provincia o progressivo» lasciato vuoto, si invia il progressivo");
}

void cabrillo_fields(CabrilloHeader& h) {
    // While the header is folded nothing below is drawn and the fields keep their values.
    if (!ImGui::CollapsingHeader("Intestazione Cabrillo")) return;
    if (!ui::begin_grid("##cabrillo")) return;
    ui::grid_label("CATEGORY-OPERATOR");
    choice("##cat_operator", h.category_operator, {"SINGLE-OP", "MULTI-OP", "CHECKLOG"});
    ui::grid_label("CATEGORY-ASSISTED");
    choice("##cat_assisted", h.category_assisted, {"NON-ASSISTED", "ASSISTED"});
    ui::grid_label("CATEGORY-BAND");
    choice("##cat_band", h.category_band, {"ALL", "160M", "80M", "40M", "20M", "15M", "10M"});
    ui::grid_label("CATEGORY-POWER");
    choice("##cat_power", h.category_power, {"HIGH", "LOW", "QRP"});
    ui::grid_label("CATEGORY-STATION");
    choice("##cat_station", h.category_station,
           {"FIXED", "MOBILE", "PORTABLE", "ROVER", "EXPEDITION", "HQ", "SCHOOL", "EXPLORER"});
    ui::grid_label("CATEGORY-TRANSMITTER");
    choice("##cat_transmitter", h.category_transmitter, {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"});
    // A one-line row. The ID is given apart from the label because the label is drawn by
    // grid_label and the field itself shows none.
    const auto line = [](const char* label, const char* id, std::string& v) {
        ui::grid_label(label);
        ImGui::SetNextItemWidth(COMBO_WIDTH);
        ui::input_text(id, v);
    };
    line("CLUB", "##club", h.club);
    line("NAME", "##cab_name", h.name);
    ui::grid_label("ADDRESS");
    ui::input_multiline("##address", h.address, ImVec2(COMBO_WIDTH, ImGui::GetTextLineHeight() * 3.5f));
    line("EMAIL", "##email", h.email);
    line("OPERATORS", "##operators", h.operators);
    ui::grid_label("SOAPBOX");
    ui::input_multiline("##soapbox", h.soapbox, ImVec2(COMBO_WIDTH, ImGui::GetTextLineHeight() * 3.5f));
    ImGui::EndTable();
}

void contest_page(Settings& s, const ContestPart& contest) {
    if (ui::begin_grid("##contest")) {
        ui::grid_label("Modalità contest");
        ImGui::Checkbox("attiva (macro contest e progressivi)", &s.contest_mode);
        ui::grid_label("Compilazione automatica");
        ImGui::Checkbox("nominativo e progressivo ricevuto dal testo decodificato",
                        &s.contest_autofill);
        ui::grid_label("Nome del contest");
        contest_name_field(s);
        exchange_rows(s);
        ui::grid_label("Prossimo progressivo");
        // Variables, because DragScalar takes its limits by address. Their type must match the
        // ImGuiDataType given with them: ImGui reads as many bytes as the tag says, four for U32
        // here and one for U8 below.
        const std::uint32_t lo = 1, hi = 99999;
        // A quarter of a step per pixel: dragging 40 pixels moves the number by 10. AlwaysClamp
        // also holds a number typed with Ctrl+click within 1 to 99999.
        ImGui::DragScalar("##serial_next", ImGuiDataType_U32, &s.serial_next, 0.25f, &lo, &hi, "%u",
                          ImGuiSliderFlags_AlwaysClamp);
        ui::grid_label("Cifre");
        // Five digits are enough for the largest serial the control above allows, 99999.
        const std::uint8_t dlo = 1, dhi = 5;
        ImGui::DragScalar("##serial_digits", ImGuiDataType_U8, &s.serial_digits, 0.25f, &dlo, &dhi,
                          "%u", ImGuiSliderFlags_AlwaysClamp);
        ui::tooltip("3 cifre: 1 diventa 001");
        ImGui::EndTable();
    }
    // Restarts the serial and turns contest mode on, but keeps the contest's name. As the text
    // below says, duplicates go by name and band, so the operator has to change the name as well.
    if (ImGui::Button("Nuovo contest (il progressivo riparte da 1)")) {
        s.serial_next = 1;
        s.contest_mode = true;
    }
    ui::text_wrapped(
        "I doppi si controllano per nome del contest e banda: cambia il nome per un contest nuovo. "
        "«Esporta contest in Cabrillo» (menu File) crea il file da inviare agli organizzatori.");
    cabrillo_fields(s.cabrillo);
    // Without a files object there is no path to show, so the text falls back to general words.
    const std::string folder = contest.files ? contest.files->folder().string() : std::string("la cartella dei dati");
    ui::text_wrapped("Paesi e super check partial: metti cty.dat (da country-files.com) e MASTER.SCP in " + folder +
                     "; si rileggono da soli quando cambiano.");
}

// `contest` says which list is being edited and is kept in the window's state; it is separate from
// the setting contest_mode, so either list can be edited in either mode.
void macro_page(Settings& s, bool& contest) {
    ui::text("Quali macro:");
    ImGui::SameLine();
    // Sized to its text: by default a Selectable takes the rest of the row and would leave no room
    // for the second one.
    if (ImGui::Selectable("Normali", !contest, 0, ImGui::CalcTextSize("Normali"))) contest = false;
    ImGui::SameLine();
    // What follows "##" is not shown but counts for the ID, which keeps this entry apart from
    // others labelled "Contest", such as the tab. The size is measured without it.
    if (ImGui::Selectable("Contest##list", contest, 0, ImGui::CalcTextSize("Contest")))
        contest = true;
    ui::strong(contest ? "Macro contest (F1–F8)" : "Macro (F1–F8)");
    ui::text_wrapped("Variabili: <MYCALL> <MYNAME> <MYQTH> <CALL> <NAME> <RST> <UTC> <DATE>, <NR> "
                     "progressivo da "
                     "inviare, <RNR> progressivo ricevuto, <CONTEST>; <TX> inizia e <RX> chiude la "
                     "trasmissione, "
                     "<LOG> salva il QSO e passa al numero successivo");
    // A reference, so the fields below edit the settings themselves. It is bound after the two
    // choices above, so a switch shows the other list at once.
    std::vector<Macro>& list = contest ? s.contest_macros : s.macros;
    // Replaces the whole list in view, labels and texts alike, and leaves the other list alone. It
    // comes before the loop, which then runs over the new entries.
    if (ImGui::Button("Ripristina le macro predefinite"))
        list = contest ? default_contest_macros() : default_macros();
    // Row 0 of either list would otherwise have the same ID, and ImGui could carry the state of a
    // field being edited from one list over to the other.
    ImGui::PushID(contest ? "contest" : "normal");
    for (std::size_t i = 0; i < list.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        ImGui::AlignTextToFramePadding();
        // Built by appending: GCC 12 at -O3 warns falsely on "F" + std::string.
        std::string key(1, 'F');
        // Keys count from 1: entry 0 is F1.
        key += std::to_string(i + 1);
        ui::text(key);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120.0f);
        ui::input_text("##label", list[i].label, "nome del pulsante");
        ImGui::PushFont(ui::font(true, 12));
        // Two lines of text plus the padding above and below. Measured after PushFont, because the
        // line height must be that of the macro font.
        const float rows = ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2;
        // A width of -FLT_MIN stretches the field to the right edge of the window.
        ui::input_multiline("##text", list[i].text, ImVec2(-FLT_MIN, rows));
        ImGui::PopFont();
        ImGui::PopID();
    }
    ImGui::PopID();
}

} // namespace

// Draws the window while it is open: the tab row first, which may change win.tab, then the one
// page it names. Pages write straight into the settings; what needs more than that is returned as
// requests for the caller, and only the audio and radio pages fill them in.
SettingsWindow::Requests ui::settings_window(SettingsWindow& win, Settings& s, const Platform& platform,
                                             RadioControl& radio, const ContestPart& contest) {
    SettingsWindow::Requests req;
    if (!win.open) return req;
    const float display_h = ImGui::GetIO().DisplaySize.y;
    // Must come before the window begins, as it applies to the next one. The height is capped at
    // 90 less than the display's, but never below 250: a display of 1080 gives 990, one of 300
    // gives 250 rather than 210.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(FLT_MAX, std::max(display_h - 90.0f, 250.0f)));
    if (ui::begin_floating("⚙ Impostazioni", &win.open, ImVec2(220, 70), 500)) {
        tab_row(win.tab);
        ImGui::Separator();
        switch (win.tab) {
        case SettingsTab::Station:
            station_page(s);
            break;
        case SettingsTab::Audio:
            req = audio_page(s, platform.audio);
            break;
        case SettingsTab::Transmit:
            transmit_page(s, platform.keying, win.port_typed);
            break;
        case SettingsTab::Contest:
            contest_page(s, contest);
            break;
        case SettingsTab::Macros:
            macro_page(s, win.edit_contest_macros);
            break;
        case SettingsTab::Radio:
            req = radio_page(win, s, radio, platform.keying);
            break;
        }
    }
    // Outside the `if` on purpose: ImGui wants End for every Begin, even when the window is
    // collapsed and Begin returned false.
    ImGui::End();
    return req;
}

} // namespace zeb
