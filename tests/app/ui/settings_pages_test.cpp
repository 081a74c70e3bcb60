// The settings window's pages: each control writes its member, the tab row,
// and the two requests of the audio page.
#include "app/ui/ui_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace zeb::test {
namespace {

// Restricts lookups to the settings window, so an item with the same label in another window is
// not taken by mistake.
constexpr const char* TITLE = "⚙ Impostazioni";

// The application with its settings window already open on one page. The state is set directly
// rather than through clicks, and the frames of settle() let the window be laid out before a test
// looks for its controls.
struct SettingsUi : UiApp {
    explicit SettingsUi(SettingsTab tab, LaunchOptions launch = {}) : UiApp(launch) {
        app->settings_window.open = true;
        app->settings_window.tab = tab;
        settle();
    }
    // Opens the combo box `combo` and picks `entry` in its list.
    bool choose(const char* combo, const char* entry) {
        if (!click(combo, TITLE)) return false;
        // The list exists only once it has been drawn, so a frame must pass before its entry can
        // be found. Dear ImGui draws it in a popup window of its own, which is why the entry is
        // looked up without the title.
        frame();
        return click(entry);
    }
    // Fixes the window for the inherited function. The qualified call is needed because this
    // overload hides the base one.
    bool type_into(const char* field, const std::string& typed) { return UiApp::type_into(field, typed, TITLE); }
};

// One control acted on, and what it must leave in the settings.
struct Binding {
    const char* what;
    // Returns false when the control could not be found, which the table runner reports apart from
    // a wrong value.
    std::function<bool(SettingsUi&)> act;
    // Must be false on the starting settings and true after the action.
    std::function<bool(const Settings&)> written;
};

// Runs every row on a fresh application, so no row sees what an earlier one changed. The predicate
// is tested before the action too: a row whose expected value equals the default would otherwise
// pass even with a dead control. The ASSERTs leave the function at the first such failure, so
// later rows are not run.
void run_bindings(SettingsTab tab, const std::vector<Binding>& table) {
    for (const Binding& b : table) {
        SCOPED_TRACE(b.what);
        SettingsUi ui(tab);
        ASSERT_FALSE(b.written(ui.app->settings)) << "already so before the control was used";
        ASSERT_TRUE(b.act(ui)) << "control not found";
        EXPECT_TRUE(b.written(ui.app->settings));
    }
}

// These three helpers build the actions of the tables. The lambdas keep only the pointers, so the
// strings passed in must outlive the table, as literals do.
auto click_on(const char* label) {
    return [label](SettingsUi& ui) { return ui.click(label, TITLE); };
}
auto choose(const char* combo, const char* entry) {
    return [combo, entry](SettingsUi& ui) { return ui.choose(combo, entry); };
}
auto type_into(const char* field, const char* typed) {
    return [field, typed](SettingsUi& ui) { return ui.type_into(field, typed); };
}

// Timestamps start on and autosave starts off, so one click has to leave them the opposite way
// round; the predicates follow from that.
TEST(SettingsPages, StationControlsWriteTheirMembers) {
    run_bindings(
        SettingsTab::Station,
        {
            {"call", type_into("##my_call", "IZ9XYZ"),
             [](const Settings& s) { return s.my_call == "IZ9XYZ"; }},
            {"name", type_into("##my_name", "Gino"),
             [](const Settings& s) { return s.my_name == "Gino"; }},
            {"qth", type_into("##my_qth", "bari"),
             [](const Settings& s) { return s.my_qth == "bari"; }},
            {"code", choose("##code", "ITA2 (europeo)"),
             [](const Settings& s) { return s.codeset == CodeSet::Ita2; }},
            {"timestamps", click_on("Ora UTC all'inizio di ogni ricezione"),
             [](const Settings& s) { return !s.timestamps; }},
            {"autosave", click_on("Salva automaticamente il testo ricevuto (cartella dati)"),
             [](const Settings& s) { return s.autosave_text; }},
        });
}

TEST(SettingsPages, AudioControlsWriteTheirMembers) {
    run_bindings(SettingsTab::Audio,
                 {
                     {"input", choose("##in", "Finto ingresso"),
                      [](const Settings& s) { return s.input_device == "Finto ingresso"; }},
                     {"output", choose("##out", "Finta uscita"),
                      [](const Settings& s) { return s.output_device == "Finta uscita"; }},
                     {"level",
                      [](SettingsUi& ui) {
                          // The slider has no entry to pick, so the click lands one pixel inside
                          // its right edge, at half its height. That should give nearly full
                          // level, and the predicate accepts anything above 0.95 up to 1.0 instead
                          // of an exact value.
                          const auto slider = find_item("##tx_level", TITLE);
                          if (!slider) return false;
                          ui.h.click(ui.draw, ImVec2(slider->max.x - 1, slider->center().y));
                          return true;
                      },
                      [](const Settings& s) { return s.tx_level > 0.95f && s.tx_level <= 1.0f; }},
                 });
}

TEST(SettingsPages, TransmitControlsWriteTheirMembers) {
    run_bindings(
        SettingsTab::Transmit,
        {
            {"txport", choose("##txport", "Solo FSK su COM (TxD), niente audio"),
             [](const Settings& s) { return s.tx_port == TxPort::Com; }},
            {"port", choose("##pttp", "COM3"),
             [](const Settings& s) { return s.ptt_port == "COM3"; }},
            {"ptt line", click_on("Entrambe"),
             [](const Settings& s) { return s.ptt_line == PttLine::Both; }},
            {"ptt invert", click_on("Invertita"), [](const Settings& s) { return s.ptt_invert; }},
            {"diddle", click_on("Diddle (LTRS) quando non c'è testo da inviare"),
             [](const Settings& s) { return !s.diddle; }},
        });
}

TEST(SettingsPages, FskLineAndPttLineChooseApart) {
    // Both rows offer RTS and DTR; each button belongs to its own row.
    struct Case {
        const char* label;
        FskLine fsk;
    } cases[] = {{"RTS", FskLine::Rts}, {"DTR", FskLine::Dtr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsUi ui(SettingsTab::Transmit);
        // A COM port together with the software method is what makes the FSK line row appear;
        // without it only the PTT row would offer these labels.
        ui.app->settings.tx_port = TxPort::SoundAndCom;
        ui.app->settings.fsk_method = FskMethod::Software;
        // Neither RTS nor DTR alone, so a click that reached the PTT row by mistake would change
        // this value and be noticed.
        ui.app->settings.ptt_line = PttLine::Both;
        ui.settle();
        std::vector<ItemInfo> found = find_items(c.label, TITLE);
        ASSERT_EQ(found.size(), 2u) << "one in the PTT row, one in the FSK row";
        // Dear ImGui tells controls apart by id, not by caption. Two buttons with the same label
        // in one window need different ids, or a click could act on the wrong one.
        EXPECT_NE(found[0].id, found[1].id);
        // Screen y grows downwards, so the larger value is the lower row, the FSK one.
        const ItemInfo& fsk_row = found[0].min.y > found[1].min.y ? found[0] : found[1];
        ui.h.click(ui.draw, fsk_row.center());
        EXPECT_EQ(ui.app->settings.fsk_line, c.fsk);
        EXPECT_EQ(ui.app->settings.ptt_line, PttLine::Both) << "the PTT row stays as it was";
    }
}

TEST(SettingsPages, ContestControlsWriteTheirMembers) {
    run_bindings(
        SettingsTab::Contest,
        {
            {"mode", click_on("attiva (macro contest e progressivi)"),
             [](const Settings& s) { return s.contest_mode; }},
            {"autofill", click_on("nominativo e progressivo ricevuto dal testo decodificato"),
             [](const Settings& s) { return !s.contest_autofill; }},
            {"name", type_into("##contest_name", "CQ WW RTTY"),
             [](const Settings& s) { return s.contest_name == "CQ WW RTTY"; }},
            {"new contest",
             [](SettingsUi& ui) {
                 // Set inside the action, after the runner's first check, so the return to 1 is a
                 // visible change. The button must also switch contest mode on, which is what
                 // makes the predicate false at the start.
                 ui.app->settings.serial_next = 57;
                 return ui.click("Nuovo contest (il progressivo riparte da 1)", TITLE);
             },
             [](const Settings& s) { return s.serial_next == 1 && s.contest_mode; }},
        });
}

TEST(SettingsPages, MacroEditorEditsTheChosenList) {
    run_bindings(SettingsTab::Macros,
                 {
                     {"normal label", type_into("##label", "CQ!"),
                      [](const Settings& s) { return s.macros[0].label == "CQ!"; }},
                     {"contest label",
                      [](SettingsUi& ui) {
                          // Switches the editor to the contest list first; the label field then
                          // edits that list. The predicate also checks that the normal list still
                          // has its own first label.
                          return ui.click("Contest##list", TITLE) &&
                                 ui.type_into("##label", "TEST");
                      },
                      [](const Settings& s) {
                          return s.contest_macros[0].label == "TEST" && s.macros[0].label == "CQ";
                      }},
                     {"restore",
                      [](SettingsUi& ui) {
                          // Damages both lists while the editor shows the normal one. Only the
                          // shown list may be restored, so the contest list has to stay empty.
                          ui.app->settings.macros.resize(2);
                          ui.app->settings.contest_macros.clear();
                          return ui.click("Ripristina le macro predefinite", TITLE);
                      },
                      [](const Settings& s) {
                          return s.macros == default_macros() && s.contest_macros.empty();
                      }},
                 });
}

TEST(SettingsPages, TransmitRowsAndWarningFollowTheKeyingChoices) {
    struct Case {
        TxPort port;
        FskMethod method;
        FskLine fsk;
        PttLine ptt;
        bool method_row, line_row, warning;
    };
    // The method row needs a port that uses COM, and the line row also needs the software method.
    // The warning appears when the PTT uses the chosen FSK line: Both covers RTS and DTR, so it
    // clashes with DTR but not with TxD. In the UART row both lines are RTS, yet nothing is warned
    // about because the line choice is not in use.
    const Case cases[] = {
        {TxPort::Sound, FskMethod::Software, FskLine::Rts, PttLine::Rts, false, false, false},
        {TxPort::SoundAndCom, FskMethod::Uart, FskLine::Rts, PttLine::Rts, true, false, false},
        {TxPort::Com, FskMethod::Software, FskLine::TxD, PttLine::Both, true, true, false},
        {TxPort::Com, FskMethod::Software, FskLine::Dtr, PttLine::Both, true, true, true},
        {TxPort::Com, FskMethod::Software, FskLine::Rts, PttLine::Dtr, true, true, false},
    };
    // One application serves all cases, so each must set all four values; rows and warning have to
    // disappear again as well as appear.
    SettingsUi ui(SettingsTab::Transmit);
    for (const Case& c : cases) {
        // Puts the three enum values side by side as decimal digits, so a failure shows which
        // combination it came from.
        SCOPED_TRACE(static_cast<int>(c.port) * 100 + static_cast<int>(c.fsk) * 10 +
                     static_cast<int>(c.ptt));
        Settings& s = ui.app->settings;
        s.tx_port = c.port;
        s.fsk_method = c.method;
        s.fsk_line = c.fsk;
        s.ptt_line = c.ptt;
        ui.frame();
        EXPECT_EQ(find_item("##fskm", TITLE).has_value(), c.method_row);
        EXPECT_EQ(find_item("Inv. FSK", TITLE).has_value(), c.line_row);
        const auto warning =
            find_text("La linea FSK e quella del PTT devono essere diverse.", TITLE);
        EXPECT_EQ(warning.has_value(), c.warning);
        if (warning) {
            EXPECT_EQ(warning->colour, ui::rgb(255, 140, 90));
        }
        EXPECT_TRUE(find_text("Con «Solo FSK su COM» la radio", TITLE));
    }
}

TEST(SettingsPages, SavedPortNotInTheListStillShows) {
    SettingsUi ui(SettingsTab::Transmit);
    // A port saved earlier may be absent from the current list; the page must show the stored name
    // rather than a blank or another port.
    ui.app->settings.ptt_port = "/dev/ttyUSB0";
    EXPECT_NE(ui.text().find("/dev/ttyUSB0"), std::string::npos);
    ui.app->settings.ptt_port.reset();
    EXPECT_NE(ui.text().find("Nessuno (VOX)"), std::string::npos);
}

TEST(SettingsPages, DefaultDeviceStoresNoName) {
    SettingsUi ui(SettingsTab::Audio);
    // Starts from a named device, so picking the default has to clear something.
    ui.app->settings.input_device = "Finto ingresso";
    ui.frame();
    ASSERT_TRUE(ui.choose("##in", "Predefinito"));
    // The default is stored as an absent name; the caption of the entry must not end up in the
    // settings.
    EXPECT_FALSE(ui.app->settings.input_device.has_value());
}

TEST(SettingsPages, DeviceListsAreReadEveryFrame) {
    SettingsUi ui(SettingsTab::Audio);
    // Added after the window has been drawn, so a list read once at opening would lack it.
    ui.hp.fakes.audio.inputs.push_back("Scheda USB");
    ASSERT_TRUE(ui.choose("##in", "Scheda USB"));
    EXPECT_EQ(ui.app->settings.input_device, "Scheda USB");
}

TEST(SettingsPages, InputChangeReopensTheInputOutputChangeDropsTheOutput) {
    SettingsUi ui(SettingsTab::Audio);
    FakeAudioHost& audio = ui.hp.fakes.audio;
    // The input may have been opened during start-up, so later checks count from here.
    const int opens = audio.input_opens;
    ui.app->tx.output = std::make_unique<FakePlayback>();
    ASSERT_TRUE(ui.choose("##in", "Finto ingresso"));
    EXPECT_EQ(audio.input_opens, opens + 1);
    EXPECT_NE(ui.app->tx.output, nullptr) << "the input choice leaves the output alone";
    ASSERT_TRUE(ui.choose("##out", "Finta uscita"));
    EXPECT_EQ(ui.app->tx.output, nullptr);
    // The count has not moved since the input choice: changing the output must not reopen the
    // input.
    EXPECT_EQ(audio.input_opens, opens + 1);
    // Choosing the entry already chosen changes nothing and asks for nothing.
    ASSERT_TRUE(ui.choose("##in", "Finto ingresso"));
    EXPECT_EQ(audio.input_opens, opens + 1);
}

TEST(SettingsPages, AnotherOutputDuringATransmissionEndsItFirst) {
    SettingsUi ui(SettingsTab::Audio);
    ui.app->start_tx();
    ASSERT_TRUE(ui.app->tx.transmitting);
    ui.app->tx.queue_text("CQ CQ CQ DE QQ1ME QQ1ME QQ1ME PSE K\n");
    ui.settle();
    const std::size_t queued = ui.app->tx.tx_queue.size();
    // The text has 36 characters, and more than 20 must still be waiting; otherwise the empty
    // queue checked below could simply mean that everything had been sent.
    ASSERT_GT(queued, 20u);
    ASSERT_TRUE(ui.choose("##out", "Finta uscita"));
    EXPECT_FALSE(ui.app->tx.transmitting);
    EXPECT_TRUE(ui.app->tx.tx_queue.empty()) << "nothing echoed as if sent";
    EXPECT_EQ(ui.app->tx.output, nullptr);
    // Further frames give the application the chance to restart, which it must not take.
    ui.settle();
    EXPECT_FALSE(ui.app->tx.transmitting) << "and it does not start again by itself";
}

TEST(SettingsPages, APortTheListLacksCanBeTypedAndIsUsed) {
    SettingsUi ui(SettingsTab::Transmit);
    ASSERT_TRUE(ui.click("##pttp", TITLE));
    ui.frame();
    // The typing field belongs to the open list, not to the settings window, so no title is given.
    ASSERT_TRUE(ui.click("##port_typed"));
    FrameInput in;
    // The spaces at both ends must not reach the stored port name.
    in.text = " /dev/pts/7 ";
    ui.frame(in);
    ui.keys({keys::Enter});
    ui.frame();
    EXPECT_EQ(ui.app->settings.ptt_port, "/dev/pts/7");
    EXPECT_FALSE(find_item("##port_typed")) << "the list closes";
    // The message on the port topic carries the typed name, which shows that the transmission
    // really used the setting and not only that it was stored.
    ui.app->start_tx(); // the transmission asks for that port
    EXPECT_NE(ui.app->messages.text(Topic::Port).find("Porta /dev/pts/7 "), std::string_view::npos)
        << ui.app->messages.text(Topic::Port);
}

TEST(SettingsPages, TabRowSelectsAndThePageIsKeptWhileClosed) {
    SettingsUi ui(SettingsTab::Station);
    ASSERT_TRUE(ui.click("Contest", TITLE));
    EXPECT_EQ(ui.app->settings_window.tab, SettingsTab::Contest);
    // Closes and reopens through the flag alone, leaving the tab untouched, so the page shown
    // afterwards comes from the remembered choice.
    ui.app->settings_window.open = false;
    ui.settle();
    ui.app->settings_window.open = true;
    ui.settle();
    EXPECT_TRUE(find_text("Nome del contest", TITLE));
    EXPECT_FALSE(find_text("Il mio nominativo", TITLE));
}

TEST(SettingsPages, ShowMacrosStartsOnTheMacroPage) {
    LaunchOptions l;
    l.show_macros = true;
    // The plain application is used because SettingsUi would open the window by itself and hide
    // whether the launch option does.
    UiApp ui(l);
    EXPECT_TRUE(ui.app->settings_window.open);
    ui.frame();
    EXPECT_TRUE(find_item("Ripristina le macro predefinite", TITLE));
}

TEST(SettingsPages, NarrowWindowWrapsTheTabRow) {
    SettingsUi ui(SettingsTab::Station);
    // Both tabs share one y at the default width, which gives the later comparison its meaning.
    const float one_row = find_item("Macro", TITLE)->min.y;
    EXPECT_EQ(find_item("Stazione", TITLE)->min.y, one_row);
    // 200 points are too few for all the tabs side by side, so the last ones have to move to a
    // lower row, with a larger y.
    ImGui::SetWindowSize(TITLE, ImVec2(200, 400));
    ui.settle();
    EXPECT_GT(find_item("Macro", TITLE)->min.y, find_item("Stazione", TITLE)->min.y);
}

} // namespace
} // namespace zeb::test
