// The received exchange by position: after the report, in a line meant for
// us, a repeated value first; per exchange kind.
#include "contest/autofill.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zeb {
namespace {

constexpr auto Serial = ExchangeKind::Serial;
constexpr auto Zone = ExchangeKind::Zone;
constexpr auto ZoneState = ExchangeKind::ZoneState;
constexpr auto StateOrSerial = ExchangeKind::StateOrSerial;
constexpr auto Free = ExchangeKind::Free;

struct Case {
    const char* line;
    ExchangeKind kind;
    bool after_tx;       // the first line after our transmission
    const char* their;   // the call being worked
    const char* want;    // nullptr: nothing filled
};

TEST(AutoFill, PositionRuleTable) {
    const Case cases[] = {
        // After the report, a repeated number first; TU before the report is no number.
        {"IK2ZEB TU 599 023 023 Q7XYZ", Serial, false, "Q7XYZ", "023"},
        {"IK2ZEB 599 023 024 024", Serial, false, "Q7XYZ", "024"},
        {"IK2ZEB 599 023 024", Serial, false, "Q7XYZ", "023"},
        {"IK2ZEB 5NN-023-023", Serial, false, "Q7XYZ", "023"},
        {"ik2zeb 5nn 023 023", Serial, false, "Q7XYZ", "023"},
        // Letters shift: the report and the number read as figures.
        {"IK2ZEB TOO PWE PWE", Serial, false, "Q7XYZ", "023"},
        {"IK2ZEB TNN QPP", Serial, false, "Q7XYZ", "100"},
        // Courtesy words are never numbers.
        {"ES 73 SK", Serial, true, "Q7XYZ", nullptr},
        {"IK2ZEB UR 599 TU", Serial, false, "Q7XYZ", nullptr},
        {"IK2ZEB 599 TU 023", Serial, false, "Q7XYZ", nullptr},
        {"TU 73", Serial, true, "Q7XYZ", nullptr},
        // A line neither naming us nor following our transmission fills nothing.
        {"DL1ABC 599 023 023", Serial, false, "Q7XYZ", nullptr},
        {"CQ TEST Q7XYZ 599 023", Serial, false, "Q7XYZ", nullptr},
        // Numbers elsewhere in the line are not the exchange.
        {"IK2ZEB 023 023", Serial, false, "Q7XYZ", nullptr},
        {"IK2ZEB/P 599 012", Serial, false, "Q7XYZ", "012"},
        {"TU 599 05 05", Serial, true, "Q7XYZ", "05"},
        {"5NN 123 123", Serial, true, "Q7XYZ", "123"},
        {"599 ON ON", Serial, true, "VE3ABC", nullptr},
        // Zone.
        {"TU 599 05 05", Zone, true, "W1AW", "05"},
        {"5NN 14 MA 14 MA", Zone, true, "W1AW", "14"},
        {"5NN 123 123", Zone, true, "Q7XYZ", nullptr},
        {"IK2ZEB 599 QT QT", Zone, false, "DL1ABC", "15"},
        {"IK2ZEB 599 41", Zone, false, "DL1ABC", nullptr},
        // Zone and state or province: W/VE after the zone, the others nothing.
        {"5NN 14 MA 14 MA", ZoneState, true, "W1AW", "14 MA"},
        {"5NN 05 ON 05 ON", ZoneState, true, "VE3ABC", "05 ON"},
        {"5NN MA 05 MA 05", ZoneState, true, "W1AW", "05 MA"},
        {"TU 599 05 05", ZoneState, true, "W1AW", "05"},
        {"TU 599 14 14", ZoneState, true, "DL1ABC", "14"},
        {"TU 599 14 DX", ZoneState, true, "DL1ABC", "14 DX"},
        {"5NN 04 PE", ZoneState, true, "VY2ABC", "04 PE"}, // PE a province, not 03
        {"5NN 123 123", ZoneState, true, "W1AW", nullptr},
        {"599 ON ON", ZoneState, true, "VE3ABC", nullptr},
        // State or province, or a serial from everyone else.
        {"599 ON ON", StateOrSerial, true, "VE3ABC", "ON"},
        {"599 ON ON", StateOrSerial, true, "", "ON"},
        {"5NN 14 MA 14 MA", StateOrSerial, true, "W1AW", "MA"},
        {"5NN 14 MA 14 MA", StateOrSerial, true, "DL1ABC", "14"},
        {"5NN 123 123", StateOrSerial, true, "DL1ABC", "123"},
        {"IK2ZEB 599 MI MI", StateOrSerial, false, "IK1ABC", "MI"},
        {"IK2ZEB 599 TO TO", StateOrSerial, false, "IK1ABC", "TO"},   // Torino
        {"IK2ZEB 599 TO TO", StateOrSerial, false, "DL1ABC", "59"},   // 59 in letters shift
        {"IK2ZEB 599 RI RI", StateOrSerial, false, "W1AW", "RI"},     // Rhode Island, not 48
        {"IK2ZEB 599 PE", StateOrSerial, false, "VE1ABC", "PE"},
        // Free: nothing to recognise.
        {"5NN 14 MA 14 MA", Free, true, "W1AW", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + exchange_kind_info(c.kind).name + " / " + c.their);
        HeardExchange h;
        h.kind = c.kind;
        h.my_call = "IK2ZEB";
        h.their_call = c.their;
        h.follows_our_tx = c.after_tx;
        const std::optional<std::string> got = received_exchange(c.line, h);
        if (!c.want) {
            EXPECT_FALSE(got.has_value()) << *got;
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.want);
        }
    }
}

TEST(AutoFill, WordsAsTheRuleReadsThem) {
    EXPECT_EQ(exchange_words(" (IK2ZEB), 5nn-023-023. "), (std::vector<std::string>{"IK2ZEB", "5NN", "023", "023"}));
    EXPECT_TRUE(exchange_words(" \t ").empty());
    for (const char* w : {"TU", "73", "UR"}) EXPECT_TRUE(is_exchange_stop_word(w)) << w;
    for (const char* w : {"599", "5NN", "TOO", "TNN"}) EXPECT_TRUE(is_report_word(w)) << w;
    for (const char* w : {"59", "579", "023"}) EXPECT_FALSE(is_report_word(w)) << w;
}

TEST(AutoFill, NoOwnCallNamesNothing) {
    HeardExchange h;
    h.my_call = "";
    EXPECT_FALSE(received_exchange(" 599 023", h));
    h.follows_our_tx = true;
    EXPECT_EQ(received_exchange(" 599 023", h), "023");
}

} // namespace
} // namespace zeb
