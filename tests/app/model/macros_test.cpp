/*
 * Runs macros through the app and checks where their text ends up: in the transmit box during
 * receive, in the transmit queue once sending, or nowhere when the station's call is still the
 * default. The tests set settings and QSO fields directly, call run_macro with a zero-based index
 * into the active list, then read the box, the queue, the log and the messages. The fake audio's
 * output_error decides whether <TX> can start the transmitter. No frame runs between the steps, so
 * the queue keeps all that was put into it.
 */
#include "app/app_env.h"
#include "app/model/macro_expand.h"

using namespace zeb;
class MacroOps : public zeb::test::AppTest {
protected:
    // A station whose own call is set: the macros send <MYCALL>.
    RttyApp& make(LaunchOptions launch = {}) {
        // The base class is named because this make hides the one it calls; without the qualifier
        // it would call itself.
        RttyApp& a = AppTest::make(std::move(launch));
        a.settings.my_call = test::station().my_call;
        return a;
    }
};

namespace {

// The queue holds whole code points while the box holds UTF-8, so expected queue texts are U""
// literals and sizes count characters, not bytes.
std::u32string queued(const RttyApp& a) { return std::u32string(a.tx.tx_queue.begin(), a.tx.tx_queue.end()); }

// A UTC clock that moves on by one second at every reading.
class TickingClock final : public Clock {
public:
    // Starting on the last second of a day makes a second reading visible: it would give 00:00:00
    // on the 19th, changing both the time and the date.
    std::chrono::system_clock::time_point utc{std::chrono::seconds(1797638399)}; // 2026-12-18 23:59:59
    int readings = 0;
    std::chrono::steady_clock::time_point now() override { return {}; }
    std::chrono::system_clock::time_point utc_now() override {
        ++readings;
        // exchange hands out the current time and stores the next one, so the first reading is
        // 23:59:59 itself.
        return std::exchange(utc, utc + std::chrono::seconds(1));
    }
};

} // namespace

// Distinct values show which field feeds which variable: <RST> is the report sent, 579, and <RNR>
// is the received serial 017, not the received report 449. <NR> and <SERIAL> both give 42 padded
// to four digits, and the contest name keeps its outer spaces.
TEST_F(MacroOps, EveryVariableFromTheApplicationState) {
    RttyApp& a = make();
    a.settings.my_call = "QQ1ME";
    a.settings.my_name = "Ada";
    a.settings.my_qth = "Roma";
    a.settings.serial_next = 42;
    a.settings.serial_digits = 4;
    a.settings.contest_name = " CQ WW ";
    a.logbook.qso.call = "QQ2ABC";
    a.logbook.qso.name = "Bob";
    a.logbook.qso.rst_sent = "579";
    a.logbook.qso.rst_rcvd = "449";
    a.logbook.qso.srx = "017";
    EXPECT_EQ(expand_macro("<MYCALL>|<MYNAME>|<MYQTH>|<CALL>|<NAME>|<RST>|<RNR>|<NR>|<SERIAL>|<CONTEST>|<UTC>|<DATE>", a.settings, a.logbook.qso, a.platform.clock->utc_now()).text,
              "QQ1ME|Ada|Roma|QQ2ABC|Bob|579|017|0042|0042| CQ WW |0915|2026-12-18");
    // With no call in the QSO, <CALL> becomes QRZ, so a macro meant for one station turns into a
    // general call.
    a.logbook.qso.call.clear();
    EXPECT_EQ(expand_macro("<CALL> DE <MYCALL>", a.settings, a.logbook.qso, a.platform.clock->utc_now()).text,
              "QRZ DE QQ1ME");
}

TEST_F(MacroOps, TimeAndDateAreReadOnce) {
    // The app keeps using this clock through the platform's pointer, so it is declared first and
    // destroyed last.
    TickingClock clock;
    Platform p = fake.platform();
    p.clock = &clock;
    RttyApp a(p, LaunchOptions{});
    a.settings.macros = {{"T", "<UTC> <DATE> <UTC>"}};
    // Building the app may have read the clock already; counting starts again here so that the
    // macro's own readings are what is checked.
    clock.readings = 0;
    a.run_macro(0);
    EXPECT_EQ(a.tx.tx_text, "2359 2026-12-18 2359");
    EXPECT_EQ(clock.readings, 1);
}

// In receive a macro without <TX>, or one whose <TX> cannot start the
// transmitter, leaves its text in the transmit box.
TEST_F(MacroOps, ReceiveMacrosFillTheTransmitBox) {
    enum class Start { NotAsked, NoOutput, NoFskPort };
    struct Case {
        std::size_t index;
        bool contest;
        Start start;
        std::string expected;
    };
    // Indexes count from 0 in the list the contest flag selects, so 1 names two different macros
    // here. The QSO has no call, which gives the QRZ, and serial 7 is sent as 007.
    const std::vector<Case> cases = {
        {1, false, Start::NoOutput, "\nQRZ QRZ DE QQ1ME QQ1ME QQ1ME K\n"},
        {7, false, Start::NotAsked, "QQ1ME NAME OP QTH ITALIA "},
        {1, true, Start::NoOutput, "\nQRZ 599 007 007 QRZ\n"},
        {5, true, Start::NoFskPort, "\nAGN AGN\n"},
    };
    for (const Case& c : cases) {
        // The error is set anew for each case, since one left over from the case before would also
        // stop a start that should fail for another reason.
        fake.audio.output_error = c.start == Start::NoOutput ? std::optional<std::string>("occupata") : std::nullopt;
        RttyApp& a = make();
        // The COM port is selected as the transmit path but no port has been chosen, so the start
        // fails although the audio output would open.
        if (c.start == Start::NoFskPort) a.settings.tx_port = TxPort::Com;
        a.settings.contest_mode = c.contest;
        a.settings.serial_next = 7;
        // Text already in the box shows that the macro appends to it and does not replace it.
        a.tx.tx_text = "già scritto ";
        a.run_macro(c.index);
        EXPECT_EQ(a.tx.tx_text, "già scritto " + c.expected) << c.index;
        EXPECT_TRUE(a.tx.tx_queue.empty());
        EXPECT_FALSE(a.tx.transmitting);
        EXPECT_FALSE(a.tx.rx_when_done) << "<RX> has no effect in receive";
        if (c.start == Start::NoOutput) {
            EXPECT_EQ(a.messages.text(Topic::Output), "Uscita audio non disponibile: occupata");
        }
        if (c.start == Start::NoFskPort) {
            EXPECT_EQ(a.messages.latest(), "Per l'FSK scegli la porta COM in Impostazioni → Trasmissione");
        }
    }
}

// <TX> starts the transmitter; the text is queued behind the lead-in.
TEST_F(MacroOps, TxStartsATransmissionAndQueuesTheText) {
    struct Case {
        std::size_t index;
        bool contest;
        std::u32string queued;
        bool rx_when_done;
    };
    const std::vector<Case> cases = {
        {1, false, U"\nQRZ QRZ DE QQ1ME QQ1ME QQ1ME K\n", true},
        {5, false, U"\nQRZ? DE QQ1ME K\n", true},
        {1, true, U"\nQRZ 599 007 007 QRZ\n", true},
    };
    for (const Case& c : cases) {
        RttyApp& a = make();
        a.settings.contest_mode = c.contest;
        a.settings.serial_next = 7;
        a.tx.tx_text = "già scritto ";
        a.run_macro(c.index);
        EXPECT_TRUE(a.tx.transmitting) << c.index;
        EXPECT_EQ(queued(a), c.queued) << c.index;
        EXPECT_EQ(a.tx.rx_when_done, c.rx_when_done) << c.index;
        EXPECT_EQ(a.tx.tx_text, "già scritto ") << "the box is left alone";
        ASSERT_NE(fake.audio.last_output, nullptr);
        // The app must hold the very device the platform opened last, not one left from an earlier
        // case.
        EXPECT_EQ(a.tx.output.get(), fake.audio.last_output);
    }
}

TEST_F(MacroOps, TuLogFromReceiveSavesStartsAndQueues) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    a.settings.serial_next = 4;
    a.logbook.qso.call = "QQ2ABC";
    // Entry 2 of the contest list logs, starts the transmitter and sends. The QSO gets the serial
    // in force, 4 as "004", and the counter then moves on to 5.
    a.run_macro(2);
    EXPECT_TRUE(a.tx.transmitting);
    EXPECT_EQ(queued(a), U"\nTU QQ1ME TEST\n");
    EXPECT_TRUE(a.tx.rx_when_done);
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.log[0].stx, "004");
    EXPECT_EQ(a.settings.serial_next, 5u);
}

TEST_F(MacroOps, DuringATransmissionTheTextIsQueued) {
    RttyApp& a = make();
    a.tx.transmitting = true; // as transmit control leaves it while sending
    a.tx.tx_text = "box";
    // This macro has no <TX>, yet its text goes to the queue and not to the box, because a
    // transmission is already under way.
    a.run_macro(7); // no tags
    EXPECT_EQ(queued(a), U"QQ1ME NAME OP QTH ITALIA ");
    EXPECT_FALSE(a.tx.rx_when_done);
    a.tx.tx_queue.clear();
    a.run_macro(5);
    EXPECT_EQ(queued(a), U"\nQRZ? DE QQ1ME K\n");
    EXPECT_TRUE(a.tx.rx_when_done);
    EXPECT_EQ(a.tx.tx_text, "box");

    a.settings.macros = {{"X", "<TX>è 🎙<RX>"}};
    a.tx.tx_queue.clear();
    a.run_macro(0);
    // Characters with no code in the teleprinter alphabet are queued unchanged; running a macro
    // does not filter them.
    EXPECT_EQ(queued(a), U"è 🎙");
}

TEST_F(MacroOps, TuLogSavesWithTheSerialInForceAndQueues) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    a.settings.serial_next = 1;
    a.tx.transmitting = true;
    a.logbook.qso.call = "QQ2ABC";
    a.logbook.qso.srx = "012";
    a.run_macro(2);
    EXPECT_EQ(queued(a), U"\nTU QQ1ME TEST\n");
    EXPECT_TRUE(a.tx.rx_when_done);
    ASSERT_EQ(a.logbook.log.size(), 1u);
    EXPECT_EQ(a.logbook.log[0].call, "QQ2ABC");
    EXPECT_EQ(a.logbook.log[0].stx, "001");
    EXPECT_EQ(a.logbook.log[0].srx, "012");
    EXPECT_EQ(a.settings.serial_next, 2u);
    EXPECT_EQ(a.messages.latest(), "QSO n. 001 con QQ2ABC salvato");
    // Saving empties the call for the next contact, so the logged values are read from the log
    // entry and not from the QSO row.
    EXPECT_TRUE(a.logbook.qso.call.empty());
    EXPECT_EQ(log_on_disk(), a.logbook.log);
}

TEST_F(MacroOps, LogWithoutACallStillRunsTheRest) {
    // Both ways the rest can go: into the box (no playback device), or out.
    for (bool output : {false, true}) {
        // The output error picks the branch: with it <TX> fails and the text lands in the box,
        // without it the text is queued. In both, <LOG> saves nothing and leaves its request for a
        // call in the messages.
        fake.audio.output_error = output ? std::nullopt : std::optional<std::string>("occupata");
        RttyApp& a = make();
        a.settings.contest_mode = true;
        a.run_macro(2);
        EXPECT_EQ(a.messages.text(Topic::Action), "Scrivi il nominativo prima di salvare");
        EXPECT_TRUE(a.logbook.log.empty());
        EXPECT_EQ(a.tx.transmitting, output);
        EXPECT_EQ(a.tx.tx_text, output ? "" : "\nTU QQ1ME TEST\n");
        EXPECT_EQ(queued(a), output ? U"\nTU QQ1ME TEST\n" : U"");
    }
}

TEST_F(MacroOps, TheExpandedTextIsThatOfTheQsoBeingLogged) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    a.settings.serial_next = 7;
    a.settings.contest_macros = {{"L", "<LOG><CALL> <NR> <SERIAL>"}};
    a.logbook.qso.call = "QQ2ABC";
    a.run_macro(0);
    // Expansion has to come before the save, which clears the call and raises the serial. Done the
    // other way round, the text would read "QRZ 008 008".
    EXPECT_EQ(a.tx.tx_text, "QQ2ABC 007 007");
    EXPECT_EQ(a.settings.serial_next, 8u);
    EXPECT_EQ(a.settings.contest_macros[0].text, "<LOG><CALL> <NR> <SERIAL>") << "the list is not changed";
}

TEST_F(MacroOps, OnlyEntriesOfTheActiveListRun) {
    RttyApp& a = make();
    a.settings.macros = {{"A", "a"}, {"B", "b"}, {"C", "c"}};
    a.settings.contest_macros = {{"K", "k"}};
    // The addresses are compared because active_macros returns the settings' own list, not a copy.
    EXPECT_EQ(&active_macros(a.settings), &a.settings.macros);
    // Indexes 3 to 7 lie past the end of this three-entry list and must do nothing.
    for (std::size_t i = 0; i < 8; ++i) a.run_macro(i);
    EXPECT_EQ(a.tx.tx_text, "abc");
    a.settings.contest_mode = true;
    EXPECT_EQ(&active_macros(a.settings), &a.settings.contest_macros);
    a.run_macro(0);
    a.run_macro(1);
    // This is the largest size_t, a value that would wrap to 0 in a bounds check that adds one to
    // the index.
    a.run_macro(static_cast<std::size_t>(-1));
    EXPECT_EQ(a.tx.tx_text, "abck");
}

// The crash report: three values, each a thousand copies of the next one's
// variable, and F1. The text goes out as the values stand, bounded.
TEST_F(MacroOps, VariablesNamingEachOtherAreSentAsTheyStand) {
    RttyApp& a = make();
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    a.settings.my_call = times("<MYNAME>", 1000);
    a.settings.my_name = times("<MYQTH>", 1000);
    a.settings.my_qth = times("<CALL>", 1000);
    // The values are inserted without being expanded in turn. If they were, each level would
    // multiply the text by a thousand before any limit could cut it.
    a.run_macro(0); // F1 CQ: six times <MYCALL>, 48 000 characters
    EXPECT_TRUE(a.tx.transmitting);
    EXPECT_EQ(a.tx.tx_queue.size(), TX_TEXT_MAX);
    EXPECT_EQ(queued(a).substr(0, 20), U"\nCQ CQ CQ DE <MYNAME");
    EXPECT_EQ(a.messages.text(Topic::Action), TX_TEXT_CUT);
}

// The queue holds at most TX_TEXT_MAX characters, however they arrive.
TEST_F(MacroOps, TheTransmitQueueIsBounded) {
    RttyApp& a = make();
    a.tx.tx_text = std::string(TX_TEXT_MAX - 10, 'R') + "\n";
    a.send_tx_text();
    ASSERT_TRUE(a.tx.transmitting);
    // The box held TX_TEXT_MAX - 10 letters and a line break, so it fits whole, leaves room for 9
    // more characters and gives no warning.
    EXPECT_EQ(a.tx.tx_queue.size(), TX_TEXT_MAX - 9);
    EXPECT_NE(a.messages.text(Topic::Action), TX_TEXT_CUT);
    a.settings.macros = {{"X", "<TX>0123456789ABC"}};
    a.run_macro(0);
    EXPECT_EQ(a.tx.tx_queue.size(), TX_TEXT_MAX);
    // Of the macro's 13 characters the first 9 fit, '0' to '8'; the rest are cut off and the
    // message says so.
    EXPECT_EQ(a.tx.tx_queue.back(), U'8');
    EXPECT_EQ(a.messages.text(Topic::Action), TX_TEXT_CUT);
    // The warning is cleared so that the next one can be credited to the full queue refusing the
    // single "Y".
    a.messages.clear(Topic::Action);
    a.tx.tx_text = "Y";
    a.send_tx_text();
    EXPECT_EQ(a.tx.tx_queue.size(), TX_TEXT_MAX);
    EXPECT_EQ(a.messages.text(Topic::Action), TX_TEXT_CUT);
}

namespace zeb::test {
namespace {

// The plain fixture is used because MacroOps would set a real call, and here the default one is
// under test.
class OwnCall : public AppTest {};

// The default call is recognised despite outer spaces and lower case, as " n0call " shows. It
// blocks a macro only if the text contains <MYCALL>, and a loop test lifts the block.
TEST_F(OwnCall, TheDefaultCallIsNotSentOnTheAir) {
    struct Case {
        const char* my_call;
        bool loop_test;
        std::size_t macro; // of the default macros: 0 "CQ" sends <MYCALL>, 7 does not
        bool sent;
    } cases[] = {
        {"N0CALL", false, 0, false}, {"", false, 0, false},   {" n0call ", false, 0, false},
        {"N0CALL", true, 0, true},   {"QQ1ME", false, 0, true}, {"N0CALL", false, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.my_call) + (c.loop_test ? " loop test" : "") + " F" + std::to_string(c.macro + 1));
        RttyApp& a = make();
        a.settings.my_call = c.my_call;
        a.tx.loop_test = c.loop_test;
        // The window is closed and the messages are cleared so that what is found afterwards comes
        // from this macro.
        a.settings_window.open = false;
        a.messages.clear_all();
        // This guards the table against a change in the default macros: among the entries used
        // here, just the first may contain <MYCALL>.
        ASSERT_EQ(a.settings.macros[c.macro].text.find("<MYCALL>") != std::string::npos, c.macro == 0);
        a.run_macro(c.macro);
        if (c.sent) {
            // Text that was let through may be going out or waiting in the box, depending on
            // whether the macro has a <TX>.
            EXPECT_TRUE(a.tx.transmitting || !a.tx.tx_text.empty());
            EXPECT_NE(a.messages.latest(), SET_OWN_CALL);
            continue;
        }
        EXPECT_FALSE(a.tx.transmitting);
        EXPECT_TRUE(a.tx.tx_queue.empty());
        EXPECT_TRUE(a.tx.tx_text.empty()) << "nothing left to send later either";
        EXPECT_EQ(a.messages.text(Topic::Action), SET_OWN_CALL);
        EXPECT_TRUE(a.settings_window.open);
        EXPECT_EQ(a.settings_window.tab, SettingsTab::Station);
    }
}

} // namespace
} // namespace zeb::test
