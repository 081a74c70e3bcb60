// Transmit control without drawing: starting and its failures, what goes out
// on the sound card and the serial port, the echo, the end after <RX>, the
// loop test.
#include "app/model/tx_fixture.h"

#include <algorithm>

namespace zeb::test {
namespace {

using namespace std::chrono_literals;

// Both a setting and a key into the fixture's set of missing ports. The expected messages further
// down spell the same path out by hand, so a new value here must be copied there too.
const std::string PORT = "/dev/ttyUSB0";

// Reads the log as it stands at the call. The keyer works apart from the test's own steps, so
// callers first wait for the events or for an empty backlog, or the list could come back short.
std::vector<int> written(PortLog& log) {
    std::vector<int> codes;
    for (const auto& e : log.events(PortOp::Write)) codes.push_back(e.value);
    return codes;
}

// The levels a line was driven to, in order, repeats folded.
std::vector<int> levels(PortLog& log, PortOp line) {
    std::vector<int> v;
    for (const auto& e : log.events(line))
        if (v.empty() || v.back() != e.value) v.push_back(e.value);
    return v;
}

// ---- the edge cases of sending the box ----

TEST(SendBox, EdgeCases) {
    // `sent` and `echo` are separate because they can differ: è is echoed but adds nothing to the
    // signal, and the line feed is sent but shows in the echo as a line end, not as text.
    struct Case {
        const char* name;
        std::string box;
        std::optional<std::string> port; // ptt_port
        bool starts;
        std::string sent;   // the text the signal carries after the lead-in
        std::string echo;   // the echo line
        bool echo_ends_line; // a new line follows the echo
        std::string status;
        bool keyed;
    };
    // In Sound mode a PTT port that does not open does not stop the transmission, so this message
    // is what tells the operator that nothing is keyed.
    const std::string no_port = "Porta /dev/ttyNONE non disponibile: /dev/ttyNONE: No such file or directory";
    const Case cases[] = {
        {"CQ CQ and Enter", "CQ CQ\n", {}, true, "CQ CQ\n", "CQ CQ", true, "", false},
        {"lower case goes out upper case", "cq", {}, true, "CQ", "CQ", false, "", false},
        {"è is echoed, not sent", "è", {}, true, "", "è", false, "", false},
        {"spaces only", "  \t ", {}, false, "", "", false, "", false},
        {"Sound with a port that does not open", "CQ", "/dev/ttyNONE", true, "CQ", "CQ", false, no_port, false},
        {"Sound with a port keys its PTT", "CQ", PORT, true, "CQ", "CQ", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxApp t;
        t.keying.missing.insert("/dev/ttyNONE");
        t.app->settings.ptt_port = c.port;
        t.tx().tx_text = c.box;
        // Counted before the send because starting may open a new line; a refused send has to
        // leave the count as it was.
        const std::size_t lines_before = t.app->rx_text.lines.size();
        t.app->send_tx_text();
        EXPECT_EQ(t.tx().tx_text, "") << "the box is emptied";
        EXPECT_EQ(t.tx().transmitting, c.starts);
        EXPECT_EQ(t.app->messages.latest(), c.status);
        if (!c.starts) {
            EXPECT_EQ(t.fp.audio.last_output, nullptr) << "nothing opened";
            EXPECT_TRUE(t.tx().tx_queue.empty());
            EXPECT_EQ(t.app->rx_text.lines.size(), lines_before);
            continue;
        }
        for (int i = 0; i < 120; ++i) t.frame(); // 2 s: the text and idle LTRS after it
        EXPECT_TRUE(t.tx().tx_queue.empty());
        const std::vector<float> out = t.pushed();
        // Strictly longer than the text, because idle signal follows it. The comparison below
        // takes as many reference samples as were pushed, so lead-in, text and idle are all
        // checked; for è, where `sent` is empty, that is lead-in and idle alone.
        ASSERT_GT(out.size(), ReferenceSignal::length(c.sent));
        EXPECT_TRUE(out == ReferenceSignal(c.sent).take(out.size())) << "the signal carries exactly the text";

        const auto& lines = t.app->rx_text.lines;
        // After "CQ CQ\n" the last line is the empty one the line feed opened, so the echo is
        // second from the end; without a line feed it is the last line itself.
        const Line& echo_line = lines[lines.size() - (c.echo_ends_line ? 2 : 1)];
        ASSERT_EQ(echo_line.segments.size(), 1u);
        EXPECT_EQ(echo_line.segments[0].kind, Kind::Tx);
        EXPECT_EQ(echo_line.segments[0].text, c.echo);
        if (c.echo_ends_line) {
            EXPECT_TRUE(lines.back().empty());
        }
        EXPECT_EQ(t.tx().ptt.has_value(), c.keyed);
        if (c.keyed) {
            // There is no closing 0 here: the text has gone out but the transmission has not been
            // told to end, so PTT is still held.
            EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), (std::vector<int>{0, 1}));
        }
    }
}

// ---- starting ----

TEST(StartTx, FailuresStartNothing) {
    // One value for each way a start can fail. The loop below turns it into settings or fixture
    // state before calling start_tx().
    enum class Fail { NoFskPort, NoOutput, PortMissing, NoThread, LineConflict };
    struct Case {
        const char* name;
        TxPort mode;
        Fail fail;
        std::string status;      // expected status ("" = none)
        std::string audio_error; // expected audio error ("" = none)
        bool output_opened;
        int port_opens;
    };
    const std::string fsk_port = "Per l'FSK scegli la porta COM in Impostazioni → Trasmissione";
    const std::string missing = "Porta /dev/ttyUSB0 non disponibile: /dev/ttyUSB0: No such file or directory";
    // The system's own wording for this error is asked for, not typed in, so the test does not
    // depend on how the platform phrases it.
    const std::string no_thread = "FSK non attivo su /dev/ttyUSB0: " +
                                  std::make_error_code(std::errc::resource_unavailable_try_again).message();
    const std::string conflict = "FSK non attivo su /dev/ttyUSB0: la linea RTS non può fare sia PTT che FSK";
    // The last two columns pin the order of a start: the FSK port setting is checked first, then
    // the playback device is opened, then the port. A missing FSK port setting therefore opens
    // nothing, while a port that fails in SoundAndCom leaves the output already open. `port_opens`
    // counts successful opens, so a missing port gives 0, and a keyer that fails after the open
    // gives 1.
    const Case cases[] = {
        {"Com without a port", TxPort::Com, Fail::NoFskPort, fsk_port, "", false, 0},
        {"Sound and Com without a port", TxPort::SoundAndCom, Fail::NoFskPort, fsk_port, "", false, 0},
        {"no playback device", TxPort::Sound, Fail::NoOutput, "", "Uscita audio non disponibile: occupata", false, 0},
        {"no playback device, FSK too", TxPort::SoundAndCom, Fail::NoOutput, "",
         "Uscita audio non disponibile: occupata", false, 0},
        {"Com, the port does not open", TxPort::Com, Fail::PortMissing, missing, "", false, 0},
        {"Sound and Com, the port does not open", TxPort::SoundAndCom, Fail::PortMissing, missing, "", true, 0},
        {"no keyer thread", TxPort::Com, Fail::NoThread, no_thread, "", false, 1},
        {"FSK on the PTT's line", TxPort::SoundAndCom, Fail::LineConflict, conflict, "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxApp t;
        Settings& s = t.app->settings;
        s.tx_port = c.mode;
        // The port is set for the NoOutput cases too: with a usable port configured, zero opens
        // shows that the output failure ended the start before the port was touched.
        if (c.fail != Fail::NoFskPort) s.ptt_port = PORT;
        if (c.fail == Fail::NoOutput) t.fp.audio.output_error = "occupata";
        if (c.fail == Fail::PortMissing) t.keying.missing.insert(PORT);
        t.keying.thread_error = c.fail == Fail::NoThread;
        // PTT is on RTS in this test, so putting FSK there asks one line to do two jobs. The clash
        // is reported after the port has been opened, hence one open and then a close.
        if (c.fail == Fail::LineConflict) s.fsk_line = FskLine::Rts;
        t.app->start_tx();
        EXPECT_FALSE(t.tx().transmitting);
        EXPECT_EQ(t.app->messages.text(Topic::Port), c.status);
        EXPECT_EQ(t.app->messages.text(Topic::Output), c.audio_error);
        EXPECT_EQ(t.fp.audio.last_output != nullptr, c.output_opened);
        EXPECT_EQ(t.tx().output != nullptr, c.output_opened) << "an opened stream stays";
        EXPECT_EQ(t.keying.opens, c.port_opens);
        EXPECT_FALSE(t.tx().ptt.has_value());
        if (c.port_opens > 0) {
            // Waits for the close before reading the levels, so the log is complete when it is
            // compared with a single 0.
            EXPECT_TRUE(t.keying.log->wait_closed()) << "the port is closed again";
            EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), std::vector<int>{0}) << "never keyed";
        }
        // Of these failures, a port not yet chosen is the one that opens the settings window, on
        // the tab where the port is set. The others leave the window shut and report by message.
        const bool window = c.fail == Fail::NoFskPort;
        EXPECT_EQ(t.app->settings_window.open, window);
        if (window) {
            EXPECT_EQ(t.app->settings_window.tab, SettingsTab::Transmit);
        }
    }
}

// Each mode is started from a deliberately awkward state, with the encoder in figures and a
// received line left unfinished, so the checks show what start_tx() sets and not what happened to
// be the default.
TEST(StartTx, WhatEachModeOpensAndSendsFirst) {
    struct Case {
        const char* name;
        TxPort mode;
        bool loop_test;
        // `output` is the playback stream, `keyed` the port held for PTT, `keyer` the FSK codes
        // written to that port. Sound with a port configured keys PTT but writes no codes.
        bool output, keyed, keyer;
    };
    const Case cases[] = {
        {"Sound", TxPort::Sound, false, true, true, false},
        {"Sound and Com", TxPort::SoundAndCom, false, true, true, true},
        {"Com", TxPort::Com, false, false, true, true},
        {"loop test: nothing opened, whatever the mode", TxPort::Com, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxApp t;
        t.app->settings.tx_port = c.mode;
        t.app->settings.ptt_port = PORT;
        t.app->settings.fsk_method = FskMethod::Uart; // codes show as bytes on the port
        t.tx().loop_test = c.loop_test;
        t.tx().fsk_encoder.figures = true;
        push_text(t.app->rx_text.lines, Kind::Rx, "RYRY");
        t.app->start_tx();
        ASSERT_TRUE(t.tx().transmitting);
        EXPECT_FALSE(t.tx().rx_when_done);
        EXPECT_TRUE(t.app->rx_text.lines.back().empty()) << "the transmission starts on a new line";
        EXPECT_EQ(t.tx().output != nullptr, c.output);
        EXPECT_EQ(t.tx().ptt.has_value(), c.keyed);
        EXPECT_EQ(t.keying.opens, c.keyed ? 1 : 0);
        // Each character is seven elements, namely start, five data and stop, so two make 14. This
        // is checked in all four cases: the modulator gets its lead-in even in Com mode, where no
        // playback stream exists.
        EXPECT_EQ(t.tx().tx_mod.bits.size(), 14u) << "two LTRS of lead-in";
        if (c.keyed) {
            EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), (std::vector<int>{0, 1}));
        }
        if (c.keyer) {
            EXPECT_FALSE(t.tx().fsk_encoder.figures) << "FSK starts in letters";
            // The keyer waits on the fake clock, so its codes reach the port once time is let run.
            // The count is then waited for, as the keyer writes at its own pace.
            t.keying.fake_time->run(true);
            EXPECT_TRUE(t.keying.log->wait_events(PortOp::Write, 2));
            // 31 is LTRS in the five-bit code, with all five bits set.
            EXPECT_EQ(written(*t.keying.log), (std::vector<int>{31, 31}));
        }
        // A second start must not open the port again or key anew; the count of opens stays where
        // the first start left it.
        t.app->start_tx(); // while transmitting: nothing
        EXPECT_EQ(t.keying.opens, c.keyed ? 1 : 0);
    }
}

// ---- during the transmission ----

TEST(TransmitStep, PlaybackQueueIsKeptAtItsTarget) {
    TxApp t;
    t.app->start_tx();
    t.frame(1.0 / 60, 0);
    // The target is 0.35 s at 11025 samples a second: 3858.75, cut to 3858. The second argument of
    // frame() is how many samples the card plays, here none.
    EXPECT_EQ(t.out().queued(), 3858u) << "0.35 s queued at once";
    t.frame(1.0 / 60, 500);
    // The top-up comes before the card plays within a frame, so the 500 samples leave a gap that
    // the next frame fills.
    EXPECT_EQ(t.out().queued(), 3858u - 500u);
    t.frame(1.0 / 60, 0);
    EXPECT_EQ(t.out().queued(), 3858u) << "topped up by what was played";
    t.out().push(std::vector<float>(100, 0.0f)); // more than the target already queued
    t.frame(1.0 / 60, 0);
    // 3858 + 100 = 3958 is above the target. The shortfall has to count as zero here; an unsigned
    // subtraction that wrapped would ask for an enormous number of samples.
    EXPECT_EQ(t.out().queued(), 3958u) << "nothing added";
}

TEST(TransmitStep, LevelScalesTheSamples) {
    for (float level : {0.5f, 0.1f, 1.0f}) {
        TxApp t;
        t.app->settings.tx_level = level;
        t.tx().tx_queue.assign({U'R', U'Y'});
        t.app->start_tx();
        t.frame();
        ReferenceSignal ref("RY");
        ref.level = level;
        // 3858 samples are one full top-up from an empty queue. The floats are compared for exact
        // equality, so the level has to be applied to each sample just as the reference applies
        // it.
        EXPECT_TRUE(t.pushed() == ref.take(3858)) << level;
    }
}

TEST(TransmitStep, RetuningMovesTheTonesAtOnce) {
    TxApp t;
    t.tx().tx_queue.assign({U'C', U'Q', U' ', U'C', U'Q'});
    t.app->start_tx();
    t.frame();
    t.frame();
    // Marks the last sample made on the old tones. Audio already queued is not remade, so the
    // change is expected from this index on.
    const std::size_t before = t.pushed().size();
    t.app->settings.demod.mark = 1500;
    t.app->settings.demod.shift = 425;
    t.frame();
    const std::vector<float> out = t.pushed();
    ASSERT_GT(out.size(), before);
    ReferenceSignal ref("CQ CQ");
    // Taking the first part moves the reference forward, and retuning the same object keeps its
    // place in the signal. The join is therefore compared as well, and a restart of the signal at
    // the change would show up as a mismatch.
    std::vector<float> want = ref.take(before);
    ref.m.mark = 1500;
    ref.m.shift = 425;
    const std::vector<float> rest = ref.take(out.size() - before);
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_TRUE(out == want) << "the next sample made is on the new tones";
}

TEST(TransmitStep, EchoFollowsTheCharactersIntoTheModulator) {
    TxApp t;
    t.tx().tx_queue.assign({U'R', U'Y', U'R', U'Y'});
    t.app->start_tx();
    // One frame whose top-up takes the two LTRS and a little more: one
    // character has entered, each further one when the queue is short.
    t.frame(1.0 / 60, 0);
    const std::size_t first = t.echo().size();
    EXPECT_GE(first, 1u);
    // A character leaves the queue and appears in the echo in the same step, so the two sizes add
    // up to the four characters queued, however many have entered.
    EXPECT_EQ(t.tx().tx_queue.size(), 4u - first);
    EXPECT_LT(first, 4u) << "not all at once";
    // The limit of 60 frames turns a queue that stops draining into a failed comparison instead of
    // an endless loop. The other loops that wait on the transmission are bounded for the same
    // reason.
    for (int i = 0; i < 60 && !t.tx().tx_queue.empty(); ++i) t.frame();
    EXPECT_EQ(t.echo(), "RYRY");
}

// ---- ending ----

TEST(StopTx, DropsWhatIsQueuedAndReleasesThePort) {
    TxApp t;
    t.app->settings.ptt_port = PORT;
    for (char32_t c : std::u32string(U"CQ CQ CQ DE Q0ABC Q0ABC")) t.tx().tx_queue.push_back(c);
    t.app->start_tx();
    t.frame();
    t.frame();
    // Some audio must be waiting, or the check that it was dropped would hold with nothing to
    // drop.
    ASSERT_GT(t.out().queued(), 0u);
    const std::size_t waiting = t.out().queued();
    // Set by hand to show that stop_tx() clears it. If it stayed set, the next transmission would
    // end by itself as soon as its text ran out.
    t.tx().rx_when_done = true;
    t.app->stop_tx();
    EXPECT_FALSE(t.tx().transmitting);
    EXPECT_FALSE(t.tx().rx_when_done);
    EXPECT_TRUE(t.tx().tx_queue.empty()) << "the rest of the text is discarded";
    EXPECT_EQ(t.out().queued(), 0u);
    EXPECT_EQ(t.out().dropped, waiting) << "queued audio dropped, not played";
    EXPECT_FALSE(t.tx().ptt.has_value());
    // The release of PTT is among the last events on the port, so the close is waited for before
    // the levels are read.
    EXPECT_TRUE(t.keying.log->wait_closed());
    EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(t.app->rx_text.lines.back().empty()) << "later text starts on a new line";
    EXPECT_NE(t.tx().output, nullptr) << "the playback stream stays open";
    t.frame();
    EXPECT_EQ(t.out().queued(), 0u) << "nothing more is made";
}

// The playback stream dies mid-transmission (its sound server gone): the
// transmission ends with PTT released, the message says why, and the next
// transmission opens the device anew.
TEST(StreamLost, APlaybackStreamThatDiesEndsTheTransmission) {
    TxApp t;
    t.app->settings.ptt_port = PORT;
    t.app->start_tx();
    ASSERT_TRUE(t.tx().queue_text("CQ CQ CQ DE Q0ABC Q0ABC Q0ABC"));
    t.frame();
    t.frame();
    ASSERT_TRUE(t.tx().transmitting);
    t.out().dead = "Connection refused";
    // frame_io() lets go of the stream, which leaves the fixture's pointer to it dangling. The
    // clock and the frame are therefore driven by hand, and the pointer is cleared before anything
    // reads it again.
    t.fp.clock.advance(1.0 / 60.0);
    t.app->frame_io();
    t.fp.audio.last_output = nullptr; // gone with the stream
    EXPECT_FALSE(t.tx().transmitting);
    EXPECT_TRUE(t.tx().tx_queue.empty());
    EXPECT_EQ(t.tx().output, nullptr) << "the dead stream is let go";
    EXPECT_TRUE(t.keying.log->wait_closed());
    EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), (std::vector<int>{0, 1, 0})) << "PTT released";
    EXPECT_EQ(t.app->messages.text(Topic::Output),
              "Uscita audio interrotta: Connection refused (trasmissione fermata)");

    t.app->start_tx();
    EXPECT_TRUE(t.tx().transmitting) << "the device is back: opened again";
    ASSERT_NE(t.tx().output, nullptr);
    EXPECT_FALSE(t.tx().output->failure());
    // A successful open also clears the old error, so the operator is not left with a message
    // about a stream that has been replaced.
    EXPECT_EQ(t.app->messages.text(Topic::Output), "");
    t.app->stop_tx();
}

// The program's exit in the middle of a transmission (a signal, the session's
// end): when finish() returns, PTT is released, the keyer's line is at mark
// and the port is closed; nothing is left to a thread the exit would end.
TEST(Finish, TheTransmissionEndsWithEveryLineAtRestBeforeItReturns) {
    TxApp t(system_keyer_timing()); // the software keyer on real time
    t.app->settings.ptt_port = PORT;
    t.app->settings.tx_port = TxPort::Com;
    t.app->start_tx();
    ASSERT_TRUE(t.tx().transmitting);
    ASSERT_TRUE(t.tx().queue_text("RYRYRYRYRYRYRYRYRYRYRY"));
    t.frame();
    // Three Break changes mean the keyer is in the middle of its codes. Calling finish() earlier
    // could find it idle and would not test the interruption.
    ASSERT_TRUE(t.keying.log->wait_events(PortOp::Break, 3)) << "the keyer is sending";
    t.app->finish();
    EXPECT_FALSE(t.tx().transmitting);
    // Asks closed() and does not wait, unlike the stop_tx() test: the port must already be closed
    // when finish() returns, as nothing after it would give the keyer time.
    EXPECT_TRUE(t.keying.log->closed()) << "the port is closed, by the keyer too";
    EXPECT_FALSE(t.keying.log->level(PortOp::Rts)) << "PTT released";
    EXPECT_FALSE(t.keying.log->level(PortOp::Break)) << "TxD at mark";
    t.app->finish(); // again: nothing more
    EXPECT_FALSE(t.tx().transmitting);
}

// <RX> in the Sound modes: the transmission ends once the sound card has
// played the last sample of the text's last stop element, whatever its
// pace, and nothing is made after that sample.
TEST(RxEnd, SoundEndsRightAfterTheLastStopElementIsPlayed) {
    struct Case {
        const char* name;
        // 183 is one frame's worth, 11025 / 60 = 183.75 cut down. 40 drains the queue more slowly
        // than real time, and 2048 takes over half of the 3858-sample target in one go.
        std::size_t play; // samples the card plays per frame
    };
    const Case cases[] = {{"real time", 183}, {"slow card", 40}, {"big bursts", 2048}};
    const std::string text = "\nRYRY K\n";
    // The length includes the lead-in, so it can be compared directly with the card's count of
    // samples played.
    const std::size_t end = ReferenceSignal::length(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxApp t;
        t.app->settings.ptt_port = PORT;
        t.app->settings.macros = {{"T", "<TX>" + text + "<RX>"}};
        t.app->run_macro(0);
        ASSERT_TRUE(t.tx().transmitting);
        ASSERT_TRUE(t.tx().rx_when_done);
        int frames = 0;
        // 2000 frames are enough for the slow card as well: at 40 samples each they come to 80000
        // samples, over 7 s of signal.
        while (t.tx().transmitting && frames < 2000) {
            // Read before the frame, since a frame judges the end by what the card had played up
            // to then. The frame in which the card passes the end still leaves the transmission
            // on; the following one ends it.
            const bool heard = t.out().played() >= end;
            EXPECT_TRUE(t.keying.log->level(PortOp::Rts)) << "PTT keyed throughout";
            t.frame(1.0 / 60, c.play);
            ++frames;
            EXPECT_EQ(t.tx().transmitting, !heard) << "ends in the first frame after the card played the end";
        }
        EXPECT_FALSE(t.tx().transmitting);
        EXPECT_EQ(t.out().heard.size(), end) << "all of it played, nothing after it";
        // Nothing is dropped, in contrast with stop_tx() called mid-text: here the queue has run
        // dry by itself, because no idle signal is made while ending.
        EXPECT_EQ(t.out().dropped, 0u);
        EXPECT_TRUE(t.out().heard == ReferenceSignal(text).take(end));
        EXPECT_FALSE(t.keying.log->level(PortOp::Rts)) << "PTT released";
        EXPECT_EQ(levels(*t.keying.log, PortOp::Rts), (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(t.echo(), "RYRY K");
    }
}

TEST(RxEnd, AfterTheTextHasGoneOutTheTransmissionEndsOnTheNextFrame) {
    TxApp t;
    t.tx().tx_queue.assign({U'R', U'Y'});
    t.app->start_tx();
    // 90 frames are 1.5 s, time enough for the lead-in and two characters, so what is still queued
    // is idle signal.
    for (int i = 0; i < 90; ++i) t.frame(); // text out, idle LTRS playing
    ASSERT_TRUE(t.tx().transmitting);
    const std::size_t queued = t.out().queued();
    t.app->settings.macros = {{"R", "<RX>"}};
    t.app->run_macro(0);
    // The card plays nothing in this frame, so the dropped count must equal the queue measured
    // before the macro ran.
    t.frame(1.0 / 60, 0);
    EXPECT_FALSE(t.tx().transmitting) << "the text ended long ago";
    EXPECT_EQ(t.out().dropped, queued) << "idle signal is not played out";
}

TEST(RxEnd, TextQueuedWhileEndingGoesOutToo) {
    TxApp t;
    t.app->settings.macros = {{"T", "<TX>RY<RX>"}, {"U", "K"}};
    t.app->run_macro(0);
    // With the card standing still the end cannot be reached, which holds the transmission open
    // for the second macro.
    for (int i = 0; i < 30; ++i) t.frame(1.0 / 60, 0); // the card plays nothing: the end waits
    ASSERT_TRUE(t.tx().transmitting);
    t.app->run_macro(1); // queued at once, during the transmission
    for (int i = 0; i < 600 && t.tx().transmitting; ++i) t.frame();
    EXPECT_FALSE(t.tx().transmitting);
    const std::size_t end = ReferenceSignal::length("RYK");
    // The end has to move to the last stop element of K. An exact length also shows that no idle
    // signal was put between the two texts or after them.
    EXPECT_EQ(t.out().heard.size(), end);
    EXPECT_EQ(t.echo(), "RYK");
}

TEST(RxEnd, SoundAndComAlsoWaitsForTheKeyerToDrain) {
    TxApp t;
    t.app->settings.tx_port = TxPort::SoundAndCom;
    t.app->settings.ptt_port = PORT;
    t.app->settings.fsk_method = FskMethod::Uart;
    t.app->settings.macros = {{"T", "<TX>RY<RX>"}};
    t.keying.fake_time->run(true); // the keyer is never held up
    t.app->run_macro(0);
    for (int i = 0; i < 200; ++i) t.frame();
    ASSERT_TRUE(t.keying.log->wait_events(PortOp::Write, 4));
    // Two LTRS of lead-in (31), then R (10) and Y (21). The list ending there shows that no idle
    // codes were written while ending.
    EXPECT_EQ(written(*t.keying.log), (std::vector<int>{31, 31, 10, 21}));
    ASSERT_TRUE(eventually([&] { return t.tx().ptt->backlog() == 0; }));
    // Time is frozen once the backlog is empty, so the clock can be set exactly to either side of
    // the limit below.
    t.keying.fake_time->run(false);
    ASSERT_TRUE(t.tx().transmitting) << "the audio is heard, the keyer's last character may still be on the line";
    const auto tail_from = t.tx().ptt->busy_until();
    t.keying.fake_time->advance_to(tail_from + 299ms);
    t.frame();
    EXPECT_TRUE(t.tx().transmitting);
    // The limit is inclusive: 299 ms after the keyer's last busy moment the transmission is still
    // on, at 300 ms the next frame ends it. The audio finished long before, so it is the keyer
    // that holds it open.
    t.keying.fake_time->advance_to(tail_from + 300ms);
    t.frame();
    EXPECT_FALSE(t.tx().transmitting);
    EXPECT_EQ(t.out().heard.size(), ReferenceSignal::length("RY"));
}

TEST(RxEnd, ComEndsThreeHundredMillisecondsAfterTheLastCharacter) {
    TxApp t;
    t.app->settings.tx_port = TxPort::Com;
    t.app->settings.ptt_port = PORT;
    t.app->settings.fsk_method = FskMethod::Uart;
    t.app->settings.macros = {{"T", "<TX>CQ<RX>"}};
    t.app->run_macro(0);
    // Everything handed over, the keyer never held up.
    auto& time = *t.keying.fake_time;
    time.run(true);
    // The text may leave the queue over several frames, so the keyer is given time to empty its
    // backlog before each one.
    for (int i = 0; i < 20 && !t.tx().tx_queue.empty(); ++i) {
        ASSERT_TRUE(eventually([&] { return t.tx().ptt->backlog() == 0; }));
        t.frame();
    }
    ASSERT_TRUE(t.tx().tx_queue.empty());
    ASSERT_TRUE(t.keying.log->wait_events(PortOp::Write, 4));
    ASSERT_TRUE(eventually([&] { return t.tx().ptt->backlog() == 0; }));
    time.run(false);
    const auto tail_from = t.tx().ptt->busy_until();
    time.advance_to(tail_from + 299ms);
    t.frame();
    EXPECT_TRUE(t.tx().transmitting);
    time.advance_to(tail_from + 300ms);
    t.frame();
    EXPECT_FALSE(t.tx().transmitting);
    EXPECT_EQ(written(*t.keying.log), (std::vector<int>{31, 31, 14, 23})) << "no idle LTRS while ending";
    EXPECT_EQ(t.fp.audio.last_output, nullptr) << "Com plays nothing";
}

TEST(ComMode, IdleLtrsOnlyWithDiddleWhenNothingIsInFlight) {
    for (bool diddle : {true, false}) {
        SCOPED_TRACE(diddle);
        TxApp t;
        t.app->settings.tx_port = TxPort::Com;
        t.app->settings.ptt_port = PORT;
        t.app->settings.fsk_method = FskMethod::Uart;
        t.app->settings.diddle = diddle;
        t.app->start_tx();
        t.frame();
        EXPECT_EQ(t.tx().ptt->pending(), 2u) << "the lead-in is in flight: no idle code yet";
        auto& time = *t.keying.fake_time;
        time.run(true);
        ASSERT_TRUE(t.keying.log->wait_events(PortOp::Write, 2));
        ASSERT_TRUE(eventually([&] { return t.tx().ptt->backlog() == 0; }));
        time.run(false);
        // Time is moved to the moment the keyer is free, so nothing is in flight and the next
        // frame is the first that may send an idle code.
        time.advance_to(t.tx().ptt->busy_until());
        // Put in figures by hand: the idle LTRS, if sent, must bring the encoder back to letters,
        // or it would disagree with the receiving end about the shift.
        t.tx().fsk_encoder.figures = true;
        t.frame();
        ASSERT_TRUE(eventually([&] { return t.tx().ptt->backlog() == 0; }));
        // Two codes of lead-in, plus one idle LTRS if diddle is on.
        EXPECT_EQ(written(*t.keying.log).size(), diddle ? 3u : 2u);
        EXPECT_EQ(t.tx().fsk_encoder.figures, !diddle) << "an idle LTRS puts the encoder in letters";
    }
}

// ---- the loop test ----

TEST(LoopTest, TheTextIsShownTwiceAndNothingIsKeyedOrPlayed) {
    TxApp t;
    // Port and mode are those that would open both the sound card and the port in a real
    // transmission, so finding neither opened is down to the loop test.
    t.app->settings.ptt_port = PORT;
    t.app->settings.tx_port = TxPort::SoundAndCom;
    t.app->settings.macros = {{"T", "<TX>RYRY CQ CQ DE Q0ABC K<RX>"}};
    t.tx().loop_test = true;
    t.app->run_macro(0);
    ASSERT_TRUE(t.tx().transmitting);
    int frames = 0;
    while (t.tx().transmitting && frames < 1200) {
        t.frame();
        ++frames;
    }
    EXPECT_FALSE(t.tx().transmitting);
    EXPECT_EQ(t.echo(), "RYRY CQ CQ DE Q0ABC K");
    // Decoded from the looped signal to its last character: the end waits
    // for the last stop element instead of cutting it off.
    const std::string rx = t.decoded();
    // The search starts from the second part of the text, so a decoder still settling on the first
    // characters does not fail the test.
    EXPECT_NE(rx.find("CQ CQ DE Q0ABC K"), std::string::npos) << rx;
    EXPECT_EQ(rx.substr(rx.size() - 2), " K") << rx;
    EXPECT_EQ(t.fp.audio.last_output, nullptr) << "no sound";
    EXPECT_EQ(t.keying.opens, 0) << "no port";
}

TEST(LoopTest, RealTimePaceAtMostHalfASecond) {
    // With no playback queue to fill, the elapsed time sets the amount: 183.75, 2756.25 and 5512.5
    // samples, each cut to a whole number. The last asks for 2 s and gets 0.5 s, so a long stall
    // does not cause a burst.
    const std::pair<double, std::size_t> cases[] = {{1.0 / 60, 183}, {0.25, 2756}, {2.0, 5512}};
    for (const auto& [dt, n] : cases) {
        TxApp t;
        t.tx().loop_test = true;
        t.app->start_tx();
        const TxStep step = t.tx().step(dt, t.app->settings);
        EXPECT_EQ(step.samples.size(), n) << dt;
        EXPECT_TRUE(step.looped);
    }
}

TEST(LoopTest, TheSoundCardIsNotDecodedAfterTheTest) {
    TxApp t;
    ASSERT_NE(t.fp.audio.last_input, nullptr);
    t.tx().loop_test = true;
    t.app->start_tx();
    // Ten seconds of what the sound card heard while the test ran.
    t.fp.audio.last_input->pending.assign(110250, 0.5f);
    t.frame();
    // Captured sound is thrown away while the test runs. Left pending, it would be decoded
    // afterwards as if it had just been received.
    EXPECT_TRUE(t.fp.audio.last_input->pending.empty());
}

// ---- echo and FSK characters ----

TEST(Echo, LettersUpperCasedLineFeedStartsALine) {
    TxApp t;
    for (char32_t c : std::u32string(U"cq è\n1")) t.app->rx_text.echo(c);
    const auto& lines = t.app->rx_text.lines;
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[lines.size() - 2].segments.size(), 1u);
    EXPECT_EQ(lines[lines.size() - 2].segments[0].text, "CQ è");
    EXPECT_EQ(lines.back().segments[0].kind, Kind::Tx);
    EXPECT_EQ(lines.back().segments[0].text, "1");
}

TEST(SendFskChar, WithoutAPortOnlyTheShiftChanges) {
    TxApp t;
    // No port is open, so nothing is written, yet the encoder still follows: a digit needs
    // figures, and the letter after it goes back to letters.
    t.app->tx.send_fsk_char(U'1');
    EXPECT_TRUE(t.tx().fsk_encoder.figures);
    t.app->tx.send_fsk_char(U'A');
    EXPECT_FALSE(t.tx().fsk_encoder.figures);
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

// A tone pair `offset` Hz off the Mark for `seconds`, as a tail our own
// transmission leaves in the capture.
std::vector<float> tail(double mark, double offset, double seconds) {
    // Two equal tones 170 Hz apart. With an offset of -60 they lie at mark - 60 and mark + 110, a
    // pair shifted down as a whole, which AFC would follow if it listened.
    std::vector<float> s(samples_in(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * (mark + offset) * t) +
                                  0.2 * std::sin(2 * std::numbers::pi * (mark + offset + 170) * t));
    }
    return s;
}

TEST(AfcAfterTx, OurOwnTailNeverMovesTheMark) {
    TxApp t;
    Settings& s = t.app->settings;
    s.demod.afc = true;
    s.demod.afc_time = 1; // the quickest: any pull shows
    const double mark = s.demod.mark;
    // Five rounds, so that a small pull after each transmission would add up.
    for (int round = 0; round < 5; ++round) {
        t.app->start_tx();
        ASSERT_TRUE(t.tx().transmitting);
        t.tx().queue_text("E");
        t.tx().rx_when_done = true;
        for (int f = 0; f < 600 && t.tx().transmitting; ++f) t.frame();
        ASSERT_FALSE(t.tx().transmitting);
        // What the sound card heard right after unkeying: our tail, then quiet.
        t.fp.audio.last_input->pending = tail(mark, -60, 0.2);
        t.frame();
        // 20 frames of silence, about a third of a second, let the time after unkeying pass before
        // the next round.
        for (int f = 0; f < 20; ++f) {
            t.fp.audio.last_input->pending.assign(183, 0.0f);
            t.frame();
        }
    }
    // Compared exactly: the mark must not move by even a fraction of a hertz.
    EXPECT_EQ(s.demod.mark, mark);

    // The same pair heard later, from another station, is followed.
    t.fp.audio.last_input->pending = tail(mark, -60, 0.5);
    t.frame();
    // The counterpart of the check above: without it, an AFC that had stopped working would pass.
    // At least half of the 60 Hz offset must be followed.
    EXPECT_LT(s.demod.mark, mark - 30);
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

TEST(LoopTest, EchoAndDecodeGrowALineEachLineUnderLine) {
    TxApp t;
    t.app->settings.macros = {{"T", "<TX>CQ CQ DE Q0ABC\nQ0ABC PSE K\n<RX>"}};
    t.tx().loop_test = true;
    t.app->run_macro(0);
    ASSERT_TRUE(t.tx().transmitting);
    for (int f = 0; f < 1500 && t.tx().transmitting; ++f) t.frame();
    ASSERT_FALSE(t.tx().transmitting);

    // Every line is the echo's or the decoder's, never both (a reception's
    // time stamp may open a decoded line).
    std::vector<std::pair<Kind, std::string>> shown;
    for (const Line& l : t.app->rx_text.lines) {
        // Takes the kind of the first segment that is not Info; later segments on the line must
        // match it.
        std::optional<Kind> k;
        std::string text;
        for (const Segment& s : l.segments) {
            if (s.kind == Kind::Info) continue;
            if (!k) k = s.kind;
            EXPECT_EQ(s.kind, *k) << l.text();
            text += s.text;
        }
        // Empty lines and lines with nothing but Info are left out, so an echo and its decoded
        // line are neighbours in `shown`.
        if (k) shown.emplace_back(*k, text);
    }
    // Each echoed line is followed by the line decoded from it.
    const char* sent[] = {"CQ CQ DE Q0ABC", "Q0ABC PSE K"};
    std::size_t i = 0;
    for (const char* text : sent) {
        while (i < shown.size() && !(shown[i].first == Kind::Tx && shown[i].second == text)) ++i;
        // Guards the reads of shown[i + 1]: it fails if the echo was not found or if nothing
        // follows it.
        ASSERT_LT(i + 1, shown.size()) << text;
        EXPECT_EQ(shown[i + 1].first, Kind::Rx) << text;
        // Searched for and not compared whole, so stray characters around the decoded text are
        // tolerated.
        EXPECT_NE(shown[i + 1].second.find(text), std::string::npos) << shown[i + 1].second;
        // Moves past the pair, so the second text is looked for after the first and the order of
        // the lines is tested too.
        i += 2;
    }
}

} // namespace
} // namespace zeb::test
