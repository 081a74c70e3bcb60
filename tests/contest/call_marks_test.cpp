// Dupes and new countries from a small log, in and out of contest mode.
#include "contest/call_marks.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

const char* const cty = "Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:\n    I;\n"
                        "Sicily: 15: 28: EU: 37.50: -14.00: -1.0: *IT9:\n    IT9;\n"
                        "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL,DK;\n"
                        "United States: 05: 08: NA: 37.53: 91.67: 5.0: K:\n    K,W;\n";

QsoEntry qso(const char* call, double khz, const char* contest) {
    QsoEntry q;
    q.call = call;
    q.freq_khz = khz;
    q.contest = contest;
    return q;
}

TEST(CallMarks, DupesAndNewCountries) {
    const auto table = CountryTable::parse(cty);
    ASSERT_TRUE(table.ok());
    const std::vector<QsoEntry> log = {
        qso("DL1ABC", 14080, "CQ-WW-RTTY"),
        qso("W1AW", 7040, "CQ-WW-RTTY"),
        qso("IK2ZEB", 14080, ""),      // an ordinary QSO
        qso("DK9XX", 14085, "OTHER"),  // another contest
    };
    struct Case {
        const char* call;
        bool contest;
        const char* band;
        CallStatus want;
    } const cases[] = {
        // Contest mode: this contest's QSOs on this band.
        {"DL1ABC", true, "20m", CallStatus::Dupe},
        {"dl1abc", true, "20m", CallStatus::Dupe},
        {"DL1ABC", true, "40m", CallStatus::NewCountry}, // Germany not yet on 40 m
        {"DL2XYZ", true, "20m", CallStatus::Plain},      // Germany worked on 20 m
        {"W1AW", true, "40m", CallStatus::Dupe},
        {"W2XYZ", true, "20m", CallStatus::NewCountry},
        {"IK2ZEB", true, "20m", CallStatus::NewCountry}, // the ordinary QSO does not count
        {"DK9XX", true, "20m", CallStatus::Plain},       // nor the other contest's
        {"IT9ABC", true, "20m", CallStatus::NewCountry}, // a WAE entity in a CQ contest
        {"Q7XYZ", true, "20m", CallStatus::Plain},       // in no country
        // Otherwise: any QSO on this band, countries of the whole log.
        {"IK2ZEB", false, "20m", CallStatus::Dupe},
        {"DK9XX", false, "20m", CallStatus::Dupe},
        {"IK2ZEB", false, "40m", CallStatus::Plain},
        {"W2XYZ", false, "20m", CallStatus::Plain},
        {"IT9ABC", false, "20m", CallStatus::NewCountry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.contest ? " contest " : " ") + c.band);
        CallMarks marks;
        marks.update(log, MarkRules{c.contest, "CQ-WW-RTTY", c.band, true}, &table.value(), 1);
        EXPECT_EQ(marks.status(c.call), c.want);
    }
}

TEST(CallMarks, WithoutTheCountryFileOnlyDupes) {
    const std::vector<QsoEntry> log = {qso("DL1ABC", 14080, "CQ-WW-RTTY")};
    CallMarks marks;
    marks.update(log, MarkRules{true, "CQ-WW-RTTY", "20m", true}, nullptr, 0);
    EXPECT_EQ(marks.status("DL1ABC"), CallStatus::Dupe);
    EXPECT_EQ(marks.status("W1AW"), CallStatus::Plain);
}

TEST(CallMarks, FollowsTheLogAndTheBand) {
    std::vector<QsoEntry> log;
    log.reserve(4);
    CallMarks marks;
    const MarkRules rules{true, "T", "20m", true};
    marks.update(log, rules, nullptr, 0);
    EXPECT_EQ(marks.status("DL1ABC"), CallStatus::Plain);
    log.push_back(qso("DL1ABC", 14080, "T"));
    marks.update(log, rules, nullptr, 0);
    EXPECT_EQ(marks.status("DL1ABC"), CallStatus::Dupe);
    marks.update(log, MarkRules{true, "T", "40m", true}, nullptr, 0);
    EXPECT_EQ(marks.status("DL1ABC"), CallStatus::Plain);
}

} // namespace
} // namespace zeb
