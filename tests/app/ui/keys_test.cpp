// Function keys and Escape, as the frame dispatches them.
#include "app/ui/ui_env.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

// Without a playback device every <TX> fails to start, so each macro's text
// lands in the transmit box, where the order of the macros shows.
constexpr const char* NO_OUTPUT = "nessun dispositivo";

// The transmit text after running these macros directly, on an application
// in the same state as a freshly started one.
std::string after_macros(const std::vector<std::size_t>& order) {
    // The folder and the platform are declared before the application because locals are destroyed
    // in reverse order: both must outlive it.
    ScopedDataDir dir;
    FakePlatform fp;
    fp.audio.output_error = NO_OUTPUT;
    RttyApp ref(fp.platform(), LaunchOptions{}, station());
    for (std::size_t i : order)
        ref.run_macro(i);
    return ref.tx.tx_text;
}

// The application already exists when this body runs, so the output error and the call are set on
// it afterwards. The call must match the one in after_macros(), or macro texts that contain it
// would differ.
struct NoOutputUi : UiApp {
    NoOutputUi() {
        hp.fakes.audio.output_error = NO_OUTPUT;
        app->settings.my_call = station().my_call;
    }
};

TEST(Keys, FunctionKeysRunTheirMacrosInKeyOrder) {
    using keys::f;
    struct Case {
        const char* name;
        std::vector<int> pressed;
        bool ctrl, shift;
        std::vector<std::size_t> macros;
    };
    // Key Fn runs macro n - 1. The eight keys are listed backwards while their macros are expected
    // forwards, so running them in the order given would fail.
    const Case cases[] = {
        {"F1 and F3 in one frame", {f(1), f(3)}, false, false, {0, 2}},
        {"F8 with Ctrl and Shift held", {f(8)}, true, true, {7}},
        {"all eight",
         {f(8), f(7), f(6), f(5), f(4), f(3), f(2), f(1)},
         false,
         false,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"F9 to F11 run nothing", {f(9), f(10), f(11)}, false, false, {}},
    };
    // If macro 0 wrote nothing, empty texts would match each other and the cases could pass
    // without proving anything.
    ASSERT_FALSE(after_macros({0}).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case: no text and no held key carries over from the one before.
        NoOutputUi ui;
        const std::string before = ui.app->tx.tx_text;
        ui.keys(c.pressed, c.ctrl, c.shift);
        EXPECT_EQ(ui.app->tx.tx_text, after_macros(c.macros));
        if (c.macros.empty()) {
            EXPECT_EQ(ui.app->tx.tx_text, before);
        }
    }
}

TEST(Keys, AHeldKeyRunsItsMacroOncePerPress) {
    NoOutputUi ui;
    ui.keys({keys::f(2)});
    ui.keys({keys::f(2)}); // still held
    ui.keys({keys::f(2)});
    EXPECT_EQ(ui.app->tx.tx_text, after_macros({1}));
    // A frame without keys counts as the release. Three held frames give one run and the new press
    // a second, hence {1, 1}.
    ui.frame(); // released
    ui.keys({keys::f(2)});
    EXPECT_EQ(ui.app->tx.tx_text, after_macros({1, 1}));
}

TEST(Keys, FunctionKeysActWhileATextFieldHasTheFocus) {
    NoOutputUi ui;
    // Static, so the lambda can use it without a capture and the text lasts from frame to frame.
    static char buf[64] = "";
    ui.extra = [] {
        ImGui::Begin("prova");
        ImGui::InputText("##campo", buf, sizeof buf);
        ImGui::End();
    };
    ui.settle();
    ASSERT_TRUE(ui.click("##campo", "prova"));
    // Makes sure the field really has the keyboard; otherwise the test would pass without trying
    // what it is for.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    ui.keys({keys::f(4)});
    EXPECT_EQ(ui.app->tx.tx_text, after_macros({3}));
}

TEST(Keys, EscapeWhileReceivingDoesNothing) {
    UiApp ui;
    ui.app->tx.tx_text = "testo da inviare";
    ui.app->tx.tx_queue.assign({U'A', U'B'});
    ui.app->guide_window.open = true;
    // Settled before the status and the line count are taken, so that changes from starting up are
    // not put down to Escape.
    ui.settle();
    const std::string status(ui.app->messages.latest());
    const std::size_t lines = ui.app->rx_text.lines.size();

    ui.keys({keys::Escape});
    ui.frame();
    EXPECT_FALSE(ui.app->tx.transmitting);
    EXPECT_EQ(ui.app->tx.tx_text, "testo da inviare");
    EXPECT_EQ(ui.app->tx.tx_queue.size(), 2u);
    EXPECT_EQ(ui.app->messages.latest(), status);
    EXPECT_EQ(ui.app->rx_text.lines.size(), lines);
    EXPECT_TRUE(ui.app->guide_window.open);
    EXPECT_EQ(ui.app->sources.source, Source::SoundCard);
}

// ImGui's text fields by default put back their old text on Escape, so keeping what was typed
// needs checking in each field.
TEST(Keys, EscapeKeepsWhatWasTypedAndStopsTheTransmission) {
    struct Case {
        const char* field;
        bool transmitting;
    } cases[] = {{"##name", false}, {"##qth", true}, {"##tx_box", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        UiApp ui;
        // A plain UiApp has no output error set, so the transmission can start; the ASSERT
        // confirms the starting state in both kinds of case.
        if (c.transmitting) ui.app->start_tx();
        ASSERT_EQ(ui.app->tx.transmitting, c.transmitting);
        ui.settle();
        ASSERT_TRUE(ui.click(c.field));
        FrameInput in;
        in.text = "ABC";
        ui.frame(in);
        ui.keys({keys::Escape});
        ui.frame();
        // Compared as string_view because == on two const char* would compare addresses, not the
        // names.
        const std::string& kept = std::string_view(c.field) == "##name" ? ui.app->logbook.qso.name
                                  : std::string_view(c.field) == "##qth" ? ui.app->logbook.qso.qth
                                                                          : ui.app->tx.tx_text;
        EXPECT_EQ(kept, "ABC");
        EXPECT_FALSE(ui.app->tx.transmitting);
    }
}

} // namespace
} // namespace zeb::test
