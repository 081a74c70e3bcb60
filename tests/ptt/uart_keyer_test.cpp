// The UART keyer against the fake port: framing with its fallback, one
// character at a time, paced by the character time and by the driver's queue.
#include "ptt_rig.h"

namespace zeb::test {
namespace {

// Two stop bits are asked for first, and one and a half only if those are refused; the log records
// the requests as 2 and 1. The character time follows the framing accepted: start, five bits and
// two stops make 8 bits, 8/45 or about 178 ms, against 7.5/45 or about 167 ms.
TEST(UartKeyer, FramingFallsBackToOneAndAHalfStopBits) {
    struct Case {
        bool two, one_and_half;
        double char_time; // 0: refused
        std::vector<int> asked;
    };
    const Case cases[] = {
        {true, true, 8.0 / 45, {2}},
        {false, true, 7.5 / 45, {2, 1}},
        {false, false, 0, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "two " << c.two << " 1.5 " << c.one_and_half);
        // Setting the framing also sets the control lines, so both polarities are tried: an
        // inverted PTT rests raised, and a wrong level here would key the transmitter.
        for (const bool invert : {false, true}) {
            PttRig rig;
            rig.log->accept_two_stop = c.two;
            rig.log->accept_one_and_half = c.one_and_half;
            Ptt ptt = rig.open(PttLine::Rts, invert);
            const auto err = ptt.start_fsk(45.45);
            std::vector<int> asked;
            for (const auto& e : rig.log->events(PortOp::Framing))
                asked.push_back(e.value);
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(rig.log->framing_lines, invert ? 1 : 0) << "lines at the PTT's rest";
            ASSERT_FALSE(rig.log->events(PortOp::Purge).empty());
            EXPECT_EQ(rig.log->events(PortOp::Purge).front().value, 2) << "everything pending discarded";
            if (c.char_time == 0) {
                ASSERT_TRUE(err);
                EXPECT_EQ(err->text, "la porta non accetta 45 baud con 5 bit; serve un'interfaccia che "
                                     "supporti l'FSK (o usa l'audio)");
                EXPECT_FALSE(ptt.has_keyer());
            } else {
                EXPECT_FALSE(err);
                EXPECT_NEAR(ptt.char_time(), c.char_time, 1e-9);
            }
        }
    }
}

// Refusing both framings makes start_fsk fail with the rate in its text, which is where the test
// reads it. 74.6 rounds to 75, and rates that would round to zero or below become 1.
TEST(UartKeyer, IntegerRateNearestTheConfiguredOne) {
    struct Case {
        double baud;
        const char* text;
    };
    const Case cases[] = {{45.45, "45"}, {50.0, "50"}, {74.6, "75"}, {0.2, "1"}, {-3.0, "1"}};
    for (const Case& c : cases) {
        PttRig rig;
        rig.log->accept_two_stop = rig.log->accept_one_and_half = false;
        Ptt ptt = rig.open();
        const auto err = ptt.start_fsk(c.baud);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->text.substr(0, err->text.find(" baud")), std::string("la porta non accetta ") + c.text);
    }
}

TEST(UartKeyer, CodesLeaveOneAtATimeInOrder) {
    PttRig rig;
    rig.timing->run(true);
    // Forces the 7.5-bit framing, which the spacing check below relies on.
    rig.log->accept_two_stop = false;
    Ptt ptt = rig.open();
    ASSERT_FALSE(ptt.start_fsk(45.45));
    const std::vector<int> codes{31, 31, 14, 23, 4, 31};
    ptt.send_code(31), ptt.send_code(31), ptt.send_code(14), ptt.send_code(23), ptt.send_code(4);
    // 0xFF keeps 11111 in its low five bits, hence the final 31 in the expected list.
    ptt.send_code(0xFF); // only the low five bits go out
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
    const auto writes = rig.log->events(PortOp::Write);
    std::vector<int> bytes;
    for (const auto& w : writes)
        bytes.push_back(w.value);
    EXPECT_EQ(bytes, codes);
    const auto char_time = std::chrono::round<KeyerTiming::duration>(std::chrono::duration<double>(7.5 / 45));
    // The spacing is a lower limit, since a write may also wait for the driver's queue.
    for (std::size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].at - writes[i - 1].at, char_time) << "write " << i;
}

TEST(UartKeyer, WaitsForTheDriverQueueToEmpty) {
    PttRig rig;
    rig.timing->run(true);
    rig.log->queued = 5; // the driver still holds bytes from before
    Ptt ptt = rig.open();
    ASSERT_FALSE(ptt.start_fsk(45.45));
    // Taken before the code is sent, so the whole wait for the queue is measured.
    const auto t0 = rig.timing->now();
    ptt.send_code(3);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
    const auto writes = rig.log->events(PortOp::Write);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].at - t0, 5ms) << "polled 1 ms apart until the queue was empty";
}

TEST(UartKeyer, AbortDropsWhatIsLeft) {
    PttRig rig; // frozen: the second code waits for the first one's time
    Ptt ptt = rig.open();
    ASSERT_FALSE(ptt.start_fsk(45.45));
    for (const std::uint8_t c : std::vector<std::uint8_t>{1, 2, 3, 4})
        ptt.send_code(c);
    // Without this wait the abort could come before the first write and drop all four codes.
    ASSERT_TRUE(rig.log->wait_events(PortOp::Write, 1));
    ptt.abort();
    // Time is released only after the abort; earlier, the second code could go out. The keyer then
    // finishes waiting and the backlog reaches zero.
    rig.timing->run(true);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
    EXPECT_EQ(rig.log->events(PortOp::Write).size(), 1u);
    // The last purge is the abort's, of output only, unlike the value 2 logged when the keyer
    // starts.
    EXPECT_EQ(rig.log->events(PortOp::Purge).back().value, 1);
}

} // namespace
} // namespace zeb::test
