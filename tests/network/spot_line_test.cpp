/*
 * Checks the text of a spot line column by column, its UTC time stamp, and the filter that holds
 * back repeated spots. All the spot times derive from one fixed instant T, so the expected lines
 * can be written out in full and no clock is read. The filter keeps state from call to call, so
 * the order of its checks matters.
 */
#include "network/spot_line.h"
#include "network/spot_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

using std::chrono::system_clock;

// 2027-01-04 14:05:33 UTC.
const system_clock::time_point T = system_clock::from_time_t(1799071533);

TEST(SpotLine, FixedColumns) {
    struct Case {
        std::string my_call;
        Spot spot;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"IK2ABC", {"OK1RR", 14083.415, 12, 45.45, true},
         "DX de IK2ABC-#:  14083.4  OK1RR        RTTY 12 dB 45 BPS CQ           1405Z"},
        {"w3lpl", {"ja1abc", 7043.0, -4, 45.45, false},
         "DX de W3LPL-#:    7043.0  JA1ABC       RTTY -4 dB 45 BPS              1405Z"},
        // A spotter too long for the frequency's column is cut; so is a 13th character of a call.
        {"IK2ABC/P", {"EA8/DL1ABCDEFG", 144100.05, 30, 50, true},
         "DX de IK2ABC-#: 144100.1  EA8/DL1ABCDE RTTY 30 dB 50 BPS CQ           1405Z"},
    };
    for (const Case& c : cases) {
        const std::string l = spot_line(c.my_call, c.spot, T);
        EXPECT_EQ(l, c.line);
        // Stops here on a wrong length, since the indexes and substr calls below need all 75
        // characters.
        ASSERT_EQ(l.size(), 75u);
        // Where loggers cut the line.
        EXPECT_EQ(l.substr(0, 6), "DX de ");
        EXPECT_NE(l[23], ' ');
        EXPECT_EQ(l[24], ' ');
        EXPECT_EQ(l[25], ' ');
        EXPECT_NE(l[26], ' ');
        EXPECT_EQ(l[38], ' ');
        EXPECT_EQ(l.substr(39, 5), "RTTY ");
        EXPECT_EQ(l[69], ' ');
        EXPECT_EQ(l.substr(70, 5), "1405Z");
    }
}

TEST(SpotLine, UtcHourAndMinute) {
    EXPECT_EQ(utc_hhmm(system_clock::from_time_t(0)), "0000");
    // The last second of the day, 23:59:59: seconds are cut off, not rounded up to the next
    // minute.
    EXPECT_EQ(utc_hhmm(system_clock::from_time_t(86399)), "2359");
    EXPECT_EQ(utc_hhmm(T), "1405");
}

TEST(SpotRepeats, OncePerCallPerTenMinutesPerFrequency) {
    SpotRepeats r;
    const Spot a{"OK1RR", 14083.4, 10, 45.45, true};
    EXPECT_TRUE(r.fresh(a, T));
    EXPECT_FALSE(r.fresh(a, T + std::chrono::minutes(9)));
    Spot near = a;
    near.khz += 0.5;
    EXPECT_FALSE(r.fresh(near, T + std::chrono::minutes(1)));
    Spot other = a;
    other.khz += 0.6;
    EXPECT_TRUE(r.fresh(other, T + std::chrono::minutes(1)));
    Spot call = a;
    call.call = "OK1RS";
    EXPECT_TRUE(r.fresh(call, T + std::chrono::minutes(1)));
    // A refused spot does not restart the ten minutes: the one at +9 was turned down, so the
    // window still counts from T and is over at exactly +10.
    EXPECT_TRUE(r.fresh(a, T + std::chrono::minutes(10)));
}

} // namespace
} // namespace zeb
