/*
 * Runs QSOs from the entry fields into the logbook and on to log.json, and checks the clean-up,
 * the duplicate check, contest counts, deletion and failed writes. A test gets an app from make(),
 * fills logbook.qso and the settings, then calls save_qso() or delete_log_entry() and compares the
 * list in memory, the message, the serial and the file. The list changes at once, but the file is
 * written on the saver's thread. A test that needs the outcome of a write therefore calls
 * saves_done() before it looks at the message or the raw file.
 */
#include "app/app_env.h"

#include <system_error>

using namespace zeb;
class QsoOps : public zeb::test::AppTest {};
using zeb::test::logged;

namespace {

// errno values: the C library's texts (std::system_category is the Win32 codes on Windows).
std::string sys_text(int e) { return std::generic_category().message(e); }

} // namespace

TEST_F(QsoOps, ContestSaveNormalisesTheCallAndAdvancesTheSerial) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    a.settings.serial_next = 1;
    a.settings.serial_digits = 3;
    a.settings.dial_khz = 14080.3;
    a.logbook.qso.call = "  qq2abc ";
    a.logbook.qso.srx = " 012 ";
    a.logbook.qso.name = "Zoe";
    a.logbook.qso.rst_rcvd = "579";
    a.rx_text.numbers = {"012", "013"};
    // Cleans the fields in place, as the check on the call shows; the save then takes them from
    // there.
    a.logbook.tidy_qso_fields();
    EXPECT_EQ(a.logbook.qso.call, "QQ2ABC");
    a.save_qso();

    ASSERT_EQ(a.logbook.log.size(), 1u);
    const QsoEntry& e = a.logbook.log[0];
    EXPECT_EQ(e.call, "QQ2ABC");
    EXPECT_EQ(e.date, "2026-12-18");
    EXPECT_EQ(e.time, "09:15");
    EXPECT_EQ(e.freq_khz, 14080.3);
    // The sent number is serial_next, filled up with zeros to serial_digits: 1 with three digits
    // gives "001". Only the save moves the serial on to 2.
    EXPECT_EQ(e.stx, "001");
    EXPECT_EQ(e.srx, "012");
    EXPECT_EQ(e.contest, "CONTEST");
    EXPECT_EQ(e.name, "Zoe");
    EXPECT_EQ(e.rst_sent, "599");
    EXPECT_EQ(e.rst_rcvd, "579");
    EXPECT_EQ(a.messages.latest(), "QSO n. 001 con QQ2ABC salvato");
    EXPECT_EQ(a.settings.serial_next, 2u);
    EXPECT_EQ(a.logbook.last_logged_call, "QQ2ABC");
    // The entry is back to its defaults and the number chips are gone, so nothing of this QSO can
    // slip into the next one.
    EXPECT_EQ(a.logbook.qso, QsoEntry{});
    EXPECT_TRUE(a.rx_text.numbers.empty());
    EXPECT_EQ(log_on_disk(), a.logbook.log);
}

TEST_F(QsoOps, SaveTrimsAndUpperCasesEvenWithoutTheCleanUp) {
    RttyApp& a = make();
    // Tab, space and no-break space all have to go, and the letters become capitals, although
    // tidy_qso_fields was not called: the save cannot rely on it.
    a.logbook.qso.call = "\tqq9xyz/p \u00a0";
    a.logbook.qso.srx = "77"; // outside contest mode no serials are kept
    a.save_qso();
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.log[0].call, "QQ9XYZ/P");
    EXPECT_EQ(a.logbook.log[0].stx, "");
    EXPECT_EQ(a.logbook.log[0].srx, "");
    EXPECT_EQ(a.logbook.log[0].contest, "");
    EXPECT_EQ(a.messages.latest(), "QSO con QQ9XYZ/P salvato");
    EXPECT_EQ(a.settings.serial_next, 1u);
}

TEST_F(QsoOps, NoCallNoSave) {
    // The last one is the ideographic space, which counts as blank like the others. A refused save
    // must use up nothing: the other fields, the chips and the serial stay, and no file appears.
    for (const char* call : {"", "   ", "\t\n", "\u3000"}) {
        RttyApp& a = make();
        a.settings.contest_mode = true;
        a.logbook.qso.call = call;
        a.logbook.qso.name = "Bob";
        a.rx_text.numbers = {"012"};
        a.save_qso();
        EXPECT_EQ(a.messages.latest(), "Scrivi il nominativo prima di salvare");
        EXPECT_TRUE(a.logbook.log.empty());
        EXPECT_EQ(a.logbook.qso.name, "Bob");
        EXPECT_EQ(a.rx_text.numbers.size(), 1u);
        EXPECT_EQ(a.settings.serial_next, 1u);
        EXPECT_FALSE(std::filesystem::exists(log_file()));
    }
}

TEST_F(QsoOps, DuplicateOnTheSameBandInTheSameContest) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    a.settings.contest_name = "CQ WW ";
    a.settings.dial_khz = 14080;
    a.logbook.qso.call = "QQ2ABC";
    EXPECT_FALSE(a.logbook.is_dupe(a.settings));
    a.save_qso();
    // The name is stored without its trailing space, the same form in which later entries are
    // compared.
    EXPECT_EQ(a.logbook.log[0].contest, "CQ WW");
    EXPECT_EQ(a.messages.latest(), "QSO n. 001 con QQ2ABC salvato");

    a.logbook.qso.call = "qq2abc";
    EXPECT_TRUE(a.logbook.is_dupe(a.settings));
    // A duplicate is only marked in the message. It is saved, takes number 002 and counts towards
    // the contest, which is why the total below is 3.
    a.save_qso();
    EXPECT_EQ(a.messages.latest(), "QSO n. 002 con QQ2ABC salvato (doppio)");

    a.settings.dial_khz = 7040;
    a.logbook.qso.call = "QQ2ABC";
    EXPECT_FALSE(a.logbook.is_dupe(a.settings));
    a.save_qso();
    EXPECT_EQ(a.messages.latest(), "QSO n. 003 con QQ2ABC salvato");
    EXPECT_EQ(a.logbook.contest_qso_count(a.settings), 3u);
}

TEST_F(QsoOps, DupeCheckTable) {
    struct Case {
        const char* what;
        bool contest_mode;
        const char* contest_name;
        double dial;
        const char* call;
        bool dupe;
    };
    // A duplicate needs the same call, band and trimmed contest name. Against the entry on 14080,
    // 14349.9 is still the same band while 21080 is not. Frequencies outside every band count as
    // one common band, so 5 matches the QQ9OOB logged on 10.
    const std::vector<Case> cases = {
        {"same everything", true, "CQ WW", 14080, "QQ2ABC", true},
        {"other frequency, same band", true, "CQ WW", 14349.9, "QQ2ABC", true},
        {"name with spaces around", true, "  CQ WW\t", 14000, " qq2abc ", true},
        {"outside contest mode", false, "CQ WW", 14080, "QQ2ABC", false},
        {"other band", true, "CQ WW", 21080, "QQ2ABC", false},
        {"other contest", true, "CQ WW RTTY", 14080, "QQ2ABC", false},
        {"name is compared exactly", true, "cq ww", 14080, "QQ2ABC", false},
        {"other call", true, "CQ WW", 14080, "QQ2ABD", false},
        {"portable is another call", true, "CQ WW", 14080, "QQ2ABC/P", false},
        {"empty call", true, "CQ WW", 14080, " ", false},
        {"both outside every band", true, "CQ WW", 5, "QQ9OOB", true},
        {"in band against out of band", true, "CQ WW", 14080, "QQ9OOB", false},
    };
    for (const Case& c : cases) {
        RttyApp& a = make();
        a.logbook.log = {logged("QQ2ABC", 14080, "CQ WW"), logged("QQ9OOB", 10, "CQ WW"),
                 logged("QQ2ABC", 7040, "OTHER")};
        a.settings.contest_mode = c.contest_mode;
        a.settings.contest_name = c.contest_name;
        a.settings.dial_khz = c.dial;
        a.logbook.qso.call = c.call;
        EXPECT_EQ(a.logbook.is_dupe(a.settings), c.dupe) << c.what;
    }
}

TEST_F(QsoOps, ContestCountAndKey) {
    RttyApp& a = make();
    a.logbook.log = {logged("A1AA", 14080, "CQ WW"), logged("B1BB", 7040, "CQ WW"), logged("C1CC", 7040, "OTHER"),
             logged("D1DD", 7040, "")};
    a.settings.contest_name = "\u00a0CQ WW \n";
    EXPECT_EQ(Logbook::contest_key(a.settings), "CQ WW");
    EXPECT_EQ(a.logbook.contest_qso_count(a.settings), 2u);
    // A blank name gives the empty key, which matches entries logged without a contest: D1DD
    // alone, so the count is 1.
    a.settings.contest_name = "  ";
    EXPECT_EQ(Logbook::contest_key(a.settings), "");
    EXPECT_EQ(a.logbook.contest_qso_count(a.settings), 1u);
}

TEST_F(QsoOps, FieldCleanUp) {
    struct Case {
        const char* call_in;
        const char* call_out;
        const char* srx_in;
        const char* srx_out;
    };
    // The call keeps only A to Z, digits and the slash, so "Q-Q2 ÄBC" becomes QQ2BC. The number
    // field is split into pieces, reports are passed over, and a later serial wins over an earlier
    // one: "12,QPP" gives 100, since Q and P share their codes with 1 and 0. If no piece fits, the
    // digits that are there remain, as in "5nn" with its 5.
    const std::vector<Case> cases = {
        {"qq2abc", "QQ2ABC", "5NN 012", "012"},
        {" qq2abc/p ", "QQ2ABC/P", "QPP", "100"},
        {"Q-Q2 ÄBC", "QQ2BC", "012", "012"},
        {"", "", "", ""},
        {"QQ2ABC", "QQ2ABC", "5nn", "5"},
        {"a.b", "AB", "abc", ""},
        {"1", "1", "12,QPP", "100"},
        {"", "", "599 TU 023-", "023"},
        {"", "", "0 12", "12"},
        {"", "", "5NN\u00a0007", "007"},
        {"", "", "r 599", "599"}, // no piece is a serial: its digits remain
        {"", "", "tu 599", "57"},  // TU is 57 in letters shift
        {"", "", "12345 7", "7"},
        {"", "", "QQ2ABC", "2"},
    };
    for (const Case& c : cases) {
        RttyApp& a = make();
        a.logbook.qso.call = c.call_in;
        a.logbook.qso.srx = c.srx_in;
        a.logbook.tidy_qso_fields();
        EXPECT_EQ(a.logbook.qso.call, c.call_out) << c.call_in;
        EXPECT_EQ(a.logbook.qso.srx, c.srx_out) << c.srx_in;
        a.logbook.tidy_qso_fields(); // a second frame changes nothing
        EXPECT_EQ(a.logbook.qso.srx, c.srx_out) << c.srx_in;
    }
}

TEST_F(QsoOps, FailedLogWriteIsReportedAndTheEntryKept) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    // A folder where log.json belongs: the file cannot be replaced.
    test::spit(log_file() / "blocco", "x");
    a.logbook.qso.call = "QQ2ABC";
    a.save_qso();
    saves_done(); // a failure comes from the saver's thread
    EXPECT_EQ(a.messages.latest(), "QSO n. 001 con QQ2ABC salvato in memoria, ma log.json non è stato scritto: " +
                            sys_text(EISDIR));
    // The failure concerns only the file: the entry is in the list, the fields are cleared and the
    // serial has moved on, just as after a good save.
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.qso, QsoEntry{});
    EXPECT_EQ(a.settings.serial_next, 2u);

    a.logbook.qso.call = "QQ2ABC";
    a.save_qso();
    saves_done();
    // Marked as a duplicate although the first QSO never reached the disk, because the check goes
    // by the list in memory.
    EXPECT_EQ(a.messages.latest(), "QSO n. 002 con QQ2ABC salvato in memoria (doppio), ma log.json non è stato scritto: " +
                            sys_text(EISDIR));

    a.settings.contest_mode = false;
    a.logbook.qso.call = "QQ3DEF";
    a.save_qso();
    saves_done();
    EXPECT_EQ(a.messages.latest(), "QSO con QQ3DEF salvato in memoria, ma log.json non è stato scritto: " + sys_text(EISDIR));

    a.delete_log_entry(0);
    saves_done();
    EXPECT_EQ(a.messages.latest(), "QSO con QQ2ABC eliminato dal registro, ma log.json non è stato scritto: " +
                            sys_text(EISDIR));
    EXPECT_EQ(a.logbook.log.size(), 2u);

    // Once the way is clear, the next change writes the whole list.
    std::filesystem::remove_all(log_file());
    a.logbook.qso.call = "QQ4GHI";
    a.save_qso();
    saves_done();
    EXPECT_EQ(a.messages.latest(), "QSO con QQ4GHI salvato");
    EXPECT_EQ(log_on_disk(), a.logbook.log);
    EXPECT_EQ(a.logbook.log.size(), 3u);
}

TEST_F(QsoOps, AnInvalidLogIsKeptAsideAtTheFirstSave) {
    // The frequency is a string instead of a number, and that makes the whole log invalid: the app
    // starts with an empty list.
    const std::string bad = R"([{"call": "QQ2OLD", "freq_khz": "14080"}])";
    test::spit(log_file(), bad);
    RttyApp& a = make();
    EXPECT_TRUE(a.logbook.log.empty());
    // Loading leaves the unreadable file as it was. It is moved aside only when a save needs the
    // name, and keeps its exact bytes there.
    EXPECT_EQ(test::slurp(log_file()), bad);
    a.logbook.qso.call = "QQ2NEW";
    a.save_qso();
    saves_done();
    EXPECT_EQ(a.messages.latest(), "QSO con QQ2NEW salvato");
    saves_done();
    const auto aside = test::names_starting(data.dir(), "log.json.illeggibile-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::slurp(data.dir() / aside[0]), bad);
    ASSERT_EQ(log_on_disk().size(), 1u);
    EXPECT_EQ(log_on_disk()[0].call, "QQ2NEW");
}

TEST_F(QsoOps, DeleteRewritesTheLog) {
    // The file has to exist before make(), since the app reads the log when it starts.
    test::spit(log_file(), log_to_json({logged("A1AA", 14080, "CQ"), logged("B1BB", 14080, "CQ"),
                                        logged("C1CC", 7040, "CQ")}));
    RttyApp& a = make();
    ASSERT_EQ(a.logbook.log.size(), 3u);
    a.settings.contest_mode = true;
    a.settings.contest_name = "CQ";
    a.settings.serial_next = 4;
    a.settings.dial_khz = 14080;
    a.logbook.qso.call = "B1BB";
    EXPECT_TRUE(a.logbook.is_dupe(a.settings));
    a.messages.set(Topic::Action, "prima");

    a.delete_log_entry(1);
    EXPECT_FALSE(a.logbook.is_dupe(a.settings));
    EXPECT_EQ(a.logbook.contest_qso_count(a.settings), 2u);
    // Deleting gives no serial back: the numbers already sent stay used, even though the contest
    // count drops from 3 to 2.
    EXPECT_EQ(a.settings.serial_next, 4u);
    // A deletion that succeeds says nothing, so the earlier message still stands; only a failed
    // write would replace it.
    EXPECT_EQ(a.messages.latest(), "prima");
    ASSERT_EQ(log_on_disk().size(), 2u);
    EXPECT_EQ(log_on_disk()[1].call, "C1CC");

    // Two entries are left, so index 2 points past them and must be ignored.
    a.delete_log_entry(2); // beyond the end
    EXPECT_EQ(a.logbook.log.size(), 2u);
    a.delete_log_entry(1);
    a.delete_log_entry(0);
    EXPECT_TRUE(a.logbook.log.empty());
    saves_done();
    // The empty list is written as an empty array; the file is not removed.
    EXPECT_EQ(test::slurp(log_file()), "[]");
}

TEST_F(QsoOps, ScreenshotRunsNeverWriteTheLog) {
    const std::string real = log_to_json({logged("A1AA", 14080, ""), logged("B1BB", 7040, "")});
    test::spit(log_file(), real);
    test::TempDir shots;
    LaunchOptions screenshot;
    screenshot.screenshot = shots.path / "shot.png";
    RttyApp& a = make(screenshot);
    // The two QSOs in the file are not loaded in a screenshot run. Saving and deleting work on the
    // list in memory as usual, messages included, while the file must stay the same to the last
    // byte.
    EXPECT_TRUE(a.logbook.log.empty());
    a.settings.contest_mode = false;
    for (const char* call : {"QQ2ABC", "QQ3DEF"}) {
        a.logbook.qso.call = call;
        a.save_qso();
    }
    EXPECT_EQ(a.messages.latest(), "QSO con QQ3DEF salvato");
    ASSERT_EQ(a.logbook.log.size(), 2u);
    a.delete_log_entry(0);
    EXPECT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(test::slurp(log_file()), real);
}

// A save of a big log costs the frame only the snapshot: frames go on while
// log.json is written beside them, and the file holds every QSO after.
TEST_F(QsoOps, ABigLogIsWrittenWhileTheFramesGoOn) {
    RttyApp& a = make();
    a.logbook.log = test::some_log(200000);
    a.logbook.qso.call = "QQ2NEW";
    a.save_qso();
    // The message is there before the write has finished.
    EXPECT_EQ(a.messages.latest(), "QSO con QQ2NEW salvato");
    std::size_t frames = 0;
    // The cap ends the loop if the saver never finishes. The clock is moved by hand, so a frame
    // costs no real waiting and the count shows how often frame_io came back while the write was
    // still going on.
    while (a.log_saver.busy() && frames < 1000000) {
        fake.clock.advance(1.0 / 60.0);
        a.frame_io();
        ++frames;
    }
    EXPECT_GE(frames, 3u) << "the frames waited for the save";
    const auto disk = log_on_disk();
    // The 200000 made-up entries and the new one, which was added at the end.
    ASSERT_EQ(disk.size(), 200001u);
    EXPECT_EQ(disk.back().call, "QQ2NEW");
}
