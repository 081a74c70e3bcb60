/*
 * Checks the JSON form of the log in both directions: log_to_json() has a fixed layout with its
 * keys in the order of the qso_keys() table, and log_from_json() either gives back the whole list
 * or nothing. Writing is compared as exact text and against the table, reading by round trip and
 * by a list of faulty inputs. One bad entry makes the whole text unreadable, so no part of a
 * damaged log is returned.
 */
#include "log/qso.h"

#include <gtest/gtest.h>

using namespace zeb;

namespace {

// The quotes in qth and the break in notes need escaping in JSON, while the accented letters are
// expected to go out as they are. stx, srx and contest are filled so that the keys written only
// when not default appear too.
QsoEntry sample() {
    QsoEntry q;
    q.date = "2024-05-01";
    q.time = "18:42";
    q.call = "QQ2ABC";
    q.name = "Zoë";
    q.qth = "Città \"alta\"";
    q.rst_sent = "599";
    q.rst_rcvd = "579";
    q.freq_khz = 14080.0;
    q.notes = "line\none";
    q.stx = "007";
    q.srx = "012";
    q.contest = "CONTEST";
    return q;
}

} // namespace

TEST(LogJson, LayoutOfOneEntry) {
    const std::string expected = "[\n"
                                 "  {\n"
                                 "    \"date\": \"2024-05-01\",\n"
                                 "    \"time\": \"18:42\",\n"
                                 "    \"call\": \"QQ2ABC\",\n"
                                 "    \"name\": \"Zoë\",\n"
                                 "    \"qth\": \"Città \\\"alta\\\"\",\n"
                                 "    \"rst_sent\": \"599\",\n"
                                 "    \"rst_rcvd\": \"579\",\n"
                                 "    \"freq_khz\": 14080.0,\n"
                                 "    \"notes\": \"line\\none\",\n"
                                 "    \"stx\": \"007\",\n"
                                 "    \"srx\": \"012\",\n"
                                 "    \"contest\": \"CONTEST\"\n"
                                 "  }\n"
                                 "]";
    // The frequency keeps its .0 even when whole, and no line break follows the closing bracket.
    EXPECT_EQ(log_to_json({sample()}), expected);
    EXPECT_EQ(log_to_json({}), "[]");
}

TEST(LogJson, TheTableGivesTheKeysInOrder) {
    // Each key of the table as the line "    \"key\": " of the entry, in order;
    // a default entry lacks only those written when not default.
    auto lines_in_order = [](const std::string& text, bool with_unless_default) {
        // Each search starts after the last key found, so a key in the wrong place counts as
        // missing. The break and four spaces in the pattern tie it to the start of a member line,
        // so a key name inside a value does not match.
        std::size_t at = 0;
        for (const json_fields::Key& k : qso_keys()) {
            const bool expected = with_unless_default || k.written == json_fields::Written::Always;
            const std::size_t found = text.find("\n    \"" + std::string(k.name) + "\": ", at);
            if ((found != std::string::npos) != expected) return false;
            if (found != std::string::npos) at = found + 1;
        }
        return true;
    };
    EXPECT_TRUE(lines_in_order(log_to_json({sample()}), true));
    EXPECT_TRUE(lines_in_order(log_to_json({QsoEntry{}}), false));
    // The lambda walks the table itself and would not notice a key gone from it; the count does.
    EXPECT_EQ(qso_keys().size(), 12u);
}

TEST(LogJson, RoundTripKeepsOrderAndValues) {
    std::vector<QsoEntry> log;
    for (int i = 0; i < 5; ++i) {
        QsoEntry q = sample();
        q.call += std::to_string(i);
        // 7040.1 has no exact binary form and the entries are compared for equality, so the writer
        // has to give enough digits to get the same double back.
        q.freq_khz = 7040.1 + i * 0.001;
        log.push_back(q);
    }
    // A default entry has 599 in both reports, while a missing key reads as empty. It survives the
    // trip only if the reports are written even at their default.
    log.push_back(QsoEntry{});
    const auto back = log_from_json(log_to_json(log));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, log);
    EXPECT_EQ(log_from_json("[]"), std::vector<QsoEntry>{});
}

TEST(LogJson, MissingKeysAreEmptyAndUnknownKeysIgnored) {
    const auto log = log_from_json(R"([{"call": "QQ2ABC", "mode": "RTTY", "extra": {"a": [1]}}, {}])");
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 2u);
    // An absent report is read as empty and not as the 599 of a new QsoEntry, so the expected
    // entry has to be cleared by hand.
    QsoEntry empty;
    empty.rst_sent = "";
    empty.rst_rcvd = "";
    QsoEntry first = empty;
    first.call = "QQ2ABC";
    EXPECT_EQ((*log)[0], first);
    EXPECT_EQ((*log)[1], empty);
    EXPECT_EQ((*log)[1].freq_khz, 0.0);
}

TEST(LogJson, FaultyFilesAreUnreadableWhole) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Numbers may come without a decimal point, but 1e999 is beyond a double and is refused. So is
    // a repeated key, where a lenient parser would keep one of the two values.
    std::vector<Case> cases = {
        {"integer frequency", R"([{"freq_khz": 7040}])", true},
        {"not a list", R"({"call": "QQ2ABC"})", false},
        {"entry not an object", R"([{"call": "QQ2ABC"}, 3])", false},
        {"frequency as text", R"([{"freq_khz": "7040"}])", false},
        {"frequency out of range", R"([{"freq_khz": 1e999}])", false},
        {"call null", R"([{"call": null}])", false},
        {"key twice", R"([{"call": "A", "call": "B"}])", false},
        {"invalid JSON", R"([{"call": "A"})", false},
        {"text after the list", R"([] [])", false},
        {"trailing comma", R"([{},])", false},
        {"empty file", "", false},
    };
    // Every text member rejects a non-text value.
    for (const char* key : {"date", "time", "call", "name", "qth", "rst_sent", "rst_rcvd", "notes", "stx",
                            "srx", "contest"}) {
        cases.push_back({key, std::string("[{\"") + key + "\": 1}]", false});
        // The same key with a text is accepted, which shows that the line above fails for the type
        // of the value and not for the key.
        cases.push_back({key, std::string("[{\"") + key + "\": \"1\"}]", true});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(log_from_json(c.text).has_value(), c.accepted) << c.what << ": " << c.text;
    }
}
