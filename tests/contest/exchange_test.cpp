// Exchange kinds, the tables, the contest ids, and the received exchange as
// typed, logged and exported.
#include "contest/exchange.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(Exchange, KindsByNameAndLabel) {
    ASSERT_EQ(exchange_kinds().size(), 5u);
    // Goes there and back for each kind: its name must lead to the kind, and the kind to its own
    // row. The addresses are compared, so exchange_kind_info must return a reference to the row in
    // the table and not to a copy.
    for (const ExchangeKindInfo& k : exchange_kinds()) {
        EXPECT_EQ(exchange_kind_named(k.name), k.kind);
        EXPECT_EQ(&exchange_kind_info(k.kind), &k);
    }
    EXPECT_STREQ(exchange_kind_info(ExchangeKind::Serial).label, "Progressivo");
    EXPECT_STREQ(exchange_kind_info(ExchangeKind::ZoneState).label, "Zona + Stato/Provincia");
    EXPECT_FALSE(exchange_kind_named("serial"));
    EXPECT_FALSE(exchange_kind_named(""));
}

TEST(Exchange, Tables) {
    for (const char* s : {"MA", "TX", "DC", "AK", "WY"}) EXPECT_TRUE(is_us_state(s)) << s;
    for (const char* s : {"ON", "QC", "NU", "PE"}) EXPECT_TRUE(is_ve_province(s)) << s;
    for (const char* s : {"MI", "TO", "SU", "VV", "AG"}) EXPECT_TRUE(is_it_province(s)) << s;
    // The tables take capitals and whole words only: "ma" is refused though "MA" is a state, and
    // so is "MAS", which merely begins like one. Text in lower case has to be raised before it is
    // asked about.
    for (const char* s : {"XX", "ma", "", "DX", "MAS"}) {
        EXPECT_FALSE(is_us_state(s) || is_ve_province(s) || is_it_province(s)) << s;
    }
    EXPECT_FALSE(is_us_state("ON"));
    EXPECT_FALSE(is_ve_province("MA"));
}

// A zone runs from 1 to 40 and comes back with the digits as sent, so "05" and "5" stay different
// strings. Two letters are read as figures in the other shift: QT is 1 and 5, giving 15, while RR
// is 44 and out of range. A single letter such as T is not taken as a zone.
TEST(Exchange, Zones) {
    struct Case {
        const char* word;
        const char* zone; // nullptr: none
    } const cases[] = {
        {"05", "05"}, {"5", "5"}, {"40", "40"}, {"1", "1"}, {"41", nullptr}, {"0", nullptr}, {"00", nullptr},
        {"QT", "15"}, {"RR", nullptr /* 44 */}, {"T", nullptr}, {"123", nullptr},
        {"MA", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto z = as_zone(c.word);
        if (!c.zone) {
            EXPECT_FALSE(z.has_value());
        } else {
            ASSERT_TRUE(z.has_value());
            EXPECT_EQ(*z, c.zone);
        }
    }
}

TEST(Exchange, ContestIdsCarryTheirKind) {
    EXPECT_EQ(contest_id_kind("CQ-WW-RTTY"), ExchangeKind::ZoneState);
    EXPECT_EQ(contest_id_kind("CQ-WPX-RTTY"), ExchangeKind::Serial);
    EXPECT_EQ(contest_id_kind("ARRL-RTTY"), ExchangeKind::StateOrSerial);
    EXPECT_EQ(contest_id_kind("BARTG-RTTY"), ExchangeKind::Serial);
    EXPECT_EQ(contest_id_kind("ARI-DX"), ExchangeKind::StateOrSerial);
    EXPECT_FALSE(contest_id_kind("CONTEST"));
    // The list and the lookup must agree. Two rows with the same id but different kinds would fail
    // here, since the lookup can give only one of them.
    for (const ContestId& c : contest_ids()) EXPECT_EQ(contest_id_kind(c.id), c.kind) << c.id;
}

// Shows what is left after each edit. A trailing space is kept, so "05 " can be followed by the
// state, while a leading one goes. Only the first inner space survives, which turns "05 MA DX"
// into "05 MADX". A tab or punctuation is dropped without becoming a space: "14\tMA" gives "14MA".
TEST(Exchange, TypedExchangeKeepsLettersAndOneInnerSpace) {
    struct Case {
        const char* typed;
        const char* tidy;
    } const cases[] = {
        {"05 ma", "05 MA"}, {"05", "05"}, {"05 ", "05 "}, {" 05", "05"}, {"05  MA", "05 MA"},
        {"05 MA DX", "05 MADX"}, {"5nn-05,ma", "5NN05MA"}, {"dx", "DX"}, {"", ""}, {"14\tMA", "14MA"},
    };
    for (const Case& c : cases) EXPECT_EQ(tidy_exchange(c.typed), c.tidy) << c.typed;
}

TEST(Exchange, LoggedExchange) {
    // The space left from typing is trimmed, then DX is added because DL1ABC is neither W nor VE
    // and sent a zone alone. The Zone kind further down trims the same text but adds nothing.
    EXPECT_EQ(logged_exchange(ExchangeKind::ZoneState, "14 ", "DL1ABC"), "14 DX");
    EXPECT_EQ(logged_exchange(ExchangeKind::ZoneState, "05", "W1AW"), "05"); // W/VE send their state
    EXPECT_EQ(logged_exchange(ExchangeKind::ZoneState, "05 MA", "W1AW"), "05 MA");
    EXPECT_EQ(logged_exchange(ExchangeKind::ZoneState, "MA", "W1AW"), "MA");
    EXPECT_EQ(logged_exchange(ExchangeKind::Zone, "14 ", "DL1ABC"), "14");
    EXPECT_EQ(logged_exchange(ExchangeKind::StateOrSerial, " ON", "VE3ABC"), "ON");
}

// The zone goes out as a plain number, so "05" becomes "5", and one out of range such as 41 leaves
// the field empty. The kind decides before the text does: "05" under Serial is a number and gives
// no zone, and "05 MA" under Free gives neither field.
TEST(Exchange, AdifFieldsOfTheReceivedExchange) {
    struct Case {
        ExchangeKind kind;
        const char* srx;
        const char* call;
        const char* cqz;
        const char* state;
    } const cases[] = {
        {ExchangeKind::ZoneState, "05 MA", "W1AW", "5", "MA"},
        {ExchangeKind::ZoneState, "14 DX", "DL1ABC", "14", ""},
        {ExchangeKind::ZoneState, "04 ON", "VE3ABC", "4", "ON"},
        {ExchangeKind::Zone, "15", "IK2ZEB", "15", ""},
        {ExchangeKind::Zone, "41", "IK2ZEB", "", ""},
        {ExchangeKind::StateOrSerial, "MA", "W1AW", "", "MA"},
        {ExchangeKind::StateOrSerial, "ON", "VA3XX", "", "ON"},
        {ExchangeKind::StateOrSerial, "MI", "IK2ZEB", "", ""}, // an Italian province is no ADIF state
        {ExchangeKind::StateOrSerial, "023", "DL1ABC", "", ""},
        {ExchangeKind::Serial, "05", "DL1ABC", "", ""},
        {ExchangeKind::Free, "05 MA", "W1AW", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.srx) + " " + c.call);
        const AdifExtra f = exchange_fields(c.kind, c.srx, c.call);
        EXPECT_EQ(f.cqz, c.cqz);
        EXPECT_EQ(f.state, c.state);
    }
}

TEST(Exchange, LoggedKindAndAdifExtras) {
    // The arguments are the contest of the logged QSO, the contest now set and the kind now set.
    // If the two ids are equal the set kind wins, even over the table, as the Free case below
    // shows. Otherwise the table of ids decides, and an id it does not hold counts as Serial.
    EXPECT_EQ(logged_kind("MY TEST", "MY TEST", ExchangeKind::Zone), ExchangeKind::Zone);
    EXPECT_EQ(logged_kind("CQ-WW-RTTY", "MY TEST", ExchangeKind::Zone), ExchangeKind::ZoneState);
    EXPECT_EQ(logged_kind("OLD TEST", "MY TEST", ExchangeKind::Zone), ExchangeKind::Serial);
    EXPECT_EQ(logged_kind("CQ-WW-RTTY", "CQ-WW-RTTY", ExchangeKind::Free), ExchangeKind::Free);

    // The result is a function that is called with each QSO and works out the kind from that QSO's
    // own contest. The entry below is from CQ-WW-RTTY, not from the contest set here, so its kind
    // is ZoneState and "05 MA" splits into 5 and MA.
    const AdifExtras extras = adif_extras("CONTEST", ExchangeKind::Serial);
    QsoEntry q;
    q.call = "W1AW";
    q.srx = "05 MA";
    q.contest = "CQ-WW-RTTY";
    EXPECT_EQ(extras(q).cqz, "5");
    EXPECT_EQ(extras(q).state, "MA");
    q.contest = "CONTEST"; // a serial contest: the exchange means nothing more
    EXPECT_TRUE(extras(q).cqz.empty() && extras(q).state.empty());
    // The received exchange is still "05 MA", but a QSO with no contest gives no extra fields.
    q.contest.clear();
    EXPECT_TRUE(extras(q).cqz.empty() && extras(q).state.empty());
}

} // namespace
} // namespace zeb
