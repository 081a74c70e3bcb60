// The QSO row (both forms) and the log window, through the whole frame.
#include "app/ui/ui_env.h"

#include "app/ui/contrast.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace zeb::test {
namespace {

// Given to lookups as the window, so that a call or label drawn elsewhere on the main screen can't
// satisfy a check on the log.
constexpr const char* LOG_TITLE = "📒 Registro QSO";

// The click gives the field the keyboard, and the whole text then arrives in a single frame. No
// key is pressed at the end, so the caller decides how the entry finishes. A failed click leaves
// only this helper: the calling test runs on.
void type(UiApp& ui, const char* field, const std::string& text) {
    ASSERT_TRUE(ui.click(field));
    FrameInput in;
    in.text = text;
    ui.frame(in);
}

TEST(QsoRow, ContestCallAndNumberSavedWithEnterInTheNumberBox) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    // Contest mode swaps the row's form, so it has to be drawn before the number box can be found.
    ui.settle();
    type(ui, "##call", "ik2 abc");
    type(ui, "##srx", "5nn 012");
    ui.keys({keys::Enter});
    ui.frame();
    ASSERT_EQ(ui.app->logbook.log.size(), 1u);
    const QsoEntry& e = ui.app->logbook.log.back();
    // The saved entry holds the tidied values: "ik2 abc" loses its blank and is raised to
    // capitals, and "5nn 012" loses the report but keeps its leading zero. The sent number is
    // serial 1 padded to three digits, and saving moves the counter on to 2.
    EXPECT_EQ(e.call, "IK2ABC");
    EXPECT_EQ(e.srx, "012");
    EXPECT_EQ(e.stx, "001");
    EXPECT_EQ(ui.app->settings.serial_next, 2u);
    EXPECT_EQ(ui.app->messages.latest(), "QSO n. 001 con IK2ABC salvato");
    EXPECT_TRUE(ui.app->logbook.qso.call.empty());
}

TEST(QsoRow, EnterInTheCallBoxDoesNotSave) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    ui.settle();
    type(ui, "##call", "ik2abc");
    ui.keys({keys::Enter});
    ui.frame();
    EXPECT_TRUE(ui.app->logbook.log.empty());
}

// The item that has the keyboard, by the label it was given.
bool typing_in(const char* field) {
    const auto it = find_item(field);
    // The active item is the one taking the keys. After Tab or Enter the focus moves in the
    // following frame, so callers draw one before asking. A field that isn't drawn gives false.
    return it && ImGui::GetActiveID() == it->id;
}

TEST(QsoRow, TabGoesThroughTheTextEntriesOnly) {
    struct Case {
        bool contest;
        std::vector<const char*> chain; // from the call, Tab after Tab, back to the call
    } cases[] = {
        {true, {"##call", "##srx", "##call"}},
        {false, {"##call", "##name", "##qth", "##call"}},
    };
    for (const Case& c : cases) {
        UiApp ui;
        ui.app->settings.contest_mode = c.contest;
        ui.settle();
        ASSERT_TRUE(ui.click("##call"));
        // Step 0 is the click on the call, so the Tabs begin with the second name. In contest form
        // the chain must pass over the report chooser, the serial and the frequency, which sit in
        // the same row.
        for (std::size_t i = 1; i < c.chain.size(); ++i) {
            ui.keys({keys::Tab});
            ui.frame();
            EXPECT_TRUE(typing_in(c.chain[i])) << c.contest << " step " << i << ": " << c.chain[i];
        }
    }
}

TEST(QsoRow, TypingTheExchangeAfterTabLeavesTheSentSerialAlone) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    // A value that can't be mistaken: had Tab stopped at the serial box, the typed "023" would
    // have changed the 45.
    ui.app->settings.serial_next = 45;
    ui.settle();
    type(ui, "##call", "ik2abc");
    ui.keys({keys::Tab});
    ui.frame(); // the focus moves
    FrameInput in;
    in.text = "023";
    ui.frame(in);
    ui.frame();
    EXPECT_EQ(ui.app->logbook.qso.srx, "023");
    EXPECT_EQ(ui.app->settings.serial_next, 45u);
}

// The call alone doesn't complete a contest exchange, so Enter works as a step to the next box
// here and saves only from the number box.
TEST(QsoRow, EnterInTheContestCallMovesToTheReceivedNumber) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    ui.settle();
    type(ui, "##call", "ik2abc");
    ui.keys({keys::Enter});
    ui.frame();
    EXPECT_TRUE(typing_in("##srx"));
    EXPECT_TRUE(ui.app->logbook.log.empty());
}

TEST(QsoRow, NormalFormSavesWithItsButton) {
    UiApp ui;
    type(ui, "##call", "iz0aaa");
    type(ui, "##name", "Mario");
    ASSERT_TRUE(ui.click("💾 Salva QSO"));
    ASSERT_EQ(ui.app->logbook.log.size(), 1u);
    EXPECT_EQ(ui.app->logbook.log[0].call, "IZ0AAA");
    EXPECT_EQ(ui.app->logbook.log[0].name, "Mario");
    // Outside a contest no serial is given out: the entry's sent number stays empty and the
    // message leaves out the "n. 001" part. The call is still raised to capitals, while the name
    // is kept as typed.
    EXPECT_TRUE(ui.app->logbook.log[0].stx.empty());
    EXPECT_EQ(ui.app->messages.latest(), "QSO con IZ0AAA salvato");
}

TEST(QsoRow, ReportChooserReplacesTheReport) {
    UiApp ui;
    ASSERT_TRUE(ui.click("##rst_sent"));
    ui.frame();
    ASSERT_TRUE(ui.click("449"));
    EXPECT_EQ(ui.app->logbook.qso.rst_sent, "449");
    // The received report still has its starting value, which shows that the chooser wrote to the
    // sent one only.
    EXPECT_EQ(ui.app->logbook.qso.rst_rcvd, "599");
}

TEST(QsoRow, DupeBadgeOnlyOnTheSameBandInTheSameContest) {
    struct Case {
        double khz;
        const char* contest;
        bool badge;
    };
    // The logged contact is on 14075 kHz. 14080 is another frequency in the same band and counts
    // as a dupe, 7040 is in a different band, and the third case differs in the contest's name
    // alone.
    const Case cases[] = {
        {14080, "CONTEST", true}, {7040, "CONTEST", false}, {14080, "ALTRO", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.khz);
        UiApp ui;
        QsoEntry worked;
        worked.call = "IK2ABC";
        worked.freq_khz = 14075;
        worked.contest = "CONTEST";
        ui.app->logbook.log.push_back(worked);
        ui.app->settings.contest_mode = true;
        ui.app->settings.contest_name = c.contest;
        ui.app->settings.dial_khz = c.khz;
        // Put in lower case although the log has capitals: the row tidies the field while drawing,
        // and settling gives the comparison its tidied form.
        ui.app->logbook.qso.call = "ik2abc";
        ui.settle();
        const auto badge = find_text(" DOPPIO ");
        EXPECT_EQ(badge.has_value(), c.badge);
        if (badge) {
            EXPECT_EQ(badge->colour, ui::rgb(255, 255, 255));
        }
    }
}

TEST(QsoRow, ClearButtonEmptiesCallAndNumber) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    ui.app->logbook.qso.call = "IK2ABC";
    ui.app->logbook.qso.srx = "12";
    ui.app->logbook.qso.name = "Gino";
    ui.settle();
    ASSERT_TRUE(ui.click("✖"));
    EXPECT_TRUE(ui.app->logbook.qso.call.empty());
    EXPECT_TRUE(ui.app->logbook.qso.srx.empty());
    // The name isn't part of what the button clears, so it must survive.
    EXPECT_EQ(ui.app->logbook.qso.name, "Gino");
}

TEST(QsoRow, FieldsAreTidiedEveryFrame) {
    UiApp ui;
    ui.app->settings.contest_mode = true;
    // Set directly and not typed, so the tidying has to come from drawing the row. Blanks go
    // wherever they are and the slash stays: " ik2/p abc" becomes "IK2/PABC".
    ui.app->logbook.qso.call = " ik2/p abc";
    ui.app->logbook.qso.srx = "5NN 012";
    ui.frame();
    EXPECT_EQ(ui.app->logbook.qso.call, "IK2/PABC");
    EXPECT_EQ(ui.app->logbook.qso.srx, "012");
}

TEST(QsoRow, NarrowWindowWrapsTheRowKeepingEveryControlOnScreen) {
    UiApp ui(LaunchOptions{}, ImVec2(640, 600));
    ui.app->settings.contest_mode = true;
    ui.settle();
    for (const char* id :
         {"##call", "##rst_sent", "##serial_next", "##srx", "##khz", "✖", "Auto"}) {
        SCOPED_TRACE(id);
        const auto item = find_item(id);
        ASSERT_TRUE(item);
        EXPECT_LE(item->max.x, 640.0f);
    }
    // Staying inside 640 points could also be had by shrinking the controls. The last one lying
    // lower than the first shows that the row really wrapped.
    EXPECT_GT(find_item("Auto")->min.y, find_item("##call")->min.y);
}

// The base class has built the app by the time this body runs. The log holds n entries, oldest
// first, with calls counting up from IK0ABC, so for three the newest is IK2ABC at the back.
// Settling gives the table's columns time to find their widths.
struct LogUi : UiApp {
    explicit LogUi(std::size_t n) {
        app->logbook.log = some_log(n);
        app->log_window.open = true;
        settle();
    }
};

TEST(LogWindow, NewestFirstWithCountAndTitles) {
    LogUi ui(3);
    const std::string text = ui.text();
    EXPECT_NE(text.find("3 collegamenti"), std::string::npos);
    const auto first = find_text("IK2ABC", LOG_TITLE), last = find_text("IK0ABC", LOG_TITLE);
    ASSERT_TRUE(first && last);
    EXPECT_LT(first->pos.y, last->pos.y);
    for (const char* t : {"Data", "UTC", "Nominativo", "kHz", "Inv.", "N. inv.", "Ric.", "N. ric.",
                          "Contest", "Nome", "QTH"})
        EXPECT_TRUE(find_text(t, LOG_TITLE)) << t;
    EXPECT_EQ(find_items("🗑", LOG_TITLE).size(), 3u);
}

TEST(LogWindow, DeleteRemovesThatEntryAndWritesTheLog) {
    LogUi ui(3);
    // The bins come in the order of the rows, newest first, while the log is stored oldest first:
    // bins[0] belongs to log.back().
    const auto bins = find_items("🗑", LOG_TITLE);
    ASSERT_EQ(bins.size(), 3u);
    ui.h.click(ui.draw, bins[0].center()); // the top row: the newest entry
    ASSERT_EQ(ui.app->logbook.log.size(), 2u);
    EXPECT_EQ(ui.app->logbook.log.back().call, "IK1ABC");
    ui.app->log_saver.wait(); // written beside the frame
    const std::string file = ScopedDataDir::read(ui.dir.log_file());
    EXPECT_EQ(file.find("IK2ABC"), std::string::npos);
    // The neighbour's presence matters too, since an empty or unwritten file would also lack the
    // deleted call.
    EXPECT_NE(file.find("IK1ABC"), std::string::npos);
}

TEST(LogWindow, TheDeleteColumnStaysClearOfTheScrollBar) {
    LogUi ui(30);
    // Entries with every field filled make the table wider than the window.
    for (QsoEntry& q : ui.app->logbook.log) {
        q.name = "Giovanni Battista";
        q.qth = "San Giovanni in Persiceto";
        q.contest = "CQ WW RTTY DX";
        q.stx = q.srx = "0123";
    }
    ui.settle();
    const auto win = find_window(LOG_TITLE);
    ASSERT_TRUE(win);
    const auto bins = find_items("🗑", LOG_TITLE);
    ASSERT_FALSE(bins.empty());
    // The list scrolls: its bar takes the last ScrollbarSize points inside the window's padding.
    const float bar_left = win->pos.x + win->size.x - ImGui::GetStyle().WindowPadding.x - ImGui::GetStyle().ScrollbarSize;
    for (const ItemInfo& b : bins) {
        // Rows scrolled out of sight are still listed as items, but their positions say nothing
        // about what the user can reach.
        if (!b.visible) continue;
        EXPECT_GE(b.min.x, win->pos.x);
        EXPECT_LE(b.max.x, bar_left);
    }
}

TEST(LogWindow, ADeletionIsUndoneUntilTheNextChange) {
    LogUi ui(3);
    // In a list of three, the middle row has index 1 from either end, so the same index serves for
    // the bin and for the restored entry.
    ui.h.click(ui.draw, find_items("🗑", LOG_TITLE)[1].center()); // IK1ABC, the middle row
    ASSERT_EQ(ui.app->logbook.log.size(), 2u);
    ui.frame();
    ASSERT_TRUE(find_text("IK1ABC eliminato")) << "said beside the messages";
    ASSERT_TRUE(ui.click("Annulla"));
    ASSERT_EQ(ui.app->logbook.log.size(), 3u);
    EXPECT_EQ(ui.app->logbook.log[1].call, "IK1ABC") << "back where it was";
    ui.app->log_saver.wait();
    EXPECT_NE(ScopedDataDir::read(ui.dir.log_file()).find("IK1ABC"), std::string::npos);
    ui.frame();
    EXPECT_FALSE(find_item("Annulla")) << "undone once";

    // A QSO saved after a deletion ends the chance to undo it.
    ui.h.click(ui.draw, find_items("🗑", LOG_TITLE)[0].center());
    ASSERT_EQ(ui.app->logbook.log.size(), 2u);
    // Saves through the app and not through the row: it is the change to the log that must
    // withdraw the offer, whichever control caused it.
    ui.app->logbook.qso.call = "IK9ZZZ";
    ui.app->save_qso();
    ui.frame();
    EXPECT_FALSE(find_item("Annulla"));
}

// The screenshot's log is not the operator's: deleting from it leaves
// log.json as it was.
TEST(LogWindow, DeleteInScreenshotModeLeavesTheFileAlone) {
    TempDir out;
    UiApp ui(screenshot_launch(out.path / "shot.png"));
    // Written after the app has started, so the file differs from the two entries in memory and a
    // write of the log would show. The deletion itself must still work on the list in memory.
    ScopedDataDir::write(ui.dir.log_file(), "[]");
    ui.app->logbook.log = some_log(2);
    ui.app->log_window.open = true;
    ui.settle();
    const auto bins = find_items("🗑", LOG_TITLE);
    ASSERT_EQ(bins.size(), 2u);
    ui.h.click(ui.draw, bins[0].center());
    EXPECT_EQ(ui.app->logbook.log.size(), 1u);
    EXPECT_EQ(ScopedDataDir::read(ui.dir.log_file()), "[]");
}

TEST(LogWindow, ExportButtonsRunTheExports) {
    LogUi ui(2);
    TempDir out;
    // The reply is queued before the click, because the export asks for its path while the click
    // is being handled. In the file, the 6 in the tag is the length of "IK1ABC".
    ui.hp.fakes.dialogs.replies.push_back(out.path / "log.adi");
    ASSERT_TRUE(ui.click("📤 Esporta ADIF…", LOG_TITLE));
    EXPECT_NE(ScopedDataDir::read(out.path / "log.adi").find("<CALL:6>IK1ABC"), std::string::npos);

    ui.hp.fakes.dialogs.replies.push_back(out.path / "c.log");
    ASSERT_TRUE(ui.click("🏁 Esporta Cabrillo…", LOG_TITLE));
    ASSERT_EQ(ui.hp.fakes.dialogs.calls.size(), 2u);
    EXPECT_EQ(ui.hp.fakes.dialogs.calls[1].filter.name, "Cabrillo");
}

// With 300 entries the list has to scroll. The lowest visible bin may lie at most 388 points below
// the export button, the 380 of rows plus 8 of spacing, and must lie more than 300 below it, so a
// list that shrinks to a few rows fails as well.
TEST(LogWindow, AtMost380PointsOfRows) {
    LogUi ui(300);
    const auto top = find_item("📤 Esporta ADIF…", LOG_TITLE);
    ASSERT_TRUE(top);
    float lowest = 0;
    for (const auto& bin : find_items("🗑", LOG_TITLE))
        if (bin.visible) lowest = std::max(lowest, bin.max.y);
    EXPECT_LE(lowest, top->max.y + 380.0f + 8.0f);
    EXPECT_GT(lowest, top->max.y + 300.0f);
}

// Packs the shade at full opacity in ImGui's own channel order, so that it can be compared
// directly with a drawn text's colour.
ImU32 u32(tone::Rgb c) {
    return IM_COL32(c.r, c.g, c.b, 255);
}

TEST(Accents, LightThemeDrawsTheDarkerShades) {
    UiApp ui;
    RttyApp* app = ui.app.get();
    app->logbook.log.clear();
    app->rx_text.lines = {Line{{{Kind::Rx, "CQ IK2ABC"}}}};
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        app->settings.dark = dark;
        zeb::ui::apply_theme(app->settings.dark);
        // Text colours are chosen while drawing, so applying the theme isn't enough: the line and
        // the title have to be drawn again before they are read.
        ui.settle();
        const auto call = find_text("IK2ABC");
        ASSERT_TRUE(call);
        // The expected colour comes from the same themed function, given the dark shade and the
        // flag. What is checked is that the drawing goes through it in both themes, not which
        // shade it works out.
        EXPECT_EQ(call->colour, u32(tone::themed({255, 210, 90}, dark)));
        const auto title = find_text("ZEB-TTY");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->colour, u32(tone::themed({255, 80, 90}, dark)));
    }
}

} // namespace
} // namespace zeb::test
