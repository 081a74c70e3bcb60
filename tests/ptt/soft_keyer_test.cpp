// The software keyer against the fake port: edges on an absolute schedule,
// the counters the transmit step reads, and stopping in the middle of a character.
#include "ptt_rig.h"

#include <cmath>

namespace zeb::test {
namespace {

constexpr double baud = 45.45;
constexpr double bit_s = 1.0 / baud;

double seconds_between(KeyerTiming::time_point a, KeyerTiming::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The levels of one character on the line: start, five bits LSB first, stop (true = mark).
std::vector<bool> marks_of(std::uint8_t code) {
    std::vector<bool> m{false};
    for (int i = 0; i < 5; ++i)
        m.push_back(((code >> i) & 1) != 0);
    m.push_back(true);
    return m;
}

// Break events after the keyer's own "line to mark" at its start.
std::vector<PortEvent> fsk_edges(PortLog& log) {
    auto e = log.events(PortOp::Break);
    if (!e.empty())
        e.erase(e.begin());
    return e;
}

TEST(SoftKeyer, BackToBackCharactersKeepTheScheduleOf165Ms) {
    PttRig rig;
    rig.timing->run(true);
    Ptt ptt = rig.open();
    ASSERT_FALSE(ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false));
    EXPECT_NEAR(ptt.char_time(), 7.5 / baud, 1e-9);
    const std::vector<std::uint8_t> codes{31, 31, 3, 14, 23, 0, 30};
    for (auto c : codes)
        ptt.send_code(c);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));

    const auto edges = fsk_edges(*rig.log);
    ASSERT_EQ(edges.size(), codes.size() * 7);
    const auto origin = edges.front().at;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const auto marks = marks_of(codes[k]);
        for (std::size_t j = 0; j < 7; ++j) {
            SCOPED_TRACE(testing::Message() << "character " << k << " element " << j);
            const PortEvent& e = edges[k * 7 + j];
            EXPECT_EQ(e.value != 0, !marks[j]) << "space is the break condition";
            const double ideal = (7.5 * static_cast<double>(k) + static_cast<double>(j)) * bit_s;
            EXPECT_NEAR(seconds_between(origin, e.at), ideal, 1e-6);
        }
    }
    // The last stop element was held in full before the keyer called it done.
    EXPECT_NEAR(seconds_between(origin, rig.timing->now()), 7.5 * bit_s * static_cast<double>(codes.size()), 1e-6);
    EXPECT_NEAR(7.5 * bit_s, 0.165, 0.0001);
}

TEST(SoftKeyer, FirstCodeAfterAPauseStartsAtOnce) {
    PttRig rig;
    rig.timing->run(true);
    Ptt ptt = rig.open();
    ASSERT_FALSE(ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false));
    ptt.send_code(31);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
    rig.timing->advance(1s);
    const auto sent_at = rig.timing->now();
    ptt.send_code(3);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));

    const auto edges = fsk_edges(*rig.log);
    ASSERT_EQ(edges.size(), 14u);
    EXPECT_EQ(edges[7].at, sent_at);
    EXPECT_EQ(edges[7].value, 1);
    // Its own schedule runs from there.
    EXPECT_NEAR(seconds_between(sent_at, edges[13].at), 6 * bit_s, 1e-6);
}

// A keyer held up past the end of a stop element starts the next character
// afresh instead of rushing its edges; a tiny delay keeps the schedule.
TEST(SoftKeyer, HeldUpKeyerRestartsRatherThanRushing) {
    struct Case {
        KeyerTiming::duration late;
        bool restarts;
    };
    const Case cases[] = {{500us, false}, {5ms, true}, {30ms, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "late " << c.late.count() << " ns");
        PttRig rig;
        Ptt ptt = rig.open();
        ASSERT_FALSE(ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false));
        const auto t0 = rig.timing->now();
        ptt.send_code(31);
        ptt.send_code(0);
        const auto stop_end = t0 + std::chrono::round<KeyerTiming::duration>(std::chrono::duration<double>(7.5 * bit_s));
        rig.timing->run_until(stop_end - 1ms); // in the busy wait before the end
        ASSERT_TRUE(rig.log->wait_events(PortOp::Break, 8));
        ASSERT_TRUE(rig.timing->wait_blocked());
        rig.timing->advance_to(stop_end + c.late);
        rig.timing->run(true);
        ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
        const auto edges = fsk_edges(*rig.log);
        ASSERT_EQ(edges.size(), 14u);
        EXPECT_EQ(edges[7].at, stop_end + c.late) << "the start bit goes out when the keyer gets there";
        const auto from = c.restarts ? stop_end + c.late : stop_end;
        for (std::size_t j = 1; j < 7; ++j)
            EXPECT_NEAR(seconds_between(from, edges[7 + j].at), static_cast<double>(j) * bit_s, 1e-6) << j;
    }
}

TEST(SoftKeyer, PendingAndDrainedFollowTheEstimate) {
    PttRig rig; // frozen time: the keyer moves only as far as the test lets it
    Ptt ptt = rig.open();
    EXPECT_EQ(ptt.pending(), 0u);
    EXPECT_TRUE(ptt.drained()) << "no keyer: nothing to send";
    ptt.send_code(31); // without a keyer: dropped
    EXPECT_EQ(ptt.backlog(), 0u);
    ASSERT_FALSE(ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false));

    const auto t0 = rig.timing->now();
    for (const std::uint8_t c : std::vector<std::uint8_t>{3, 14, 23})
        ptt.send_code(c);
    EXPECT_EQ(ptt.pending(), 3u);
    EXPECT_FALSE(ptt.drained());
    const auto char_time = std::chrono::round<KeyerTiming::duration>(std::chrono::duration<double>(7.5 * bit_s));
    EXPECT_EQ(ptt.busy_until(), t0 + 3 * char_time);

    // Halfway through the second character: two in flight by the estimate.
    rig.timing->run_until(t0 + char_time + char_time / 2);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() <= 2; }));
    EXPECT_EQ(ptt.pending(), 2u);

    // Let the keyer finish on its schedule, then look 100 ms after the estimated end.
    rig.timing->run(true);
    ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
    rig.timing->run(false);
    // The estimate rounds each character to the clock's tick, the keyer the whole run.
    EXPECT_LE(std::chrono::abs(rig.timing->now() - ptt.busy_until()), 1us) << "the estimate is the keyer's own end";
    rig.timing->advance_to(ptt.busy_until() + 100ms);
    EXPECT_EQ(ptt.pending(), 0u);
    EXPECT_FALSE(ptt.drained()) << "the tail after the last character is 300 ms";
    rig.timing->advance_to(ptt.busy_until() + 300ms);
    EXPECT_TRUE(ptt.drained());

    // After the tail a new code is estimated from now, not from the old end.
    const auto now = rig.timing->now();
    ptt.send_code(3);
    EXPECT_EQ(ptt.busy_until(), now + char_time);
    EXPECT_EQ(ptt.pending(), 1u);
}

// Stops at the next element edge with the line at mark; at the end the PTT is
// released and the thread has given back its timing set-up.
TEST(SoftKeyer, AbortOrDestroyMidCharacterReturnsTheLineToMark) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "abort");
        PttRig rig;
        {
            Ptt ptt = rig.open(PttLine::Rts, false);
            ASSERT_FALSE(ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false));
            ptt.set(true);
            const auto t0 = rig.timing->now();
            ptt.send_code(0); // all spaces: any bit sent after the stop would show
            ptt.send_code(0);
            rig.timing->run_until(t0 + std::chrono::round<KeyerTiming::duration>(
                                            std::chrono::duration<double>(2.5 * bit_s)));
            ASSERT_TRUE(rig.log->wait_events(PortOp::Break, 4)); // mark at start, then three edges
            EXPECT_TRUE(rig.log->level(PortOp::Rts)) << "PTT keyed while sending";
            if (destroy) {
                Ptt gone = std::move(ptt);
            } else {
                ptt.abort();
                EXPECT_EQ(rig.log->events(PortOp::Purge).back().value, 1) << "output purged";
                EXPECT_TRUE(rig.log->level(PortOp::Rts)) << "abort leaves PTT to the caller";
            }
            rig.timing->run(true);
            ASSERT_TRUE(eventually([&] { return rig.log->events(PortOp::Break).size() >= 5; }));
            if (!destroy) {
                ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; })) << "the rest is dropped";
                ptt.send_code(0);
                ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
            }
        }
        ASSERT_TRUE(rig.log->wait_closed());
        EXPECT_EQ(rig.timing->prepared.load(), 1);
        EXPECT_EQ(rig.timing->finished.load(), 1) << "the timer resolution is given back";
        const auto edges = fsk_edges(*rig.log);
        ASSERT_GE(edges.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(edges[i].value, 1) << "space at edge " << i;
        const double stop_at = seconds_between(edges[0].at, edges[3].at);
        EXPECT_NEAR(stop_at, 3 * bit_s, 1e-6) << "stopped at the next edge";
        for (std::size_t i = 3; i < edges.size(); ++i)
            EXPECT_EQ(edges[i].value, 0) << "only mark after the stop, event " << i;
        EXPECT_FALSE(rig.log->level(PortOp::Rts)) << "PTT released";
    }
}

} // namespace
} // namespace zeb::test
