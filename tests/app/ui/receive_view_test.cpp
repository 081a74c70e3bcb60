/*
 * Draws the received text panel in a 900 by 500 window and checks what the mouse and keyboard do
 * with it. Most tests write lines straight into rx_text, turn a row and column into a screen point
 * with at(), click there, and then read the QSO, the clipboard or the messages. Colours are
 * checked through the drawn vertices. The autofill and dimming tests instead send their input
 * through the receiving side of the app.
 */
#include "app/model/text_layout.h"
#include "app/ui/drawing.h"
#include "app/ui/panel_fixture.h"
#include "app/ui/widgets.h"
#include "app/model/rx_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeb {
namespace {

using test::PanelHarness;

class TextViewUi : public ::testing::Test {
protected:
    PanelHarness h{[](RttyApp& a) { ui::receive_view(a.rx_text, a.settings, a.contest, a.logbook.qso, a.platform.clipboard, a.messages); }, ImVec2(900, 500)};

    // Replaces the whole text; each inner list becomes one line made of its segments.
    void set_lines(std::initializer_list<std::vector<Segment>> ls) {
        h.app->rx_text.lines.clear();
        for (const auto& s : ls) h.app->rx_text.lines.push_back(Line{s});
    }
    // Centre of character `col` on row `row` of the text.
    ImVec2 at(std::size_t row, std::size_t col) {
        // Draws first, so that the text box found below belongs to the lines just set.
        h.frame();
        const auto it = test::find_item("##rxhit");
        EXPECT_TRUE(it.has_value());
        ImFont* f = ui::font(true, 15);
        // One advance serves for all characters because the text is monospaced. Column 6 of row 0
        // is then 6.5 advances from the left edge and half a line down. The font size of 15 must
        // match the displayed text, or the points drift away from their characters.
        const float adv = f->GetCharAdvance('M');
        return ImVec2(it->min.x + adv * (static_cast<float>(col) + 0.5f),
                      it->min.y + f->FontSize * (static_cast<float>(row) + 0.5f));
    }
    // Entries found in the last drawn frame, from top to bottom; an empty list means that the menu
    // is closed.
    std::vector<test::ItemInfo> menu() { return test::find_items("##entry"); }
    void choose(std::size_t entry) {
        const auto e = menu();
        ASSERT_GT(e.size(), entry);
        h.click(e[entry].center());
    }
};

TEST_F(TextViewUi, RightClickPicksTheWordForTheMenu) {
    // The number of entries tells what the word was taken for: three for a callsign or a contest
    // serial (use, copy, copy all), two for another word (copy, copy all), one when there is no
    // word.
    struct Case {
        std::size_t row, col;
        bool contest;
        const char* word;
        std::size_t entries;
    } cases[] = {
        {0, 6, false, "IK2ABC", 3},  {0, 11, false, "IK2ABC", 3}, {0, 12, false, "IK2ABC", 3}, // the space after it
        {0, 13, false, "", 1},       {0, 14, false, "", 1},       // a run of spaces: only "copy all"
        {0, 40, false, "K", 2},      // right of the line's end: its last word
        {1, 2, true, "599-001", 3},  {1, 2, false, "599-001", 2}, // a serial only in contest mode
        {7, 3, false, "012-013", 2}, // below the text, still in its box: the last character
    };
    for (const Case& c : cases) {
        set_lines({{{Kind::Rx, "CQ DE IK2ABC   K"}}, {{Kind::Rx, "599-001 012-013"}}});
        h.app->settings.contest_mode = c.contest;
        // A leftover value, so that an empty word in the result must have been written by this
        // click.
        h.app->rx_text.ctx_word = "stale";
        // Button 1 is the right one. In the first line the callsign covers columns 6 to 11, so
        // column 12 is the space just after it and still selects it, while columns 13 and 14
        // select nothing.
        h.click(at(c.row, c.col), 1);
        EXPECT_EQ(h.app->rx_text.ctx_word, c.word) << c.row << "," << c.col;
        EXPECT_EQ(menu().size(), c.entries) << c.row << "," << c.col;
        h.click(ImVec2(890, 5)); // a click elsewhere closes the menu
        h.frame();
        EXPECT_TRUE(menu().empty());
    }
}

TEST_F(TextViewUi, MenuEntriesActAndReport) {
    set_lines({{{Kind::Rx, "CQ DE ik2abc K"}}});
    h.click(at(0, 7), 1);
    ASSERT_EQ(menu().size(), 3u);
    // The call goes into the QSO in capitals although it was received in lower case; the copy
    // entry further down keeps the letters as shown.
    choose(0); // "Usa «IK2ABC» come nominativo"
    EXPECT_EQ(h.app->logbook.qso.call, "IK2ABC");
    EXPECT_EQ(h.app->messages.latest(), "Nominativo IK2ABC copiato nel QSO");
    h.frame();
    EXPECT_TRUE(menu().empty()) << "the menu closes";

    h.click(at(0, 7), 1);
    choose(1); // "Copia «ik2abc»": as displayed
    EXPECT_EQ(h.host.fakes.clipboard.text, "ik2abc");
    EXPECT_EQ(h.app->messages.latest(), "Copiato negli appunti");

    h.app->settings.contest_mode = true;
    set_lines({{{Kind::Rx, "UR 599-012-013 "}}});
    // Emptied so that the message checked below can only come from the next choice.
    h.app->messages.clear_all();
    h.click(at(0, 5), 1);
    ASSERT_EQ(menu().size(), 3u);
    choose(0); // "Usa «599-012-013» come progressivo ricevuto": like a double-click
    // Of the groups 599, 012 and 013 the last one becomes the received serial.
    EXPECT_EQ(h.app->logbook.qso.srx, "013");
    EXPECT_EQ(h.app->messages.latest(), "Progressivo 013 copiato in N. ric.");
}

TEST_F(TextViewUi, CopyAllTakesTheShownLinesOnly) {
    h.app->rx_text.lines.clear();
    // More lines than the view shows: of 450 only the last 400 are drawn and copied, from "RIGA
    // 50" to "RIGA 449".
    for (int i = 0; i < 450; ++i) h.app->rx_text.lines.push_back(Line{{{Kind::Rx, "RIGA " + std::to_string(i)}}});
    h.frames(3);
    const auto hit = test::find_item("##rxhit");
    ASSERT_TRUE(hit);
    // Anywhere visible in the text box.
    h.click(ImVec2(hit->min.x + 300, 300), 1);
    const auto e = menu();
    ASSERT_FALSE(e.empty());
    // "Copy all" is the last entry, whatever word was under the pointer.
    h.click(e.back().center());
    const std::string& clip = h.host.fakes.clipboard.text;
    // Every copied line ends with a line break, the last one included, so the breaks count the
    // lines.
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 400);
    EXPECT_EQ(clip.rfind("RIGA 50\nRIGA 51\n", 0), 0u);
    // "RIGA 449" and its line break are nine characters.
    EXPECT_EQ(clip.substr(clip.size() - 9), "RIGA 449\n");
    EXPECT_EQ(h.app->messages.latest(), "Copiato negli appunti");
}

TEST_F(TextViewUi, DoubleClickPutsTheWordIntoTheQso) {
    struct Case {
        std::size_t col;
        bool contest;
        const char* call;
        const char* srx;
        const char* status;
    } cases[] = {
        {1, false, "IK2ABC", "", "Nominativo IK2ABC copiato nel QSO"},
        {9, true, "", "013", "Progressivo 013 copiato in N. ric."},
        {9, false, "", "", "prima"}, // a number outside contest mode: nothing, no message
        {17, true, "", "", "prima"}, // 599 is no serial
        {7, true, "IK2ABC", "", "Nominativo IK2ABC copiato nel QSO"}, // the space after "IK2ABC,"
    };
    for (const Case& c : cases) {
        set_lines({{{Kind::Rx, "IK2ABC, 012-013 599"}}});
        h.app->settings.contest_mode = c.contest;
        h.app->logbook.qso = QsoEntry{};
        // A known message put in beforehand: where the case expects "prima" again, the
        // double-click must have reported nothing.
        h.app->messages.set(Topic::Action, "prima");
        // Column 9 lies in "012-013", whose last group is the serial. Column 7 is the space after
        // "IK2ABC,", and the comma is dropped from the call.
        h.double_click(at(0, c.col));
        EXPECT_EQ(h.app->logbook.qso.call, c.call) << c.col;
        EXPECT_EQ(h.app->logbook.qso.srx, c.srx) << c.col;
        EXPECT_EQ(h.app->messages.text(Topic::Action), c.status) << c.col;
    }
}

TEST_F(TextViewUi, AutofillTakesTheFirstSerialDoubleClickTheLast) {
    h.app->settings.contest_mode = true;
    h.app->settings.contest_autofill = true;
    h.app->logbook.qso.call = "IK2ABC";
    h.app->settings.my_call = "QQ1ME";
    // From the heard line the report 599 is passed over and 012, the first serial, is taken. The
    // double-click on the same pair below replaces it with 013.
    test::hear_lines(*h.app, {"QQ1ME 599 012-013"});
    EXPECT_EQ(h.app->logbook.qso.srx, "012");
    EXPECT_EQ(h.app->rx_text.numbers, (std::vector<std::string>{"012"}));
    set_lines({{{Kind::Rx, "012-013 "}}});
    h.double_click(at(0, 2));
    EXPECT_EQ(h.app->logbook.qso.srx, "013");
}

TEST_F(TextViewUi, ChipsShowTheNewestAndFillTheQso) {
    // Both lists run from oldest to newest and hold one item more than is shown: seven calls for
    // six chips, six numbers for five. The oldest of each must be left out.
    h.app->rx_text.calls = {"AA1AA", "BB2BB", "CC3CC", "DD4DD", "EE5EE", "FF6FF", "GG7GG"};
    h.app->rx_text.numbers = {"001", "002", "003", "004", "005", "006"};
    struct Case {
        bool contest;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        h.app->settings.contest_mode = c.contest;
        h.frame();
        EXPECT_FALSE(test::find_item("AA1AA")) << "only the 6 newest calls";
        // Carried on from the calls to the numbers, so the serial chips must also stand to the
        // right of all the call chips.
        float last_x = -1;
        for (const char* call : {"GG7GG", "FF6FF", "EE5EE", "DD4DD", "CC3CC", "BB2BB"}) {
            const auto it = test::find_item(call);
            ASSERT_TRUE(it) << call;
            EXPECT_GT(it->min.x, last_x) << "newest first";
            last_x = it->min.x;
        }
        EXPECT_EQ(test::find_item("006").has_value(), c.contest);
        EXPECT_FALSE(test::find_item("001"));
        if (c.contest) {
            for (const char* n : {"006", "005", "004", "003", "002"}) {
                const auto it = test::find_item(n);
                ASSERT_TRUE(it) << n;
                EXPECT_GT(it->min.x, last_x);
                last_x = it->min.x;
            }
        }
    }
    ASSERT_TRUE(h.click_item("DD4DD"));
    EXPECT_EQ(h.app->logbook.qso.call, "DD4DD");
    // Possible because the loop ended with contest mode on; without it the serial chips are not
    // drawn.
    ASSERT_TRUE(h.click_item("004"));
    EXPECT_EQ(h.app->logbook.qso.srx, "004");
}

TEST_F(TextViewUi, ColoursOfKindsWordsAndSearch) {
    const ImU32 amber = IM_COL32(255, 210, 90, 255), blue = IM_COL32(120, 220, 255, 255),
                tx = IM_COL32(255, 110, 110, 255), info = IM_COL32(120, 150, 190, 255),
                rx_dark = IM_COL32(225, 232, 240, 255), rx_light = IM_COL32(20, 24, 30, 255),
                found = IM_COL32(120, 90, 0, 255);
    struct Case {
        Kind kind;
        const char* text;
        bool contest, dark;
        const char* search;
        // Colours that must or must not occur among the drawn vertices. Callsigns and serials are
        // highlighted in received text only, serials only in contest mode, and a search such as "
        // pse " matches "PSE" because blanks around it and case are ignored.
        std::vector<ImU32> present, absent;
    } cases[] = {
        {Kind::Rx, "CQ IK2ABC", false, true, "", {amber, rx_dark}, {blue, found, rx_light}},
        {Kind::Tx, "CQ IK2ABC", false, true, "", {tx}, {amber}},
        {Kind::Info, "IK2ABC 001-002", true, true, "", {info}, {amber, blue}},
        {Kind::Rx, "UR 599-001", true, true, "", {blue}, {amber}},
        {Kind::Rx, "UR 599-001", false, true, "", {}, {blue}},
        {Kind::Rx, "PSE K", false, false, "", {rx_light}, {rx_dark}},
        {Kind::Tx, "PSE K", false, true, " pse ", {found}, {}},
        {Kind::Rx, "PSE K", false, true, "   ", {}, {found}}, // blank search: no highlight
        {Kind::Rx, "PSE K", false, true, "ZZ", {}, {found}},
    };
    for (const Case& c : cases) {
        set_lines({{{c.kind, c.text}}});
        h.app->settings.contest_mode = c.contest;
        h.app->settings.dark = c.dark;
        h.app->rx_text.search = c.search;
        h.frame();
        for (ImU32 col : c.present) EXPECT_FALSE(test::vertices_of(col).empty()) << c.text << " " << std::hex << col;
        for (ImU32 col : c.absent) EXPECT_TRUE(test::vertices_of(col).empty()) << c.text << " " << std::hex << col;
    }
}

// With the sensitive decoder the letters it guessed are drawn dimmer: some
// on a noisy signal, none on a clean one.
TEST_F(TextViewUi, GuessedLettersDimOnNoiseOnly) {
    const ImU32 plain = IM_COL32(225, 232, 240, 255), amber = IM_COL32(255, 210, 90, 255);
    // A guessed letter may be in ordinary text or in a highlighted callsign, so the dimmed form of
    // either colour counts.
    const std::vector<ImU32> dim = {ui::unsure_u32(plain, true), ui::unsure_u32(amber, true)};
    const std::string sent = "CQ CQ DE IK2ABC IK2ABC PSE K\nTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n";
    struct Case {
        const char* name;
        double sigma; // of the white noise added; 0.5 is about 0 dB in 2500 Hz
        bool dimmed;
    } cases[] = {{"clean", 0.0, false}, {"noisy", 1.0, true}};
    for (const Case& c : cases) {
        // A fresh app for each case, so that text and decoder state from the clean signal do not
        // reach the noisy one.
        h.reset_app();
        h.app->settings.dark = true;
        h.app->settings.decoder = Decoder::Sensitive;
        // With the squelch at 0 a low signal level does not hold back the letters.
        h.app->settings.demod.squelch = 0;
        const Settings& st = h.app->settings;
        h.app->receiver.follow(st.demod, st.codeset, st.uos, st.decoder); // as the frame does
        std::vector<float> sig = test::rtty(sent);
        if (c.sigma > 0) {
            // Made 0.1 seconds longer than the signal, so that the loop below has a noise sample
            // for each signal sample.
            const auto noise = test::quiet(static_cast<double>(sig.size()) / SAMPLE_RATE + 0.1, c.sigma, 11);
            for (std::size_t i = 0; i < sig.size(); ++i) sig[i] += noise[i];
        }
        test::feed(*h.app, sig);
        h.frame();
        // The clean signal must give its first line without an error; under noise one recognised
        // word is enough, as other letters may be wrong.
        EXPECT_NE(test::all_text(*h.app).find(c.dimmed ? "QUICK" : "CQ CQ DE IK2ABC IK2ABC PSE K"), std::string::npos)
            << c.name << ": " << test::all_text(*h.app);
        // Undimmed letters must remain in the noisy case too, so dimming everything would fail.
        EXPECT_FALSE(test::vertices_of(plain).empty()) << c.name;
        bool any = false;
        for (ImU32 col : dim) any = any || !test::vertices_of(col).empty();
        EXPECT_EQ(any, c.dimmed) << c.name << ": " << test::all_text(*h.app);
    }
}

TEST_F(TextViewUi, SearchBoxAndClear) {
    set_lines({{{Kind::Rx, "ABC"}}, {{Kind::Rx, "DEF"}}});
    // Typed text goes to the field that has the focus, hence the click first.
    ASSERT_TRUE(h.click_item("##search"));
    test::FrameInput typing;
    typing.text = "ik2 è";
    h.frame(typing);
    h.frame();
    EXPECT_EQ(h.app->rx_text.search, "ik2 è");

    ASSERT_TRUE(h.click_item("Pulisci"));
    // Clearing leaves one empty line, not an empty list.
    ASSERT_EQ(h.app->rx_text.lines.size(), 1u);
    EXPECT_TRUE(h.app->rx_text.lines[0].empty());
}

TEST_F(TextViewUi, CtrlASelectsAllInTheSearchBox) {
    ASSERT_TRUE(h.click_item("##search"));
    test::FrameInput typing;
    typing.text = "vecchio";
    h.frame(typing);
    test::FrameInput all;
    all.keys = {test::keys::A};
    all.ctrl = true;
    h.frame(all);
    test::FrameInput again;
    again.text = "K";
    // The typed letter replaces the selection. If Ctrl+A had selected nothing, the result would
    // still contain "vecchio".
    h.frame(again);
    h.frame();
    EXPECT_EQ(h.app->rx_text.search, "K");
}

TEST_F(TextViewUi, StaysAtTheBottomUnlessScrolledUp) {
    h.app->rx_text.lines.clear();
    // With the two later additions the text reaches 240 lines, below the 400 shown at most, so no
    // line drops off the top and shifts the positions.
    for (int i = 0; i < 200; ++i) h.app->rx_text.lines.push_back(Line{{{Kind::Rx, "RIGA " + std::to_string(i)}}});
    h.frames(4);
    const float bottom = 500; // the panel's window ends here
    // The lower edge of the whole text in window coordinates: near 500 when the view is at the
    // end, larger when it is scrolled up.
    auto text_end = [] { return test::find_item("##rxhit")->max.y; };
    EXPECT_LE(text_end(), bottom);
    EXPECT_GT(text_end(), bottom - 40);

    for (int i = 0; i < 20; ++i) h.app->rx_text.lines.push_back(Line{{{Kind::Rx, "NUOVA"}}});
    h.frames(2);
    EXPECT_LE(text_end(), bottom);
    EXPECT_GT(text_end(), bottom - 40) << "new text stays in sight";

    test::FrameInput wheel;
    // The pointer has to be over the text for the wheel to scroll it.
    wheel.mouse = ImVec2(300, 300);
    wheel.wheel = 10;
    h.frame(wheel);
    h.frame();
    const float scrolled = text_end();
    EXPECT_GT(scrolled, bottom + 100);
    for (int i = 0; i < 20; ++i) h.app->rx_text.lines.push_back(Line{{{Kind::Rx, "ALTRA"}}});
    h.frames(2);
    // The new lines push the end further down while the view keeps its place; a jump to the end
    // would bring it back to about 500.
    EXPECT_GT(text_end(), scrolled) << "scrolled up: the view does not jump";
}

} // namespace
} // namespace zeb
