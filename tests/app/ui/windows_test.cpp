// The floating windows: sizes, the title-bar close button, the quick guide.
#include "app/ui/ui_env.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

// One row per floating window. The title doubles as the name by which the window is looked up, so
// it must match the program's text, icon included.
struct WindowCase {
    const char* title;
    // Returns a reference, so the same function both opens the window and reads back whether it is
    // still open.
    bool& (*flag)(RttyApp&); // the window's open flag
    float width;
};
const WindowCase WINDOWS[] = {
    {"⚙ Impostazioni", [](RttyApp& a) -> bool& { return a.settings_window.open; }, 500},
    {"📒 Registro QSO", [](RttyApp& a) -> bool& { return a.log_window.open; }, 640},
    {"❓ Guida rapida", [](RttyApp& a) -> bool& { return a.guide_window.open; }, 420},
};

TEST(Windows, OpenAtTheirDefaultWidth) {
    for (const WindowCase& c : WINDOWS) {
        SCOPED_TRACE(c.title);
        // A new app for each case, so no window opened by an earlier case is left on the screen.
        UiApp ui;
        c.flag(*ui.app) = true;
        ui.settle();
        auto w = find_window(c.title);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->active);
        EXPECT_EQ(w->size.x, c.width);
    }
}

TEST(Windows, TitleBarCloseButtonClearsTheFlagInTheSameFrame) {
    for (const WindowCase& c : WINDOWS) {
        SCOPED_TRACE(c.title);
        UiApp ui;
        c.flag(*ui.app) = true;
        ui.settle();
        // ImGui's own id for the title-bar button. The window title narrows the search to this
        // window's button.
        auto close = find_item("#CLOSE", c.title);
        ASSERT_TRUE(close);
        // Hover, press and release are sent as separate frames so that the flag can be checked in
        // between: it must still be set while the button is held down.
        FrameInput in;
        in.mouse = close->center();
        ui.frame(in);
        in.mouse_down[0] = true;
        ui.frame(in);
        EXPECT_TRUE(c.flag(*ui.app));
        in.mouse_down[0] = false;
        ui.frame(in); // the release: the button reports its click in this frame
        EXPECT_FALSE(c.flag(*ui.app));
        // The flag was cleared while the window was being drawn, so it takes one more frame for
        // the window to be left out. ImGui still keeps a record of it, which is why it is found
        // but not active.
        ui.frame();
        EXPECT_FALSE(find_window(c.title)->active);
    }
}

// Drags the bottom-right corner of a window far down and gives its height.
float stretched_height(UiApp& ui, const char* title) {
    auto w = find_window(title);
    EXPECT_TRUE(w);
    // ASSERT_TRUE cannot be used in a function that returns a value. The 0 fails both callers'
    // checks as well.
    if (!w) return 0;
    // Three points inside the corner, so that the press lands on the resize grip and not beside
    // the window.
    const ImVec2 grip(w->pos.x + w->size.x - 3, w->pos.y + w->size.y - 3);
    FrameInput in;
    in.mouse = grip;
    ui.frame(in);
    in.mouse_down[0] = true;
    ui.frame(in);
    // Ten steps of 200 points pull the corner 2000 points down, far past every limit tested. The x
    // position stays put, so only the height is stretched.
    for (int i = 1; i <= 10; ++i) {
        in.mouse = ImVec2(grip.x, grip.y + 200.0f * static_cast<float>(i));
        ui.frame(in);
    }
    in.mouse_down[0] = false;
    ui.frame(in);
    return find_window(title)->size.y;
}

// The limit is the display height less 90, but at least 250: 860 gives 770 and 640 gives 550,
// while 300 would give 210 and is raised to 250.
TEST(Windows, SettingsHeightStaysWithinTheMainWindow) {
    struct Case {
        float display_h;
        float limit;
    };
    for (const Case c : {Case{860, 770}, Case{640, 550}, Case{300, 250}}) {
        SCOPED_TRACE(c.display_h);
        UiApp ui(LaunchOptions{}, ImVec2(1360, c.display_h));
        ui.app->settings_window.open = true;
        ui.settle();
        EXPECT_EQ(stretched_height(ui, "⚙ Impostazioni"), c.limit);
    }
    // The other windows have no such bound.
    UiApp ui;
    ui.app->guide_window.open = true;
    ui.settle();
    EXPECT_GT(stretched_height(ui, "❓ Guida rapida"), 860);
}

TEST(Windows, QuickGuideShowsItsSevenTextsThenPttAndTheVersion) {
    // Seven numbered steps and two unnumbered lines after them, in the order they are drawn.
    const char* texts[] = {
        "1. Collega l'uscita audio della radio all'ingresso della scheda audio e scegli «Scheda "
        "audio».",
        "2. Nella cascata, clicca sul tono più basso del segnale RTTY (Mark): le righe M e S "
        "devono stare "
        "sulle due tracce. Il clic destro mette lì lo Space.",
        "3. Oppure premi «Trova segnale automaticamente». L'AFC segue i piccoli spostamenti.",
        "4. Se il testo è confuso prova REV (inverte i toni) o un altro shift o velocità.",
        "5. Per trasmettere scrivi nella casella in basso e premi Invio, oppure usa le macro "
        "F1–F8. Esc "
        "ferma la trasmissione.",
        "6. I nominativi riconosciuti appaiono in giallo: cliccali per compilare il QSO, poi "
        "«Salva QSO». "
        "Il registro si esporta in ADIF.",
        "7. Contest: metti cty.dat (da country-files.com) e MASTER.SCP nella cartella dei dati",
        "Nel testo ricevuto i nominativi noti a MASTER.SCP sono sottolineati; in viola i doppi",
        "«Demo» genera un segnale di prova; «Prova in locale» decodifica ciò che trasmetti senza "
        "radio.",
    };
    UiApp ui;
    ui.app->guide_window.open = true;
    ui.settle();
    const std::string text = ui.text();
    // Each search starts behind the previous match, so the texts must appear in this order and not
    // just somewhere in the window.
    std::size_t at = 0;
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const std::size_t found = text.find(t, at);
        // Stops the test here, because without a match there is no position from which to search
        // on.
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }
    // Then how to key the radio, and the program's version.
    for (const char* t : {"PTT: in «⚙ Impostazioni» → «Trasmissione»", "Gestione dispositivi",
                          "«Nessuno (VOX)»"}) {
        SCOPED_TRACE(t);
        const std::size_t found = text.find(t, at);
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }
    // Still searched from the last match, so the version has to come after the PTT help. The
    // number comes from the build's macro and needs no edit here when it changes.
    EXPECT_NE(text.find(std::string("ZEB-TTY ") + ZEB_PROJECT_VERSION, at), std::string::npos);
    // Wrapped to the window: the guide does not grow wider than it was made.
    EXPECT_EQ(find_window("❓ Guida rapida")->size.x, 420);
}

} // namespace
} // namespace zeb::test
