// WSJT-X's messages read back field by field, as a logger reads them.
#include "network/wsjtx.h"
#include "network/wsjtx_reader.h"

#include "log/export.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

using test::WsjtxReader;

// A contact with a different value in nearly every field, so that two fields swapped in a message
// show up in the tests below.
QsoEntry contest_qso() {
    QsoEntry q;
    q.date = "2024-05-01";
    q.time = "18:42";
    q.call = "QQ2ABC";
    q.name = "Mario";
    q.qth = "Roma";
    q.rst_sent = "599";
    q.rst_rcvd = "579";
    q.freq_khz = 14083.5;
    q.notes = "nota";
    q.stx = "007";
    q.srx = "012";
    q.contest = "CONTEST";
    return q;
}

TEST(Wsjtx, JulianDays) {
    struct Case {
        int y, m, d;
        std::int64_t jd;
    };
    // The leap day and 1 May 2024 are 62 days apart (1 + 31 + 30), and so are 2460370 and 2460432:
    // an error in the month lengths or the leap year would break one of them.
    for (const Case& c : {Case{2000, 1, 1, 2451545}, Case{1970, 1, 1, 2440588}, Case{2024, 5, 1, 2460432},
                          Case{2024, 2, 29, 2460370}, Case{1858, 11, 17, 2400001}}) {
        EXPECT_EQ(wsjtx::julian_day(c.y, c.m, c.d), c.jd) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(Wsjtx, HeartbeatAndClose) {
    std::string id;
    WsjtxReader hb(wsjtx::heartbeat("ZEB-TTY", "0.1.0", "abc"));
    EXPECT_EQ(hb.header(id), 0u);
    EXPECT_EQ(id, "ZEB-TTY");
    EXPECT_EQ(hb.u32(), 3u); // maximum schema
    EXPECT_EQ(hb.text(), "0.1.0");
    EXPECT_EQ(hb.text(), "abc");
    // The reader throws when a message is too short; this catches the opposite, bytes left over
    // after the last field.
    EXPECT_TRUE(hb.at_end());
    WsjtxReader close(wsjtx::close("ZEB-TTY"));
    EXPECT_EQ(close.header(id), 6u);
    EXPECT_TRUE(close.at_end());
}

TEST(Wsjtx, StatusFieldByField) {
    // Only these six values come from the caller. The encoder fills in the rest itself, and writes
    // the one audio frequency, 2125, twice: for Rx and for Tx.
    const wsjtx::Status s{14083500, "QQ2ABC", "599", true, 2125, "N0CALL"};
    WsjtxReader r(wsjtx::status("ZEB-TTY", s));
    std::string id;
    ASSERT_EQ(r.header(id), 1u);
    EXPECT_EQ(r.u64(), 14083500u);
    EXPECT_EQ(r.text(), "RTTY");
    EXPECT_EQ(r.text(), "QQ2ABC");
    EXPECT_EQ(r.text(), "599");
    EXPECT_EQ(r.text(), "RTTY");   // Tx mode
    EXPECT_FALSE(r.boolean());     // Tx enabled
    EXPECT_TRUE(r.boolean());      // transmitting
    EXPECT_FALSE(r.boolean());     // decoding
    EXPECT_EQ(r.u32(), 2125u);     // Rx DF
    EXPECT_EQ(r.u32(), 2125u);     // Tx DF
    EXPECT_EQ(r.text(), "N0CALL"); // DE call
    // Empty, not null: the reader would return "<null>" for a null string, so this also checks
    // that a length of 0 was written.
    EXPECT_EQ(r.text(), "");       // DE grid
    EXPECT_EQ(r.text(), "");       // DX grid
    EXPECT_FALSE(r.boolean());     // Tx watchdog
    EXPECT_EQ(r.text(), "");       // sub-mode
    EXPECT_FALSE(r.boolean());     // fast mode
    EXPECT_EQ(r.u8(), 0u);         // special operation
    EXPECT_EQ(r.u32(), 0xffffffffu); // frequency tolerance: not set
    EXPECT_EQ(r.u32(), 0xffffffffu); // T/R period: not set
    EXPECT_EQ(r.text(), "");       // configuration name
    EXPECT_TRUE(r.at_end());
}

TEST(Wsjtx, QsoLoggedFieldByField) {
    WsjtxReader r(wsjtx::qso_logged("ZEB-TTY", contest_qso(), "N0CALL"));
    std::string id;
    ASSERT_EQ(r.header(id), 5u);
    // The message holds two date-times with other fields between them. Each pass reads one, and
    // the second pass first reads the three strings that stand before it. Both must be equal, as
    // the entry has a single date and time.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            EXPECT_EQ(r.text(), "");     // Tx power
            EXPECT_EQ(r.text(), "nota"); // comments
            EXPECT_EQ(r.text(), "Mario");
        }
        const auto t = r.date_time(); // off, then on
        EXPECT_EQ(t.julian_day, 2460432);
        // 18:42 is 1122 minutes after midnight, that is 67320000 ms.
        EXPECT_EQ(t.ms, (18u * 60 + 42) * 60 * 1000);
        EXPECT_EQ(t.time_spec, 1u); // UTC
        if (pass == 0) {
            EXPECT_EQ(r.text(), "QQ2ABC");
            EXPECT_EQ(r.text(), ""); // DX grid
            EXPECT_EQ(r.u64(), 14083500u);
            EXPECT_EQ(r.text(), "RTTY");
            EXPECT_EQ(r.text(), "599");
            EXPECT_EQ(r.text(), "579");
        }
    }
    EXPECT_EQ(r.text(), "N0CALL"); // operator
    EXPECT_EQ(r.text(), "N0CALL"); // my call
    EXPECT_EQ(r.text(), "");       // my grid
    EXPECT_EQ(r.text(), "007");
    EXPECT_EQ(r.text(), "012");
    EXPECT_TRUE(r.at_end());
}

TEST(Wsjtx, OddDatesAndFrequenciesStayWithinTheFormat) {
    struct Case {
        const char* date;
        const char* time;
        double khz;
        std::int64_t jd;
        std::uint32_t ms;
        std::uint64_t hz;
    };
    // A bad date gives day 0 and a bad time 0xffffffff, which keeps it apart from a real midnight,
    // 0 ms. The frequency goes from kHz to whole Hz: 7040.0004 kHz is 7040000.4 Hz and becomes
    // 7040000, a negative one becomes 0, and one too large for 64 bits stops at the maximum.
    const Case cases[] = {
        {"2024-05-01", "00:00", 7040.0004, 2460432, 0, 7040000},
        {"", "", -5.0, 0, 0xffffffff, 0},
        {"2024-13-01", "24:00", 0.0, 0, 0xffffffff, 0},
        {"01/05/2024", "1842", 1e30, 0, 0xffffffff, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        QsoEntry q = contest_qso();
        q.date = c.date;
        q.time = c.time;
        q.freq_khz = c.khz;
        WsjtxReader r(wsjtx::qso_logged("ZEB-TTY", q, "N0CALL"));
        std::string id;
        r.header(id);
        const auto t = r.date_time();
        EXPECT_EQ(t.julian_day, c.jd);
        EXPECT_EQ(t.ms, c.ms);
        // Skips the call and the grid, which stand between the first date-time and the frequency.
        r.text();
        r.text();
        EXPECT_EQ(r.u64(), c.hz);
    }
}

TEST(Wsjtx, LoggedAdifIsTheExportsText) {
    const QsoEntry q = contest_qso();
    WsjtxReader r(wsjtx::logged_adif("ZEB-TTY", q));
    std::string id;
    ASSERT_EQ(r.header(id), 12u);
    const std::string text = r.text();
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(text, adif({q}));
    const auto eoh = text.find("<EOH>");
    ASSERT_NE(eoh, std::string::npos);
    // Searching from the end of the header on, so that nothing in the header can satisfy the
    // checks below.
    const std::string record = text.substr(eoh);
    EXPECT_NE(record.find("<CALL:6>QQ2ABC "), std::string::npos);
    // ADIF wants MHz: 14083.5 kHz is 14.0835, whose seven characters give the length in the tag.
    EXPECT_NE(record.find("<FREQ:7>14.0835 "), std::string::npos);
    EXPECT_NE(record.find("<STX_STRING:3>007 "), std::string::npos);
    // The tag has five characters and one more follows it. As find() returns the first match, this
    // also shows that there is just one record.
    EXPECT_EQ(record.find("<EOR>"), record.size() - 6);
}

} // namespace
} // namespace zeb
