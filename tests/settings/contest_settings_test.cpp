// The contest's exchange, the own exchange and the Cabrillo header: after the
// keys before them, each only when not its default, read back exactly; a
// default file stays as it was.
#include "settings/settings.h"
#include "settings_golden.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;
using zeb::test::golden_default;
using zeb::test::golden_with;

namespace {

TEST(ContestSettings, DefaultsWriteNothingNew) {
    const Settings s;
    EXPECT_EQ(s.contest_exchange, ExchangeKind::Serial);
    EXPECT_TRUE(s.my_exchange.empty());
    EXPECT_EQ(s.cabrillo, CabrilloHeader{});
    EXPECT_EQ(settings_to_json(s), golden_default());
}

TEST(ContestSettings, EachKeyWrittenWhenSetAndReadBack) {
    struct Case {
        const char* key;
        // A plain function pointer is enough, since lambdas without captures convert to it. Each
        // one works on fresh Settings in the loop, so the changes of one case do not carry over to
        // the next.
        void (*change)(Settings&);
        const char* written;
    };
    const Case cases[] = {
        {"contest_exchange", [](Settings& s) { s.contest_exchange = ExchangeKind::ZoneState; },
         "\"contest_exchange\": \"ZoneState\""},
        {"contest_exchange", [](Settings& s) { s.contest_exchange = ExchangeKind::StateOrSerial; },
         "\"contest_exchange\": \"StateOrSerial\""},
        {"my_exchange", [](Settings& s) { s.my_exchange = "15 DX"; }, "\"my_exchange\": \"15 DX\""},
        // Only the header lines that are set.
        {"cabrillo", [](Settings& s) { s.cabrillo.category_power = "LOW"; },
         "\"cabrillo\": {\n    \"category_power\": \"LOW\"\n  }"},
        {"cabrillo",
         [](Settings& s) {
             // The two lines set here are not neighbours in the header, and nothing is written for
             // those left empty. The line break in the soapbox must come out as the two characters
             // \n, or the JSON string would be invalid.
             s.cabrillo.category_operator = "SINGLE-OP";
             s.cabrillo.soapbox = "Bel contest\nGrazie";
         },
         "\"cabrillo\": {\n    \"category_operator\": \"SINGLE-OP\",\n    \"soapbox\": \"Bel contest\\nGrazie\"\n  }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Settings s;
        c.change(s);
        // Compares the whole file and not just the key, so a second key written by mistake fails
        // too. An ASSERT inside the helper leaves only the helper, and the loop goes on with the
        // next case.
        test::expect_written_after_the_default(s, c.written);
    }
}

TEST(ContestSettings, EveryHeaderLineReadBack) {
    Settings s;
    s.contest_exchange = ExchangeKind::Zone;
    s.my_exchange = "15";
    // A reference into s, so the assignments below fill the settings that are written afterwards.
    CabrilloHeader& h = s.cabrillo;
    h.category_operator = "SINGLE-OP", h.category_assisted = "NON-ASSISTED", h.category_band = "ALL";
    h.category_power = "HIGH", h.category_station = "FIXED", h.category_transmitter = "ONE";
    h.club = "ARI Milano", h.name = "Mario Rossi", h.address = "Via Roma 1\n20100 Milano";
    h.email = "ik2zeb@example.org", h.operators = "IK2ZEB", h.soapbox = "73";
    const auto back = settings_from_json(settings_to_json(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->contest_exchange, ExchangeKind::Zone);
    EXPECT_EQ(back->my_exchange, "15");
    // Compares the header as a whole. A line left empty above would be equal even if it were never
    // written, so a new header line needs a value here too.
    EXPECT_EQ(back->cabrillo, h);
}

TEST(ContestSettings, AnUnknownExchangeIsSerialAndWrongTypesRejectTheFile) {
    const auto later = settings_from_json(golden_with("\"contest_exchange\": \"AgeAndName\""));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->contest_exchange, ExchangeKind::Serial);
    EXPECT_TRUE(settings_from_json(golden_with("\"contest_exchange\": 2"))); // as lenient as `decoder`
    // Unlike the exchange kind, these are plain texts and an object: a wrong type there, even one
    // level down, refuses the file instead of falling back.
    for (const char* member : {"\"my_exchange\": 15", "\"cabrillo\": \"LOW\"",
                               "\"cabrillo\": {\"category_power\": 1}"}) {
        EXPECT_FALSE(settings_from_json(golden_with(member))) << member;
    }
}

} // namespace
