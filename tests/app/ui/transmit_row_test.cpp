// The transmit panel drawn whole in the headless context: the macro row, the
// TX/RX button, the transmit box with Enter and Shift+Enter, send, paste,
// the loop-test switch and the status label; F12 and Escape; the echo's pace
// in Com mode with the fake port.
#include "support/fake_keying.h"
#include "support/headless.h"
#include "app/app_env.h"

#include "app/model/rtty_app.h"
#include "app/ui/main_window.h"
#include "app/ui/drawing.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>

namespace zeb::test {
namespace {

using namespace std::chrono_literals;

const char* const PANEL = "##transmit_panel";
const std::string PORT = "/dev/ttyUSB0";

struct TxUi {
    ScopedDataDir dir;
    HeadlessPlatform hp;
    FakeKeying keying;
    Headless h;
    std::unique_ptr<RttyApp> app; // destroyed before the keying: it holds the port
    std::function<void()> draw = [this] { zeb::ui::frame(*app); };

    TxUi() {
        Platform p = hp.platform();
        p.keying = &keying.env;
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, station());
        zeb::ui::setup(*app);
        for (int i = 0; i < 3; ++i) frame(); // auto-sized panels find their size
    }
    ~TxUi() { app.reset(); }

    Transmitter& tx() { return app->tx; }
    // A frame of 1/60 s; the sound card plays what that time takes.
    void frame(const FrameInput& in = {}) {
        hp.fakes.clock.advance(1.0 / 60.0);
        h.frame(draw, in);
        if (auto* out = hp.fakes.audio.last_output) out->play(183);
    }
    void keys(std::vector<int> k, bool shift = false) {
        FrameInput in;
        in.keys = std::move(k);
        in.shift = shift;
        frame(in);
    }
    void type(const std::string& text) {
        FrameInput in;
        in.text = text;
        frame(in);
    }
    bool click(std::string_view label, std::string_view window = PANEL) { return h.click_item(draw, label, window); }
    // The pointer rests on a control long enough for its tooltip to show.
    void rest_on(std::string_view label) {
        auto item = find_item(label, PANEL);
        ASSERT_TRUE(item) << label;
        for (int i = 0; i < 30; ++i) frame(FrameInput::at(item->center()));
    }
    // Moves the pointer away from every control of the panel.
    void away() { frame(FrameInput::at(ImVec2(700, 300))); }
    std::string text() {
        frame();
        return drawn_text();
    }
};

std::u32string queued(const Transmitter& t) { return std::u32string(t.tx_queue.begin(), t.tx_queue.end()); }

// Vertices of the panel's drawing in `colour` inside the rectangle.
int vertices_in(ImVec2 min, ImVec2 max, ImU32 colour) {
    const ImGuiWindow* w = ImGui::FindWindowByName(PANEL);
    if (!w) return 0;
    int n = 0;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == colour && v.pos.x >= min.x && v.pos.x <= max.x && v.pos.y >= min.y && v.pos.y <= max.y) ++n;
    return n;
}

// ---- the TX/RX button and the status label ----

TEST(TxRxButton, CaptionFillSizeAndHoverFollowTheState) {
    TxUi ui;
    ui.away();
    auto b = find_item("##txrx", PANEL);
    ASSERT_TRUE(b);
    EXPECT_GE(b->max.x - b->min.x, 70.0f);
    EXPECT_GE(b->max.y - b->min.y, 52.0f);
    EXPECT_TRUE(find_text("⏺ TX", PANEL));
    EXPECT_FALSE(find_text("⏹ RX", PANEL));
    EXPECT_GT(vertices_in(b->min, b->max, ui::rgb(50, 120, 60)), 0) << "green while receiving";
    EXPECT_TRUE(find_text("In ricezione", PANEL));

    ui.rest_on("##txrx");
    EXPECT_TRUE(find_text("Trasmetti / torna in ricezione (F12, Esc)"));

    ASSERT_TRUE(ui.click("##txrx"));
    EXPECT_TRUE(ui.tx().transmitting);
    ui.tx().tx_queue.assign({U'C', U'Q', U' ', U'D', U'E'});
    ui.away();
    b = find_item("##txrx", PANEL);
    ASSERT_TRUE(b);
    EXPECT_TRUE(find_text("⏹ RX", PANEL));
    EXPECT_GT(vertices_in(b->min, b->max, ui::rgb(200, 50, 50)), 0) << "red while transmitting";
    EXPECT_EQ(vertices_in(b->min, b->max, ui::rgb(50, 120, 60)), 0);
    const std::string label = "In trasmissione · " + std::to_string(ui.tx().tx_queue.size()) + " in coda";
    EXPECT_TRUE(find_text(label, PANEL)) << drawn_text();

    ASSERT_TRUE(ui.click("##txrx"));
    EXPECT_FALSE(ui.tx().transmitting);
    EXPECT_TRUE(ui.tx().tx_queue.empty());
}

// ---- the transmit box ----

TEST(TransmitBox, EnterSendsShiftEnterBreaksTheLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> steps; // text typed, then Enter (with Shift?)
        std::u32string queued;                           // after the last Enter
        std::string box;
        bool transmitting;
    };
    const Case cases[] = {
        {"CQ CQ and Enter", {{"CQ CQ", false}}, U"CQ CQ\n", "", true},
        {"Shift+Enter only breaks the line", {{"CQ CQ", true}}, U"", "CQ CQ\n", false},
        {"line feeds at the end become one", {{"CQ", true}, {"", true}, {"", false}}, U"CQ\n", "", true},
        {"a line break inside stays", {{"CQ", true}, {"DE Q0AB", false}}, U"CQ\nDE Q0AB\n", "", true},
        {"Enter on spaces sends nothing", {{"   ", false}}, U"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxUi ui;
        ASSERT_TRUE(ui.click("##tx_box"));
        std::u32string sent;
        for (const auto& [typed, shift] : c.steps) {
            if (!typed.empty()) ui.type(typed);
            ui.keys({keys::Enter}, shift);
            sent = queued(ui.tx()); // sent while drawing: the next frame's step takes from it
            ui.frame();             // Enter released
        }
        EXPECT_EQ(ui.tx().tx_text, c.box);
        EXPECT_EQ(ui.tx().transmitting, c.transmitting);
        EXPECT_EQ(sent, c.queued);
    }
}

TEST(TransmitBox, TypingGoesOnInTheEmptiedBoxAndTheHintShows) {
    TxUi ui;
    EXPECT_TRUE(find_text("Scrivi qui il testo da trasmettere, poi Invio…", PANEL));
    ASSERT_TRUE(ui.click("##tx_box"));
    ui.type("CQ");
    ui.keys({keys::Enter});
    ui.frame();
    EXPECT_TRUE(ui.tx().transmitting);
    ui.type("K");
    EXPECT_EQ(ui.tx().tx_text, "K") << "the box keeps the focus, empty";
    EXPECT_FALSE(find_text("Scrivi qui il testo da trasmettere, poi Invio…", PANEL));
}

// F8 while the operator types: the macro's text joins the box, is shown,
// and the typing goes on after it (the widget keeps its own buffer while it
// has the focus, which would otherwise lose the macro's text).
TEST(TransmitBox, TextAddedWhileTypingIsKept) {
    TxUi ui;
    ASSERT_TRUE(ui.click("##tx_box"));
    ui.type("TNX ");
    ui.keys({keys::f(8)}); // "Mio QTH": no <TX>, into the box
    ui.frame();
    EXPECT_EQ(ui.tx().tx_text, "TNX QQ1ME NAME OP QTH ITALIA ");
    ui.type("K");
    EXPECT_EQ(ui.tx().tx_text, "TNX QQ1ME NAME OP QTH ITALIA K");
    ui.keys({keys::Enter});
    EXPECT_EQ(queued(ui.tx()), U"TNX QQ1ME NAME OP QTH ITALIA K\n");
}

TEST(TransmitBox, WidthLeavesTwoHundredPointsAndTwoRows) {
    TxUi ui;
    ui.frame();
    auto box = find_item("##tx_box", PANEL);
    auto button = find_item("##txrx", PANEL);
    auto send = find_item("▶ Invia", PANEL);
    ASSERT_TRUE(box && button && send);
    const float row_right = 1360.0f - 8.0f; // the panel's inner edge
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    EXPECT_FLOAT_EQ(box->max.x - box->min.x, row_right - (button->max.x + spacing) - 200.0f);
    const float line = ui::font(false, 14)->FontSize;
    EXPECT_FLOAT_EQ(box->max.y - box->min.y, 2 * line + 2 * ImGui::GetStyle().FramePadding.y);
    EXPECT_GT(send->min.x, box->max.x);
    auto macro = find_item("F1 CQ", PANEL);
    ASSERT_TRUE(macro);
    EXPECT_LT(macro->max.y, box->min.y) << "the macro row above the transmit row";
    for (const auto& t : drawn_texts())
        if (t.window == PANEL) {
            EXPECT_LE(t.pos.x + ImGui::CalcTextSize(t.text.c_str()).x, 1360.0f) << t.text;
        }
}

TEST(SendButton, SendsTheBoxUnchangedOrDropsWhiteSpace) {
    struct Case {
        std::string box;
        bool transmitting;
        std::u32string queued;
    };
    const Case cases[] = {{"   ", false, U""}, {"\n \n", false, U""}, {"CQ\n\n", true, U"CQ\n\n"}};
    for (const Case& c : cases) {
        TxUi ui;
        ui.tx().tx_text = c.box;
        ASSERT_TRUE(ui.click("▶ Invia"));
        EXPECT_EQ(ui.tx().tx_text, "");
        EXPECT_EQ(ui.tx().transmitting, c.transmitting) << c.box;
        EXPECT_EQ(queued(ui.tx()), c.queued) << "unchanged";
        if (!c.transmitting) {
            EXPECT_EQ(ui.hp.fakes.audio.last_output, nullptr);
        }
    }
}

TEST(PasteButton, AppendsTheClipboardOrSaysItHoldsNoText) {
    TxUi ui;
    ui.tx().tx_text = "CQ ";
    ui.hp.fakes.clipboard.set_text("DE Q0AB");
    ASSERT_TRUE(ui.click("📋 Incolla"));
    EXPECT_EQ(ui.tx().tx_text, "CQ DE Q0AB");
    EXPECT_EQ(ui.app->messages.latest(), "Testo incollato nella casella di trasmissione");
    ui.rest_on("📋 Incolla");
    EXPECT_TRUE(find_text("Incolla il testo degli appunti (anche Ctrl+V)"));

    ui.hp.fakes.clipboard.holds_text = false;
    ASSERT_TRUE(ui.click("📋 Incolla"));
    EXPECT_EQ(ui.tx().tx_text, "CQ DE Q0AB");
    EXPECT_EQ(ui.app->messages.latest(), "Gli appunti non contengono testo");
}

TEST(LoopTestSwitch, BoundToTheLoopTestWithItsHoverText) {
    TxUi ui;
    ASSERT_TRUE(ui.click("Prova in locale"));
    EXPECT_TRUE(ui.tx().loop_test);
    ui.rest_on("Prova in locale");
    EXPECT_TRUE(find_text("Il testo trasmesso viene decodificato dal ricevitore, senza radio"));
    ASSERT_TRUE(ui.click("Prova in locale"));
    EXPECT_FALSE(ui.tx().loop_test);
}

// ---- the macro row ----

TEST(MacroRow, ButtonsOfTheActiveListAndTheirTexts) {
    struct Case {
        bool contest;
        std::vector<Macro> list; // empty: the defaults
        std::vector<std::string> captions;
        std::string absent;
    };
    const Case cases[] = {
        {false, {}, {"F1 CQ", "F2 Rispondi", "F3 Rapporto", "F4 Contest", "F5 73", "F6 QRZ?", "F7 RYRY", "F8 Mio QTH"}, "F9"},
        {true, {}, {"F1 CQ", "F2 Scambio", "F3 TU+Log", "F4 Mio call", "F5 S&P TU", "F6 AGN", "F7 NR?", "F8 CALL?"}, "F9"},
        {false, {{"A", "a"}, {"B", "b"}, {"C", "c"}}, {"F1 A", "F2 B", "F3 C"}, "F4"},
        {false,
         {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", ""}, {"9", ""}},
         {"F1 1", "F8 8"},
         "F9 9"},
    };
    for (const Case& c : cases) {
        TxUi ui;
        ui.app->settings.contest_mode = c.contest;
        if (!c.list.empty()) (c.contest ? ui.app->settings.contest_macros : ui.app->settings.macros) = c.list;
        ui.frame();
        for (const auto& caption : c.captions) EXPECT_TRUE(find_item(caption, PANEL)) << caption;
        EXPECT_EQ(drawn_text().find(c.absent + " "), std::string::npos) << c.absent;
        EXPECT_TRUE(find_item("✏ Modifica macro", PANEL));
    }
}

TEST(MacroRow, HoverShowsTheTextAndAClickRunsTheMacro) {
    TxUi ui;
    auto f8 = find_item("F8 Mio QTH", PANEL);
    ASSERT_TRUE(f8);
    ui.rest_on("F8 Mio QTH");
    EXPECT_TRUE(find_text("<MYCALL> NAME <MYNAME> QTH <MYQTH> "));
    ASSERT_TRUE(ui.click("F8 Mio QTH"));
    EXPECT_EQ(ui.tx().tx_text, "QQ1ME NAME OP QTH ITALIA ") << "no <TX>: into the box";
    EXPECT_FALSE(ui.tx().transmitting);
    ASSERT_TRUE(ui.click("F6 QRZ?"));
    EXPECT_TRUE(ui.tx().transmitting);
    EXPECT_TRUE(ui.tx().rx_when_done);
    EXPECT_EQ(ui.tx().tx_text, "QQ1ME NAME OP QTH ITALIA ");
}

TEST(MacroRow, EditOpensTheSettingsOnTheMacroPageWithTheListInUse) {
    for (bool contest : {false, true}) {
        TxUi ui;
        ui.app->settings.contest_mode = contest;
        ui.app->settings_window.edit_contest_macros = !contest;
        ASSERT_TRUE(ui.click("✏ Modifica macro"));
        EXPECT_TRUE(ui.app->settings_window.open);
        EXPECT_EQ(ui.app->settings_window.tab, SettingsTab::Macros);
        EXPECT_EQ(ui.app->settings_window.edit_contest_macros, contest);
    }
}

// ---- keys ----

TEST(TransmitKeys, F12StartsAndStopsEscapeStops) {
    TxUi ui;
    ui.app->settings.ptt_port = PORT;
    ui.keys({keys::F12});
    ASSERT_TRUE(ui.tx().transmitting);
    EXPECT_TRUE(ui.keying.log->level(PortOp::Rts));
    ui.frame();
    ui.keys({keys::F12});
    EXPECT_FALSE(ui.tx().transmitting);
    EXPECT_FALSE(ui.keying.log->level(PortOp::Rts));
    ui.frame();
    ui.keys({keys::F12});
    ASSERT_TRUE(ui.tx().transmitting);

    // Escape mid-transmission: the queued audio is dropped, the PTT released,
    // the rest of the text discarded.
    for (char32_t c : std::u32string(U"CQ CQ CQ DE Q0ABC Q0ABC K")) ui.tx().tx_queue.push_back(c);
    for (int i = 0; i < 30; ++i) ui.frame();
    FakePlayback& out = *ui.hp.fakes.audio.last_output;
    ASSERT_GT(out.queued(), 0u);
    ASSERT_FALSE(ui.tx().tx_queue.empty());
    const std::uint64_t dropped = out.dropped;
    ui.keys({keys::Escape});
    EXPECT_FALSE(ui.tx().transmitting);
    EXPECT_EQ(out.queued(), 0u);
    EXPECT_EQ(out.dropped - dropped, 3858u) << "the frame's top-up, none of it played";
    EXPECT_TRUE(ui.tx().tx_queue.empty());
    EXPECT_FALSE(ui.keying.log->level(PortOp::Rts));
    EXPECT_FALSE(ui.tx().ptt.has_value());
}

// ---- Com mode: the echo follows the keyer ----

// The UART keyer, on time that moves a character at a time: each character
// is echoed when it is handed over, while fewer than two codes are in
// flight, and the label's count goes down by one for each.
TEST(ComPacing, OneEchoPerCharacterHandedOverHoweverManyCodes) {
    TxUi ui;
    Settings& s = ui.app->settings;
    s.tx_port = TxPort::Com;
    s.ptt_port = PORT;
    s.fsk_method = FskMethod::Uart;
    ui.tx().tx_text = "CQ 1K";
    ASSERT_TRUE(ui.click("▶ Invia"));
    ASSERT_TRUE(ui.tx().transmitting);
    ASSERT_TRUE(ui.tx().ptt.has_value());
    FakeTiming& time = *ui.keying.fake_time;
    const auto t0 = time.now();
    const auto ct = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(ui.tx().ptt->char_time()));

    struct Step {
        std::string echo;   // after the step's frame
        std::size_t count;  // the label's count
    };
    // Step k lets the line run to t0 + k character times. '1' takes FIGS
    // and its code, 'K' LTRS and its own: the next character waits for them.
    const Step steps[] = {{"", 5}, {"C", 4}, {"CQ", 3}, {"CQ ", 2}, {"CQ 1", 1}, {"CQ 1", 1}, {"CQ 1K", 0}};
    const std::size_t codes_of[] = {1, 1, 1, 2, 2}; // C, Q, space, 1, K
    std::size_t handed = 2;                          // the two LTRS of the lead-in
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(k);
        // Time moves on only once the keyer waits for it: its sleeps are
        // relative, so moving earlier would stretch its next wait.
        if (handed > ui.keying.log->events(PortOp::Write).size()) {
            ASSERT_TRUE(time.wait_blocked());
        }
        time.advance_to(t0 + k * ct);
        // The keyer writes a code per character time: it has caught up when
        // the port has what this time allows.
        ASSERT_TRUE(ui.keying.log->wait_events(PortOp::Write, std::min(handed, k + 1)));
        ui.frame();
        std::string echo;
        for (const Line& l : ui.app->rx_text.lines)
            for (const Segment& seg : l.segments)
                if (seg.kind == Kind::Tx) echo += seg.text;
        EXPECT_EQ(echo, steps[k].echo);
        EXPECT_EQ(ui.tx().tx_queue.size(), steps[k].count);
        ui.frame(); // the label as drawn after the step
        EXPECT_TRUE(find_text("In trasmissione · " + std::to_string(steps[k].count) + " in coda", PANEL))
            << drawn_text();
        handed = 2;
        for (std::size_t i = 0; i < echo.size(); ++i) handed += codes_of[i];
    }
    time.run(true);
    ASSERT_TRUE(ui.keying.log->wait_events(PortOp::Write, 9));
    std::vector<int> codes;
    for (const auto& e : ui.keying.log->events(PortOp::Write)) codes.push_back(e.value);
    codes.resize(9);
    EXPECT_EQ(codes, (std::vector<int>{31, 31, 14, 23, 4, 27, 23, 31, 15}));
    EXPECT_EQ(ui.hp.fakes.audio.last_output, nullptr);
}

} // namespace
} // namespace zeb::test
