// The main window: theme, top bar, source and contest switches, File menu,
// recording indicator and the placement of the areas.
#include "app/ui/ui_env.h"

#include "wav/wav.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

namespace zeb::test {
namespace {

// Compares the style of the current ImGui context channel by channel, so a UiApp has to be alive
// when it is called. The checks don't stop at the first mismatch: one run lists each wrong channel
// along with the role given in what.
void expect_colour(ImGuiCol col, ImVec4 want, const char* what) {
    const ImVec4 got = ImGui::GetStyle().Colors[col];
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
}

// Fills a style object of its own. StyleColorsLight called without an argument would repaint the
// live style, and the colours under test would then be compared with themselves.
ImVec4 light_base(ImGuiCol col) {
    ImGuiStyle base;
    ImGui::StyleColorsLight(&base);
    return base.Colors[col];
}

// Holds for the live style right after apply_theme, with no frame needed in between. The dark
// theme replaces five colours with its own. The light theme is expected to keep the library's
// light values even for those five, so the table's dark column is ignored when dark is false.
void expect_theme(bool dark) {
    struct Item {
        ImGuiCol col;
        const char* what;
        ImVec4 dark;
    };
    const Item items[] = {
        {ImGuiCol_WindowBg, "panel background", ui::rgbv(22, 26, 34)},
        {ImGuiCol_PopupBg, "window background", ui::rgbv(28, 33, 43)},
        {ImGuiCol_FrameBg, "sunken areas", ui::rgbv(14, 17, 23)},
        {ImGuiCol_TextSelectedBg, "selection", ui::rgbv(40, 110, 200)},
        {ImGuiCol_Header, "selected choice", ui::rgbv(40, 110, 200)},
    };
    for (const Item& it : items)
        expect_colour(it.col, dark ? it.dark : light_base(it.col), it.what);
    // Everything else is the base palette.
    ImGuiStyle base;
    // A newly constructed ImGuiStyle already carries the library's dark palette, so only the light
    // case has to load another one.
    if (!dark) ImGui::StyleColorsLight(&base);
    expect_colour(ImGuiCol_Text, base.Colors[ImGuiCol_Text], "text");
    expect_colour(ImGuiCol_Button, base.Colors[ImGuiCol_Button], "button");

    const ImGuiStyle& st = ImGui::GetStyle();
    // The shape values don't depend on the flag: both themes must set the same rounding and
    // spacing. They are small whole numbers, which a float holds exactly, so plain equality is
    // enough.
    EXPECT_EQ(st.FrameRounding, 6.0f);
    EXPECT_EQ(st.GrabRounding, 6.0f);
    EXPECT_EQ(st.ItemSpacing.x, 8.0f);
    EXPECT_EQ(st.ItemSpacing.y, 6.0f);
    EXPECT_EQ(st.FramePadding.x, 8.0f);
    EXPECT_EQ(st.FramePadding.y, 4.0f);
}

TEST(Theme, ColoursRadiusAndSpacingOfBothThemes) {
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Each theme gets a new app, so that nothing left in the style by the first pass can make
        // the second one succeed.
        UiApp ui;
        ui.app->settings.dark = dark;
        zeb::ui::apply_theme(ui.app->settings.dark);
        expect_theme(dark);
    }
}

TEST(Theme, ButtonSwitchesThemeAtOnce) {
    UiApp ui;
    // A new app starts dark, which is why the button first carries the sun. The style is checked
    // straight after each click, before a further frame. The label needs that further frame,
    // because lookups read what was last drawn and the button was drawn with the old label before
    // it was pressed.
    expect_theme(true);
    ASSERT_TRUE(ui.click("☀"));
    EXPECT_FALSE(ui.app->settings.dark);
    expect_theme(false);
    ui.frame();
    EXPECT_FALSE(find_item("☀"));
    ASSERT_TRUE(ui.click("🌙"));
    EXPECT_TRUE(ui.app->settings.dark);
    expect_theme(true);
}

TEST(TopBar, ItemsFromLeftToRightOnOneRow) {
    UiApp ui;
    const char* order[] = {"File",       "⚙ Impostazioni", "📒 Registro (0)",
                           "❓ Guida",    "🎧 Scheda audio", "▶ Demo",
                           "###contest", "📁 File",         "☀"};
    // Starting values that let the first item through: its left edge is at least -1, and a y of 0
    // means that no row height has been taken yet. File then sets the row's centre, and the others
    // may differ from it by up to 6 points, since not all the items are equally tall.
    float x = -1;
    float y = 0;
    for (const char* label : order) {
        SCOPED_TRACE(label);
        auto item = find_item(label, "##top_bar");
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->visible);
        EXPECT_GE(item->min.x, x); // selectables reach into the spacing
        x = item->max.x;
        if (y == 0) y = item->center().y;
        EXPECT_NEAR(item->center().y, y, 6.0f);
    }
    // The theme button ends the row at the window's right edge.
    EXPECT_NEAR(find_item("☀")->max.x, 1360.0f - 8.0f, 2.0f);
    const std::string text = ui.text();
    EXPECT_NE(text.find("ZEB-TTY"), std::string::npos);
    EXPECT_NE(text.find("Sorgente:"), std::string::npos);
    EXPECT_NE(text.find("09:15:00 UTC"), std::string::npos); // the fake clock's time
    // No recorder exists in a new app, so the indicator must be absent. The search respects case,
    // so the log button's "Registro" doesn't match.
    EXPECT_EQ(text.find("REC"), std::string::npos);
}

TEST(TopBar, HoverTips) {
    struct Case {
        const char* item;
        const char* tip;
    };
    const Case cases[] = {
        {"###contest", "Modalità contest: numeri progressivi, macro contest, controllo dei doppi"},
        {"☀", "Tema chiaro/scuro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A new app for each item starts with the pointer elsewhere and no hover time already
        // counted.
        UiApp ui;
        EXPECT_FALSE(find_text(c.tip));
        auto item = find_item(c.item, "##top_bar");
        ASSERT_TRUE(item);
        // Not while the pointer passes by: after it has rested for a moment.
        ui.frame(FrameInput::at(item->center()));
        ui.frame(FrameInput::at(item->center()));
        EXPECT_FALSE(find_text(c.tip));
        // Two frames at rest were too few for the tip, and thirty more must be enough. If the
        // hover delay or the length of a test frame changes, this count has to keep covering the
        // delay.
        for (int i = 0; i < 30; ++i) ui.frame(FrameInput::at(item->center()));
        EXPECT_TRUE(find_text(c.tip)) << drawn_text();
        ui.frame(FrameInput::at(ImVec2(600, 400))); // away, and back: the wait starts again
        ui.frame(FrameInput::at(item->center()));
        EXPECT_FALSE(find_text(c.tip));
    }
}

// The program's version (the project's, CMakeLists.txt) where its name is.
TEST(TopBar, TheNameShowsTheVersionOnHover) {
    UiApp ui;
    // The bare name is on screen all the time, so only the version appended to it tells the tip
    // from the title.
    const std::string tip = std::string("ZEB-TTY ") + ZEB_PROJECT_VERSION;
    const auto name = find_text("ZEB-TTY", "##top_bar");
    ASSERT_TRUE(name);
    // A drawn text has a position but no rectangle to take a centre from. Ten points right and
    // eight down from its corner lands inside the letters.
    const ImVec2 on(name->pos.x + 10, name->pos.y + 8);
    for (int i = 0; i < 30; ++i) ui.frame(FrameInput::at(on));
    EXPECT_TRUE(find_text(tip)) << drawn_text();
}

TEST(TopBar, LogoIsUploadedOnceAndShownFirst) {
    UiApp ui;
    // Reads the host's upload list anew at each call, so the same lambda gives the count before
    // and after the second setup.
    const auto logo_uploads = [&] {
        std::vector<FakeWindowHost::Upload> out;
        for (const auto& u : ui.hp.window.uploads)
            if (u.id == ui.app->logo) out.push_back(u); // (the waterfall has its own texture)
        return out;
    };
    // Has to hold before the counts mean anything, because the lambda picks the uploads by this
    // id.
    ASSERT_NE(ui.app->logo, 0u);
    ASSERT_EQ(logo_uploads().size(), 1u);
    EXPECT_EQ(logo_uploads()[0].width, 128);
    EXPECT_EQ(logo_uploads()[0].height, 128);
    zeb::ui::setup(*ui.app); // a second call keeps the texture
    ui.frame();
    EXPECT_EQ(logo_uploads().size(), 1u);
    // The title follows the 30-point logo.
    ui.frame();
    auto title = find_text("ZEB-TTY", "##top_bar");
    ASSERT_TRUE(title);
    // Eight points of margin plus the logo's 30 put the earliest possible start of the title at
    // 38.
    EXPECT_GE(title->pos.x, 8.0f + 30.0f);
    EXPECT_EQ(title->colour, ui::rgb(255, 80, 90));
}

TEST(TopBar, LogButtonCountsTheEntries) {
    for (std::size_t n : {0u, 1u, 12u}) {
        SCOPED_TRACE(n);
        UiApp ui;
        ui.app->logbook.log = some_log(n);
        ui.frame();
        // The label is built while drawing, hence the frame after the log is replaced. Looking for
        // n + 1 as well catches a count that is one too high: with 12 entries, "(12)" must be
        // there and "(13)" must not.
        EXPECT_TRUE(find_item("📒 Registro (" + std::to_string(n) + ")"));
        EXPECT_EQ(find_items("📒 Registro (" + std::to_string(n + 1) + ")").size(), 0u);
    }
}

TEST(TopBar, ButtonsToggleTheirWindows) {
    struct Case {
        const char* button;
        const char* window;
        // Lambdas without captures convert to this plain function pointer. Returning a reference
        // gives the loop the flag inside the running app, so the same line can be used before and
        // after the second click.
        bool& (*flag)(RttyApp&); // the window's open flag
    };
    const Case cases[] = {
        {"⚙ Impostazioni", "⚙ Impostazioni", [](RttyApp& a) -> bool& { return a.settings_window.open; }},
        {"📒 Registro (0)", "📒 Registro QSO", [](RttyApp& a) -> bool& { return a.log_window.open; }},
        {"❓ Guida", "❓ Guida rapida", [](RttyApp& a) -> bool& { return a.guide_window.open; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        UiApp ui;
        ASSERT_TRUE(ui.click(c.button));
        EXPECT_TRUE(c.flag(*ui.app));
        // The click only sets the flag. The window itself appears in the next frame, and the
        // lookup needs it drawn.
        ui.frame();
        auto w = find_window(c.window);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->active);
        ASSERT_TRUE(ui.click(c.button)); // clicking again while open closes it
        EXPECT_FALSE(c.flag(*ui.app));
        ui.frame();
        // ImGui keeps its record of a window after the window stops being drawn, so closing shows
        // as an inactive window and not as a missing one.
        EXPECT_FALSE(find_window(c.window)->active);
    }
}

TEST(TopBar, ContestSwitchTogglesContestMode) {
    UiApp ui;
    EXPECT_NE(ui.text().find("Contest"), std::string::npos);
    // ImGui takes the identity from the part after ###, so the same lookup finds the switch
    // although its visible text changes from "Contest" to "CONTEST".
    ASSERT_TRUE(ui.click("###contest"));
    EXPECT_TRUE(ui.app->settings.contest_mode);
    ui.frame();
    auto on = find_text("CONTEST", "##top_bar");
    ASSERT_TRUE(on);
    EXPECT_EQ(on->colour, ui::rgb(255, 80, 90));
    ASSERT_TRUE(ui.click("###contest"));
    EXPECT_FALSE(ui.app->settings.contest_mode);
}

TEST(TopBar, RecordingIndicatorShowsWholeSeconds) {
    // The shown value is samples / 11025 rounded to the nearest second. The last two cases lie on
    // either side of the halfway point, 16537.5 samples: cutting off the fraction would turn the
    // final one into 1s.
    struct Case {
        std::uint32_t samples;
        const char* shown;
    };
    const Case cases[] = {
        {0, "⏺ REC 0s"},
        {3 * 11025, "⏺ REC 3s"},
        {16537, "⏺ REC 1s"}, // 1.49995 s
        {16538, "⏺ REC 2s"}, // 1.50004 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        UiApp ui;
        auto w = WavWriter::create(ui.dir.root() / "rec.wav");
        ASSERT_TRUE(w.ok());
        // The result is checked first, then its writer is moved into the app, which owns the
        // recording from here on. Only the number of samples matters to the indicator, so silence
        // will do.
        ui.app->sources.recorder.emplace(std::move(w).value());
        ui.app->sources.recorder->write(std::vector<float>(c.samples, 0.0f));
        ui.frame();
        auto shown = find_text(c.shown, "##top_bar");
        ASSERT_TRUE(shown) << drawn_text();
        // find_text is satisfied by part of a text. Comparing the whole string also rejects
        // anything drawn after the seconds.
        EXPECT_EQ(shown->text, c.shown);
        EXPECT_EQ(shown->colour, ui::rgb(255, 80, 80));
    }
}

// ---- source switch ----

TEST(Source, BackToTheSoundCardDoesNotReopenAnOpenInput) {
    struct Case {
        const char* name;
        bool input_fails;
        int opens_after;
    };
    // The count includes the attempt made at start. An input that opened then is kept, so it stays
    // at 1. One that failed is tried again on the way back from the demo, which makes 2, even
    // though the device is still missing.
    const Case cases[] = {{"input open", false, 1}, {"input failed at start", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiApp ui;
        if (c.input_fails) {
            // Start again on a host whose device is missing.
            ui.app.reset();
            ui.hp.fakes.audio.input_error = "dispositivo assente";
            ui.hp.fakes.audio.input_opens = 0;
            ui.app = std::make_unique<RttyApp>(ui.hp.platform(), LaunchOptions{});
            zeb::ui::setup(*ui.app);
            ui.settle();
        }
        ASSERT_TRUE(ui.click("▶ Demo"));
        EXPECT_EQ(ui.app->sources.source, Source::Demo);
        ASSERT_TRUE(ui.click("🎧 Scheda audio"));
        EXPECT_EQ(ui.app->sources.source, Source::SoundCard);
        EXPECT_EQ(ui.hp.fakes.audio.input_opens, c.opens_after);
    }
}

TEST(Source, ReselectingDemoRestartsTheGeneratorButNotTheTexts) {
    UiApp ui;
    ASSERT_TRUE(ui.click("▶ Demo"));
    // Thirty steps of 0.2 s let six seconds pass on the fake clock, long enough for the demo to
    // move on to a later text. With the index still at 0, a restart of the texts would go
    // unnoticed, hence the assertion below.
    for (int i = 0; i < 30; ++i) {
        ui.hp.fakes.clock.advance(0.2);
        ui.frame();
    }
    const std::uint64_t texts = ui.app->sources.demo_index;
    ASSERT_GT(texts, 0u);
    ASSERT_TRUE(ui.click("🎧 Scheda audio"));
    ASSERT_TRUE(ui.click("▶ Demo"));

    ScopedDataDir fresh_dir; // a first start of its own
    RttyApp fresh(ui.hp.platform(), LaunchOptions{});
    // This app has never played the demo, so its modulator after the reset is the reference for a
    // restarted one. The clock doesn't advance between the reselection and the comparison, which
    // is why even the phase can be compared exactly.
    fresh.sources.reset_demo();
    EXPECT_EQ(ui.app->sources.demo_index, texts);
    EXPECT_EQ(ui.app->sources.demo_mod.bits.size(), fresh.sources.demo_mod.bits.size());
    EXPECT_EQ(ui.app->sources.demo_mod.level, fresh.sources.demo_mod.level);
    EXPECT_EQ(ui.app->sources.demo_mod.phase, fresh.sources.demo_mod.phase);
    EXPECT_EQ(ui.app->sources.demo_mod.mark, 2131);
}

TEST(Source, FileChoice) {
    struct Case {
        const char* name;
        bool file_loaded;
        Source start;
        Source after;
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"no file, dialog cancelled, from the sound card", false, Source::SoundCard,
         Source::SoundCard, 1},
        {"no file, dialog cancelled, from the demo", false, Source::Demo, Source::Demo, 1},
        {"a file already loaded", true, Source::Demo, Source::File, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiApp ui;
        if (c.file_loaded) ui.app->sources.file_samples = FileAudio(std::vector<float>(1000, 0.0f));
        // Sets the starting source directly, so the recorded dialogs can come only from the click
        // that follows.
        ui.app->set_source(c.start);
        ui.frame();
        ASSERT_TRUE(ui.click("📁 File"));
        EXPECT_EQ(ui.app->sources.source, c.after);
        ASSERT_EQ(ui.hp.fakes.dialogs.calls.size(), c.dialogs);
        // With a file loaded there is no call to look at, and indexing the empty list would be
        // undefined. Otherwise the one dialog must be for opening.
        if (c.dialogs) {
            EXPECT_FALSE(ui.hp.fakes.dialogs.calls[0].save);
        }
    }
}

// ---- File menu ----

TEST(FileMenu, EntriesStartTheirOperationsAfterTheMenuCloses) {
    // The zeros count as much as the ones: each entry must start its own operation and none of the
    // others.
    struct Case {
        const char* entry;
        int dialogs_open, dialogs_save, close_requests;
    };
    const Case cases[] = {
        {"📂 Apri registrazione WAV…", 1, 0, 0},
        {"⏺ Registra l'audio ricevuto…", 0, 1, 0},
        {"💾 Salva il testo ricevuto…", 0, 1, 0},
        {"Esci", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        UiApp ui;
        ASSERT_TRUE(ui.click("File", "##top_bar"));
        ui.frame(); // the menu finds its size
        ASSERT_TRUE(find_item(c.entry)) << "menu not open";
        ASSERT_TRUE(ui.click(c.entry));
        int open = 0, save = 0;
        for (const auto& call : ui.hp.fakes.dialogs.calls)
            (call.save ? save : open)++;
        EXPECT_EQ(open, c.dialogs_open);
        EXPECT_EQ(save, c.dialogs_save);
        // "Esci" only asks the host to close. The app is still running afterwards and can draw the
        // next frame.
        EXPECT_EQ(ui.hp.window.close_requests, c.close_requests);
        ui.frame();
        EXPECT_FALSE(find_item(c.entry)) << "menu still open";
    }
}

TEST(FileMenu, RecordEntryFollowsTheRecorder) {
    UiApp ui;
    ASSERT_TRUE(ui.click("File", "##top_bar"));
    ui.frame();
    EXPECT_TRUE(find_item("⏺ Registra l'audio ricevuto…"));
    EXPECT_FALSE(find_item("⏹ Ferma registrazione"));
    auto w = WavWriter::create(ui.dir.root() / "rec.wav");
    ASSERT_TRUE(w.ok());
    // The recording starts while the menu is open: the entry has to change in the next frame
    // without the menu being opened again.
    ui.app->sources.recorder.emplace(std::move(w).value());
    ui.frame();
    EXPECT_TRUE(find_item("⏹ Ferma registrazione"));
    ASSERT_TRUE(ui.click("⏹ Ferma registrazione"));
    EXPECT_FALSE(ui.app->sources.recorder.has_value());
}

// ---- areas ----

TEST(Layout, AreasTileTheWindow) {
    UiApp ui;
    // The two messages have different topics, so that the second doesn't take the place of the
    // first. Their order here is the order expected on screen at the end.
    ui.app->messages.set(Topic::Action, "Segnale trovato");
    ui.app->messages.error(Topic::Input, "Scheda audio non disponibile: prova");
    const std::string text = ui.text();
    auto top = find_window("##top_bar");
    auto bottom = find_window("##transmit_panel");
    auto side = find_window("##control_panel");
    auto centre = find_window("##central_area");
    ASSERT_TRUE(top && bottom && side && centre);

    EXPECT_EQ(top->pos.y, 0);
    EXPECT_EQ(top->size.x, 1360);
    EXPECT_EQ(bottom->pos.y + bottom->size.y, 860);
    EXPECT_EQ(bottom->size.x, 1360);
    EXPECT_EQ(side->size.x, 310);
    EXPECT_EQ(side->pos.x + side->size.x, 1360);
    EXPECT_EQ(centre->pos.x, 0);
    EXPECT_EQ(centre->size.x, 1360 - 310);
    // Both middle areas must begin exactly where the top bar ends and stop exactly where the
    // transmit panel begins, so a change in either bar's height can leave neither a gap nor an
    // overlap.
    for (const auto& area : {*side, *centre}) {
        EXPECT_EQ(area.pos.y, top->size.y);
        EXPECT_EQ(area.pos.y + area.size.y, bottom->pos.y);
    }
    auto status = find_text("Segnale trovato", "##control_panel");
    auto error = find_text("Scheda audio non disponibile: prova", "##control_panel");
    ASSERT_TRUE(status && error) << text;
    EXPECT_EQ(error->colour, ui::rgb(255, 140, 90));
    EXPECT_LT(status->pos.y, error->pos.y);
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

// The narrowest main window, contest on and a recording running: the clock
// and the theme button still end inside the bar, after everything else.
TEST(TopBar, RightEndStaysVisibleAtTheMinimumWindowSize) {
    for (float width : {1000.0f, 1360.0f}) {
        SCOPED_TRACE(width);
        // Declared before ui and therefore destroyed after it: the folder outlives the recorder
        // that has a file open in it.
        ScopedDataDir out;
        UiApp ui(LaunchOptions{}, ImVec2(width, 640));
        ui.app->settings.contest_mode = true;
        auto w = WavWriter::create(out.root() / "rec.wav");
        ASSERT_TRUE(w.ok());
        ui.app->sources.recorder.emplace(std::move(w).value());
        ui.app->logbook.log = some_log(123);
        ui.settle();
        ui.frame();
        const auto theme = find_item("☀");
        const auto clock = find_text(" UTC");
        const auto file = find_item("📁 File");
        const auto rec = find_text("⏺ REC");
        ASSERT_TRUE(theme && clock && file && rec);
        EXPECT_LE(theme->max.x, width);
        EXPECT_LT(clock->pos.x, theme->min.x);
        EXPECT_LT(file->max.x, rec->pos.x);
        // Every window button is still there, under some label.
        const bool narrow = width < 1100;
        // Lookups compare whole labels, so at 1360 the bare "⚙" isn't found although the full
        // label begins with it. Exactly one of the two sets may be present at each width.
        for (const char* id : {"⚙", "📒 123", "❓"}) EXPECT_EQ(find_item(id).has_value(), narrow) << id;
        EXPECT_EQ(find_item("⚙ Impostazioni").has_value(), !narrow);
        if (narrow) {
            // Widened again: the full labels come back.
            ImGui::GetIO().DisplaySize = ImVec2(1360, 640);
            ui.settle();
            EXPECT_TRUE(find_item("⚙ Impostazioni"));
            EXPECT_LE(find_item("☀")->max.x, 1360.0f);
        }
    }
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

// One press of Escape closes whatever list is open: the File menu, a combo
// box of the settings window, the QSO row's report chooser.
TEST(EscapeKey, ClosesTheOpenMenuOrList) {
    struct Case {
        const char* opener;
        const char* window;
        const char* entry; // shown while open
    };
    const Case cases[] = {
        {"File", "##top_bar", "Esci"},
        {"##code", "⚙ Impostazioni", "ITA2 (europeo)"},
        {"##rst_sent", "", "337"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        UiApp ui;
        // Open in each case, not just for the combo box: the last check needs a window that a too
        // eager Escape could close together with the list.
        ui.app->settings_window.open = true;
        ui.settle();
        ASSERT_TRUE(ui.click(c.opener, c.window));
        ui.frame();
        // Stops here if the list never opened, because the entry's absence after Escape would then
        // prove nothing.
        ASSERT_TRUE(find_item(c.entry)) << "not open";
        ui.keys({keys::Escape});
        ui.frame();
        EXPECT_FALSE(find_item(c.entry)) << "still open";
        EXPECT_TRUE(ui.app->settings_window.open);
    }
}

} // namespace
} // namespace zeb::test
