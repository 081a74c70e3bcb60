// The strict reader against a reference built on nlohmann::json's parser
// (with the duplicate-key check the program used before): the same texts are
// accepted and read to the same values, for a table of edge cases and for
// many random mutations of real files.
#include "store/json_reader.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "support/data_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace zeb;
using nlohmann::json;

namespace {

// Each text goes through disagreement, which hands it to both parsers, compares acceptance first
// and then the values with same, and does this again for the log reader against reference_log. An
// empty string means agreement, so the two table and mutation tests simply expect "" and show the
// failing text through printable. The last two tests skip that comparison and state their results
// directly, because NUL bytes and the nesting limit are where the strict reader is meant to differ
// from nlohmann's.
std::optional<json> reference_parse(const std::string& text) {
    // One set of keys for each object still open, innermost last. In {"a":1,"b":{"a":1}} the inner
    // "a" goes into its own set, so it does not count as a repeat.
    std::vector<std::set<std::string>> keys;
    bool duplicate = false;
    json::parser_callback_t cb = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        if (event == json::parse_event_t::object_end) keys.pop_back();
        if (event == json::parse_event_t::key && !keys.back().insert(parsed.get<std::string>()).second) {
            duplicate = true;
        }
        // Returning false would drop the value from the document; a repeat is only noted, and
        // refused after the parse.
        return true;
    };
    // The last argument turns exceptions off: malformed text gives a discarded value, tested
    // below.
    json doc = json::parse(text, cb, false);
    if (duplicate || doc.is_discarded()) return std::nullopt;
    return doc;
}

// The log as the program read it through the reference document.
std::optional<std::vector<QsoEntry>> reference_log(const std::string& text) {
    const auto doc = reference_parse(text);
    if (!doc || !doc->is_array()) return std::nullopt;
    std::vector<QsoEntry> log;
    for (const json& o : *doc) {
        if (!o.is_object()) return std::nullopt;
        QsoEntry q;
        // An object without these two keys must read as empty reports, whatever a new QsoEntry
        // starts with.
        q.rst_sent.clear();
        q.rst_rcvd.clear();
        // Only the first pair spells out its type; the element type for the bare braces after it
        // is deduced from that one.
        for (auto [key, field] : {std::pair{"date", &q.date}, {"time", &q.time}, {"call", &q.call},
                                  {"name", &q.name}, {"qth", &q.qth}, {"rst_sent", &q.rst_sent},
                                  {"rst_rcvd", &q.rst_rcvd}, {"notes", &q.notes}, {"stx", &q.stx},
                                  {"srx", &q.srx}, {"contest", &q.contest}}) {
            // The lookup sees only the entry's own keys: in {"x":{"call":5},"call":"A"} the inner
            // number is ignored and the call is A.
            const auto it = o.find(key);
            if (it == o.end()) continue;
            // A missing key leaves the field as it is, but one of the wrong type refuses the whole
            // log, not just this entry.
            if (!it->is_string()) return std::nullopt;
            *field = it->get<std::string>();
        }
        if (const auto it = o.find("freq_khz"); it != o.end()) {
            // A null counts as a wrong type too, while any kind of number is accepted and
            // converted to double.
            if (!it->is_number()) return std::nullopt;
            q.freq_khz = it->get<double>();
        }
        log.push_back(q);
    }
    return log;
}

// Same kind (integers keep signed or unsigned) and same value, all the way down.
bool same(const json_read::Value& v, const json& j) {
    if (v.is_null()) return j.is_null();
    if (v.is_boolean()) return j.is_boolean() && v.as_bool() == j.get<bool>();
    // Must come before the general number branch, which would otherwise take unsigned values and
    // compare them as doubles.
    if (v.is_number_unsigned()) return j.is_number_unsigned() && v.as_unsigned() == j.get<std::uint64_t>();
    if (v.is_number()) {
        // nlohmann's is_number_integer is also true for unsigned values, so they are excluded to
        // leave only the signed kind.
        if (j.is_number_integer() && !j.is_number_unsigned()) return v.as_double() == j.get<double>();
        // -0.0 == 0.0 holds, so equality alone would miss a lost sign, as when -1e-400 underflows
        // to zero.
        return j.is_number_float() && std::signbit(v.as_double()) == std::signbit(j.get<double>()) &&
               v.as_double() == j.get<double>();
    }
    if (v.is_string()) return j.is_string() && v.as_string() == j.get<std::string>();
    if (v.is_array()) {
        if (!j.is_array() || j.size() != v.items().size()) return false;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!same(v.items()[i], j[i])) return false;
        }
        return true;
    }
    // Only objects are left at this point. Members are looked up by key because nlohmann's default
    // object sorts its keys and order cannot be compared; equal sizes then rule out extra members
    // on the other side.
    if (!j.is_object() || j.size() != v.members().size()) return false;
    for (const json_read::Member& m : v.members()) {
        const auto it = j.find(m.key);
        if (it == j.end() || !same(m.value, *it)) return false;
    }
    return true;
}

// The three readers agree with the reference on `text`; a message otherwise.
std::string disagreement(const std::string& text) {
    const auto ours = json_read::parse(text);
    const auto ref = reference_parse(text);
    if (ours.has_value() != ref.has_value()) return ours ? "accepted, reference refused" : "refused, reference accepted";
    // Past the check above both have a value or neither has, so testing one is enough before
    // reading both.
    if (ours && !same(*ours, *ref)) return "different values";
    const auto log = log_from_json(text);
    const auto ref_log = reference_log(text);
    if (log.has_value() != ref_log.has_value()) return log ? "log accepted" : "log refused";
    if (log && *log != *ref_log) return "different log";
    return {};
}

std::string printable(const std::string& s) {
    std::string out;
    // Unsigned, so that byte 0xc3 prints as \xc3; a negative char would be widened with its sign
    // and give more digits than the buffer is meant for.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

} // namespace

TEST(JsonReader, EdgeCasesReadAsTheReferenceReadsThem) {
    // Raw literals carry backslash escapes to the reader as text, while ordinary ones put the
    // bytes themselves in the string, such as a bare control character or broken UTF-8. Several
    // numbers sit in pairs around a limit: 18446744073709551615 is the largest 64-bit unsigned
    // integer, and the next one up no longer fits.
    const std::vector<std::string> cases = {
        "", " ", "{}", "[]", "{} ", " \t\r\n[] \n", "{}{}", "[] x", "{", "}", "[", "]", "[1,]", "[,1]", "{,}",
        R"({"a"})", R"({"a":})", R"({"a" 1})", R"({"a":1,})", R"({1:1})", R"({"a":1 "b":2})",
        "0", "-0", "01", "-01", "1.", ".5", "1e", "1e+", "1E-2", "+1", "-", "--1", "0x10", "1.5e308", "1e309",
        "-1e309", "1e-400", "-1e-400", "4.9e-324", "2e-324", "123456789012345678901234567890",
        "-9223372036854775808", "-9223372036854775809", "18446744073709551615", "18446744073709551616",
        "9007199254740993", "0.1", "1E400", "0e99999999999999999999", "1e-99999999999999999999",
        "true", "false", "null", "tru", "nul", "truex", "True", "[true,false,null]",
        R"("")", R"("a")", R"("\u0000")", R"("\u00e8\u20AC\ud83d\ude00")", R"("\ud83d")", R"("\ude00")",
        R"("\ud83d\u0041")", R"("\ud83dx")", R"("\u12")", R"("\u12G4")", R"("\x")", R"("\/\b\f\n\r\t\"\\")",
        "\"\t\"", "\"\x1f\"", "\"\x7f\"", "\"a", "\"\\", "\"\xc3\xa8\"", "\"\xc3\"", "\"\xc0\x80\"",
        "\"\xc1\xbf\"", "\"\xe0\x9f\xbf\"", "\"\xed\xa0\x80\"", "\"\xef\xbf\xbf\"", "\"\xf0\x8f\xbf\xbf\"",
        "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xff\"", "\"\x80\"",
        "\xef\xbb\xbf{}", "\xef\xbb\xbf", "\xef\xbb{}", "\xef\xbb\xbf\xef\xbb\xbf{}", " \xef\xbb\xbf{}",
        R"({"a":1,"a":1})", R"({"a":{"b":1,"b":2}})", R"([{"a":1},{"a":1}])", R"({"a":1,"b":{"a":1}})",
        R"({"\u0061":1,"a":2})", R"({"":1,"":2})", R"({"x":[{"y":[{"z":1,"z":1}]}]})",
        "[{}] // c", "/* c */ []", "[1 2]", "[\"a\" \"b\"]", "[[[[[]]]]]", "{\"a\":[1,{\"b\":null}]}",
        // The log's own rules.
        R"([{"call":"A","freq_khz":-7040}])", R"([{"call":"A","freq_khz":18446744073709551615}])",
        R"([{"x":{"call":5},"call":"A"}])", R"([{"call":{"a":1}}])", R"([{"call":["A"]}])", R"([[]])",
        R"([{"notes":true}])", R"([{"freq_khz":null}])", R"([{"zz":[1,{"q":[]}],"call":"B"}])", R"([1])",
        R"([{"x":1,"x":2}])", R"([{"x":{"y":1,"y":1}}])", R"({"call":"A"})", R"("[]")",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(disagreement(text), "") << printable(text);
    }
}

TEST(JsonReader, RandomMutationsOfRealFilesReadAsTheReferenceReadsThem) {
    // Quotes, a backslash, control characters and non-ASCII letters make the written files contain
    // escapes and multi-byte sequences for the edits to break.
    Settings s;
    s.my_name = "Zoë \"Z\" \\ \t";
    s.input_device = "Scheda \u00e8 \U0001F600";
    std::vector<QsoEntry> log(3);
    log[0].call = "QQ2ABC";
    log[0].notes = "riga\nseconda €";
    log[1].freq_khz = 7040.125;
    log[2].contest = "CQ WW";
    const std::vector<std::string> seeds = {settings_to_json(s), settings_to_compact_json(s), log_to_json(log),
                                            R"([{"a":[1,-2,3.5e-3,{"b":"\u00e8\ud83d\ude00"}],"c":null}])"};
    const std::string alphabet = "{}[]\",:\\/ \n0123456789.eE+-tfnul\xc3\xa8\xff\xed\xef\xbb\xbf\x01";
    // The fixed seed repeats the same sequence of edits on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(20261218);
    int accepted = 0;
    for (int n = 0; n < 5000; ++n) {
        std::string text = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 3);
        // Erasing may empty the text, and the remainder by its size would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            case 2: text[at] = alphabet[rng() % alphabet.size()]; break;
            default: { // a copy of a nearby piece: keys twice, values moved
                // From 1 to 40 bytes; substr cuts the piece short when the text ends sooner.
                const std::size_t len = 1 + rng() % 40;
                const std::string piece = text.substr(at, len);
                text.insert(rng() % text.size(), piece);
            }
            }
        }
        const std::string d = disagreement(text);
        ASSERT_EQ(d, "") << printable(text);
        accepted += json_read::parse(text).has_value();
    }
    // The mutations must reach both sides of the rules.
    EXPECT_GT(accepted, 250);
    // The two bounds are 5% and 95% of the 5000 texts.
    EXPECT_LT(accepted, 4750);
}

// The explicit length of 10 covers the braces, the NUL and seven letters; built from the bare
// literal, the string would end after "{}" and test nothing.
TEST(JsonReader, NulAfterTheDocumentIsText) {
    // nlohmann's parser stops at a NUL byte; ours counts it as text after the value.
    const std::string text("{}\0garbage", 10);
    EXPECT_TRUE(reference_parse(text));
    EXPECT_FALSE(json_read::parse(text));
    EXPECT_FALSE(settings_from_json(text));
    EXPECT_FALSE(log_from_json(std::string("[]\0", 3)));
    EXPECT_TRUE(json_read::parse(std::string("\"a\0b\"", 5)) == std::nullopt); // raw control character
}

TEST(JsonReader, NestingBeyondTheLimitIsRefused) {
    // A depth of 3 gives [[[]]], so the text is well formed and only its depth can cause a
    // refusal.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json_read::parse(nested(json_read::MAX_DEPTH)));
    EXPECT_FALSE(json_read::parse(nested(json_read::MAX_DEPTH + 1)));
    // Deep enough to overflow the stack if it were read or freed recursively.
    EXPECT_FALSE(json_read::parse(nested(2'000'000)));
    // The log ignores the unknown key "x", but the limit has to hold inside skipped values as
    // well.
    EXPECT_FALSE(log_from_json("[{\"x\":" + nested(2'000'000) + "}]"));
}
