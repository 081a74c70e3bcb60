// Line levels across open, keying and close; FSK line choice and inversion;
// refused line pairs; keyer start failures.
#include "ptt_rig.h"

#include <system_error>

namespace zeb::test {
namespace {

// Expected state of the two control lines at one moment, true meaning raised. Both are checked
// even when PTT uses only one, so a row also shows that the other line stays down.
struct Levels {
    bool rts, dtr;
};

// Each row opens a port on a fresh rig, keys it, releases it, keys it again and lets it be
// destroyed. Inversion swaps the levels of the chosen line only: RTS inverted rests raised and
// drops when keyed, while DTR stays low throughout.
TEST(PttLines, RestAtOpenKeyedBySetReleasedAtDestruction) {
    struct Case {
        PttLine line;
        bool invert;
        Levels at_open, keyed;
    };
    // The fake starts with both lines raised, as the system leaves them at open.
    const Case cases[] = {
        {PttLine::Rts, false, {false, false}, {true, false}},
        {PttLine::Rts, true, {true, false}, {false, false}},
        {PttLine::Dtr, false, {false, false}, {false, true}},
        {PttLine::Dtr, true, {false, true}, {false, false}},
        {PttLine::Both, false, {false, false}, {true, true}},
        {PttLine::Both, true, {true, true}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << static_cast<int>(c.line) << " invert " << c.invert);
        PttRig rig;
        {
            // The inner scope ends the Ptt while the rig and its log live on, so the levels it
            // leaves behind can still be read.
            Ptt ptt = rig.open(c.line, c.invert);
            EXPECT_EQ(rig.log->level(PortOp::Rts), c.at_open.rts);
            EXPECT_EQ(rig.log->level(PortOp::Dtr), c.at_open.dtr);
            ptt.set(true);
            EXPECT_EQ(rig.log->level(PortOp::Rts), c.keyed.rts);
            EXPECT_EQ(rig.log->level(PortOp::Dtr), c.keyed.dtr);
            ptt.set(false);
            EXPECT_EQ(rig.log->level(PortOp::Rts), c.at_open.rts);
            // Keyed once more so that destruction has something to release; from the rest state
            // the checks after the close would pass without any release.
            ptt.set(true);
        }
        ASSERT_TRUE(rig.log->wait_closed());
        EXPECT_EQ(rig.log->level(PortOp::Rts), c.at_open.rts) << "released before the port closes";
        EXPECT_EQ(rig.log->level(PortOp::Dtr), c.at_open.dtr);
    }
}

// The keyer's inversion is separate from the PTT's, which stays uninverted here. Every row pairs
// lines that don't overlap, since a shared one is refused; TxD goes with any PTT line because it
// is keyed through the break condition.
TEST(PttLines, SoftKeyerDrivesTheChosenLineWithItsPolarity) {
    struct Case {
        FskLine fsk;
        PttLine ptt;
        bool invert;
        PortOp op;
    };
    const Case cases[] = {
        {FskLine::TxD, PttLine::Both, false, PortOp::Break}, {FskLine::TxD, PttLine::Rts, true, PortOp::Break},
        {FskLine::Rts, PttLine::Dtr, false, PortOp::Rts},    {FskLine::Rts, PttLine::Dtr, true, PortOp::Rts},
        {FskLine::Dtr, PttLine::Rts, false, PortOp::Dtr},    {FskLine::Dtr, PttLine::Rts, true, PortOp::Dtr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fsk " << static_cast<int>(c.fsk) << " invert " << c.invert);
        PttRig rig;
        rig.timing->run(true);
        std::size_t before = 0;
        {
            Ptt ptt = rig.open(c.ptt, false);
            // Opening already sets RTS and DTR to rest, so the events logged so far are counted
            // here and cut off below, leaving only what the keyer did.
            before = rig.log->events(c.op).size();
            ASSERT_FALSE(ptt.start_soft_fsk(45.45, 1.5, c.fsk, c.invert));
            ptt.set(true);
            ptt.send_code(30); // start, then 0 1 1 1 1, stop
            // The character must be finished before the scope ends, because destroying the Ptt
            // stops the keyer at the next element edge.
            ASSERT_TRUE(eventually([&] { return ptt.backlog() == 0; }));
        }
        ASSERT_TRUE(rig.log->wait_closed());
        auto e = rig.log->events(c.op);
        e.erase(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(before));
        std::vector<int> levels;
        for (const auto& x : e)
            levels.push_back(x.value);
        const int m = c.invert ? 1 : 0; // mark: cleared unless inverted
        const int s = 1 - m;
        // Nine values: mark when the keyer starts, the start element, five bits, stop, and mark
        // again at the end. Code 30 is 11110 in binary, sent lowest bit first, so its first bit is
        // a space like the start element. Uninverted this reads 0 1 1 0 0 0 0 0 0. Repeated levels
        // count too, as each element is logged even when the line doesn't change.
        const std::vector<int> want{m, s, s, m, m, m, m, m, m};
        EXPECT_EQ(levels, want) << "rest, the character, rest at the end";
    }
}

// A pair is refused when the PTT choice covers the FSK line, so Both rules out RTS and DTR but not
// TxD. The error names the shared line, and a refusal leaves the Ptt open without a keyer.
TEST(PttLines, FskLineSharedWithPttIsRefused) {
    struct Case {
        PttLine ptt;
        FskLine fsk;
        const char* error; // nullptr: accepted
    };
    const Case cases[] = {
        {PttLine::Rts, FskLine::TxD, nullptr},
        {PttLine::Rts, FskLine::Rts, "la linea RTS non può fare sia PTT che FSK"},
        {PttLine::Rts, FskLine::Dtr, nullptr},
        {PttLine::Dtr, FskLine::Rts, nullptr},
        {PttLine::Dtr, FskLine::Dtr, "la linea DTR non può fare sia PTT che FSK"},
        {PttLine::Both, FskLine::TxD, nullptr},
        {PttLine::Both, FskLine::Rts, "la linea RTS non può fare sia PTT che FSK"},
        {PttLine::Both, FskLine::Dtr, "la linea DTR non può fare sia PTT che FSK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ptt " << static_cast<int>(c.ptt) << " fsk " << static_cast<int>(c.fsk));
        PttRig rig;
        Ptt ptt = rig.open(c.ptt, false);
        const auto err = ptt.start_soft_fsk(45.45, 1.5, c.fsk, false);
        if (c.error) {
            ASSERT_TRUE(err);
            EXPECT_EQ(err->text, c.error);
            EXPECT_FALSE(ptt.has_keyer());
        } else {
            EXPECT_FALSE(err);
            EXPECT_TRUE(ptt.has_keyer());
        }
    }
}

TEST(PttLines, KeyerThreadThatCannotStartIsAnErrorNotAnEnd) {
    for (const bool uart : {false, true}) {
        SCOPED_TRACE(uart ? "uart" : "software");
        PttRig rig;
        // Must be replaced before the port is opened, because env() copies the starter into the
        // PttEnv at that moment.
        rig.start_thread = [](std::function<void()>) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        Ptt ptt = rig.open(PttLine::Rts, false);
        const auto err = uart ? ptt.start_fsk(45.45) : ptt.start_soft_fsk(45.45, 1.5, FskLine::TxD, false);
        ASSERT_TRUE(err);
        // Taken from the same error code rather than written out, since the wording belongs to the
        // system library.
        const std::string reason = std::make_error_code(std::errc::resource_unavailable_try_again).message();
        EXPECT_EQ(err->text, reason);
        EXPECT_EQ(keyer_error_text("/dev/ttyUSB0", err->text), "FSK non attivo su /dev/ttyUSB0: " + reason);
        EXPECT_FALSE(ptt.has_keyer());
        // With no keyer the code is dropped, so nothing stays pending and a caller waiting for
        // drained() isn't held up.
        ptt.send_code(3);
        EXPECT_EQ(ptt.pending(), 0u);
        EXPECT_TRUE(ptt.drained());
        EXPECT_TRUE(rig.log->events(PortOp::Break).empty());
    }
}

TEST(PttLines, OpenFailureNamesThePort) {
    PttRig rig;
    PttEnv env = rig.env();
    // Replacing the rig's opener also leaves its opened flag false, so the rig's destructor
    // doesn't wait for a port that never existed.
    env.open_port = [](const std::string&) -> Result<std::unique_ptr<SerialPort>> {
        return Error{"Permission denied"};
    };
    auto r = Ptt::open(" /dev/ttyUSB1 ", PttLine::Rts, false, env);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), " /dev/ttyUSB1 : Permission denied") << "the name as the operator gave it";
    EXPECT_EQ(port_error_text("/dev/ttyUSB1", "x: y"), "Porta /dev/ttyUSB1 non disponibile: x: y");
}

// A saved name that is absent from the list is added at the end; one already present isn't
// repeated, and an unset or empty one adds nothing.
TEST(PttLines, SavedPortMissingFromTheListStaysOffered) {
    const std::vector<std::string> found{"/dev/ttyS0", "/dev/ttyUSB0"};
    struct Case {
        std::optional<std::string> saved;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {std::nullopt, found},
        {"/dev/ttyUSB0", found},
        {"", found},
        {"/dev/ttyACM3", {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_choices(found, c.saved), c.want) << c.saved.value_or("(none)");
}

} // namespace
} // namespace zeb::test
