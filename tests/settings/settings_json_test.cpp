/*
 * Pins down the settings file from both sides: the exact text settings_to_json writes and the
 * input settings_from_json accepts or refuses. The defaults are compared with a golden file byte
 * for byte, so a changed default, key or key order needs that file changed too. Many of the faulty
 * inputs are the golden document with one member swapped, which leaves that member as the only
 * cause of a refusal. every_member_changed is the opposite of the defaults, and the key table is
 * checked against both, so a new key cannot go without a test value. The number and string writers
 * are also tried on their own.
 */
#include "store/json_writer.h"
#include "settings/settings.h"
#include "support/data_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

using namespace zeb;
using nlohmann::json;

namespace {

// Read from the source tree at run time, so the test needs the sources in place and ZEB_SOURCE_DIR
// set by the build.
std::string golden_default() {
    return test::slurp(std::filesystem::path(ZEB_SOURCE_DIR) / "tests/settings/golden/settings_default.json");
}

// The default document with one top-level member replaced by raw JSON text.
std::string with_member(const std::string& key, const std::string& raw) {
    // The old member goes first, because a key that stands twice is itself a reason for refusal.
    // The new one is added as text and not through the JSON library, so it can be something the
    // library would not hold, such as 1e400 or an object with a repeated key. For "uos" and "1"
    // the result ends in ,"uos":1}. The library sorts the other keys by name, so their order
    // differs from the golden file.
    json doc = json::parse(golden_default());
    doc.erase(key);
    std::string text = doc.dump();
    text.pop_back(); // the closing brace
    return text + ",\"" + key + "\":" + raw + "}";
}

// The default demod object with one key set to another value.
std::string demod_with(const std::string& key, const json& value) {
    json demod = json::parse(golden_default())["demod"];
    // The type of the value decides how it is dumped: -1 stays an integer, while the double 1e3
    // comes out as 1000.0, which an integer member refuses.
    demod[key] = value;
    return demod.dump();
}

// Every key must get a value other than its default here; a test below compares the two and names
// any key left out. Many values sit at an edge: the largest unsigned numbers, very large and very
// small doubles, and texts with quotes, backslashes, control characters and characters outside
// ASCII.
Settings every_member_changed() {
    Settings s;
    s.demod.mark = 1275.5;
    s.demod.shift = 850;
    s.demod.baud = 50;
    s.demod.reverse = true;
    s.demod.iir_bw = 33.3;
    s.demod.smooth_fc = 120;
    s.demod.bpf = true;
    // The largest 64-bit unsigned number, 2^64 - 1. A double cannot hold it, so reading it by way
    // of one would change it.
    s.demod.bpf_taps = 18446744073709551615ull;
    s.demod.bpf_width = 0.1;
    s.demod.afc = false;
    s.demod.afc_sweep = 1e-7;
    s.demod.afc_time = 1e300;
    s.demod.atc = false;
    s.demod.atc_time = 0.5;
    s.demod.squelch = 0;
    s.demod.majority = false;
    s.demod.ignore_frame_error = true;
    s.demod.limiter = false;
    s.demod.stop_bits = 2;
    s.codeset = CodeSet::Ita2;
    s.uos = false;
    s.my_call = "QQ2ABC/P";
    s.my_name = "Zoë \"Z\" \\ tab\tend";
    s.my_qth = "Città\u00a0di 東京 🎙";
    // An empty name is a value of its own: it is written as "" and must not be confused with null,
    // which the reader also accepts for this key.
    s.input_device = "";
    s.output_device = "Altoparlanti (USB Audio)";
    s.tx_level = 0.1f;
    s.diddle = false;
    s.ptt_port = "/dev/ttyUSB0";
    s.ptt_line = PttLine::Both;
    // Has to be 3 or more. Reading a lower revision sets ptt_line and tx_port back, and the values
    // chosen for them here would not survive the round trip.
    s.rev = 4294967295u;
    s.ptt_invert = true;
    s.tx_port = TxPort::SoundAndCom;
    s.fsk_method = FskMethod::Uart;
    s.fsk_line = FskLine::Dtr;
    s.fsk_invert = true;
    s.timestamps = false;
    s.autosave_text = true;
    s.dark = false;
    s.dial_khz = 7040.123456789;
    s.macros = {{"", ""}, {"a\x01b", "line\nbreak\r\x1f"}};
    s.waterfall_gain = -12.75f;
    // Rounds to the largest finite float; the next step up would be infinity, which JSON cannot
    // hold.
    s.demo_noise = 3.4028235e38f;
    s.contest_mode = true;
    // The spaces at both ends must survive: names are not trimmed.
    s.contest_name = " CQ WW RTTY ";
    s.serial_next = 99999;
    s.serial_digits = 255;
    // An empty list is not the same as a missing key: it must come back empty and not as the
    // built-in macros.
    s.contest_macros = {};
    s.contest_autofill = false;
    s.decoder = Decoder::Sensitive;
    s.rig_model = 4294967295u;
    s.rig_port = "/dev/serial/by-id/usb-Silicon_Labs_CP2102 è";
    s.rig_baud = 115200;
    s.ptt_via_rig = true;
    s.udp_enabled = true;
    s.udp_address = "[ff02::1]:2237";
    s.udp_ttl = 255;
    s.rig_flip_sideband = true;
    s.band_decoder = true;
    s.spot_server = true;
    s.spot_port = 7373;
    s.contest_exchange = ExchangeKind::Free;
    s.my_exchange = "MARIO 59 \"MI\"";
    s.cabrillo.category_band = "20M";
    s.cabrillo.address = "Via Roma 1\nMilano";
    s.waterfall_height = 200.5f;
    s.text_size = 18.0f;
    return s;
}

} // namespace

TEST(SettingsJson, DefaultsMatchTheGoldenFileByteForByte) {
    const std::string text = settings_to_json(Settings{});
    EXPECT_EQ(text, golden_default());
    // The file ends with its closing brace. Tests that add a member to the golden text by cutting
    // two characters rely on this.
    EXPECT_NE(text.back(), '\n');
}

TEST(SettingsJson, GoldenFileReadsBackAsTheDefaults) {
    const auto s = settings_from_json(golden_default());
    ASSERT_TRUE(s);
    // Comparing the text covers all keys at once: a member read wrongly would alter its line, or
    // add a line for a key that is left out at its default.
    EXPECT_EQ(settings_to_json(*s), golden_default());
}

TEST(SettingsJson, EveryMemberSurvivesTheRoundTrip) {
    const Settings in = every_member_changed();
    const std::string text = settings_to_json(in);
    const auto out = settings_from_json(text);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->demod == in.demod);
    EXPECT_EQ(out->codeset, in.codeset);
    EXPECT_EQ(out->my_name, in.my_name);
    EXPECT_EQ(out->my_qth, in.my_qth);
    EXPECT_EQ(out->input_device, in.input_device);
    EXPECT_EQ(out->output_device, in.output_device);
    EXPECT_EQ(out->ptt_port, in.ptt_port);
    // Compared bit by bit: 0.1f has no exact decimal form, so the short text in the file must lead
    // back to the very same float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out->tx_level), std::bit_cast<std::uint32_t>(in.tx_level));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out->demo_noise), std::bit_cast<std::uint32_t>(in.demo_noise));
    EXPECT_EQ(out->waterfall_gain, in.waterfall_gain);
    EXPECT_EQ(out->ptt_line, in.ptt_line);
    EXPECT_EQ(out->tx_port, in.tx_port);
    EXPECT_EQ(out->fsk_method, in.fsk_method);
    EXPECT_EQ(out->fsk_line, in.fsk_line);
    EXPECT_EQ(out->rev, in.rev);
    EXPECT_EQ(out->dial_khz, in.dial_khz);
    EXPECT_EQ(out->macros, in.macros);
    EXPECT_EQ(out->contest_macros, in.contest_macros);
    EXPECT_EQ(out->contest_name, in.contest_name);
    EXPECT_EQ(out->serial_next, in.serial_next);
    EXPECT_EQ(out->serial_digits, in.serial_digits);
    EXPECT_EQ(out->band_decoder, in.band_decoder);
    EXPECT_EQ(out->spot_server, in.spot_server);
    EXPECT_EQ(out->spot_port, in.spot_port);
    EXPECT_EQ(out->contest_exchange, in.contest_exchange);
    EXPECT_EQ(out->my_exchange, in.my_exchange);
    EXPECT_EQ(out->cabrillo, in.cabrillo);
    EXPECT_EQ(out->waterfall_height, in.waterfall_height);
    EXPECT_EQ(out->text_size, in.text_size);
    // Writing the result again also covers the members without a line of their own above, such as
    // uos or rig_port.
    EXPECT_EQ(settings_to_json(*out), text);
    // Non-ASCII text is written as UTF-8, not escaped; an empty list as [].
    EXPECT_NE(text.find("東京 🎙"), std::string::npos);
    EXPECT_NE(text.find("\"contest_macros\": [],"), std::string::npos);
    // The float is written with the digits it needs as 32 bits; widened to a double first, it
    // would show a long tail of digits.
    EXPECT_NE(text.find("\"tx_level\": 0.1,"), std::string::npos);
    EXPECT_NE(text.find("\"input_device\": \"\","), std::string::npos);
}

// The top-level keys of a written document, in the order of the text.
std::vector<std::string> keys_of(const std::string& text) {
    std::vector<std::string> out;
    // The ordered type keeps the keys as they stand in the text. The plain json type sorts them by
    // name, and the order could not be checked.
    const auto doc = nlohmann::ordered_json::parse(text);
    for (const auto& [key, value] : doc.items()) out.push_back(key);
    return out;
}

// With false, the keys a default file holds; with true, also those written only when they differ
// from their default. Both come in the order of the table.
std::vector<std::string> table_keys(bool with_unless_default) {
    std::vector<std::string> out;
    for (const json_fields::Key& k : settings_keys()) {
        if (with_unless_default || k.written == json_fields::Written::Always) out.emplace_back(k.name);
    }
    return out;
}

TEST(SettingsJson, TheTableGivesTheKeysAndEveryMemberIsChangedAbove) {
    // A default file holds the keys always written, in order; one with every
    // member changed holds all of them, each with another value. A new key
    // must be changed in every_member_changed too.
    EXPECT_EQ(keys_of(golden_default()), table_keys(false));
    const std::string changed = settings_to_json(every_member_changed());
    // An ASSERT, because the loop below looks up each key of the table in a const document, where
    // a key that is not there must not be asked for.
    ASSERT_EQ(keys_of(changed), table_keys(true));
    const json fresh = json::parse(settings_to_json(Settings{}));
    const json other = json::parse(changed);
    for (const std::string& key : table_keys(true)) {
        // A default document lacks the keys written only when changed. For those value() gives
        // null, which differs from whatever the changed document holds.
        EXPECT_NE(fresh.value(key, json()), other[key]) << key << " is not changed by every_member_changed";
    }
    // adjacent_find compares neighbours only, so the names are sorted to bring equal ones
    // together.
    std::vector<std::string> sorted = table_keys(true);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a key twice in the table";
}

TEST(SettingsJson, CompactFormIsTheSameDocumentWithoutWhiteSpace) {
    for (const Settings& s : {Settings{}, every_member_changed()}) {
        const std::string compact = settings_to_compact_json(s);
        // Compares the parsed documents, so layout and key order play no part here.
        EXPECT_EQ(json::parse(compact), json::parse(settings_to_json(s)));
        // Blanks inside a string are content, as in the contest name " CQ WW RTTY ", so the scan
        // has to know when it is in one. A backslash skips the character after it: in \"Z\" the
        // escaped quotes do not end the string, and without the skip the scan would take text for
        // structure from there on.
        bool in_string = false;
        for (std::size_t i = 0; i < compact.size(); ++i) {
            const char c = compact[i];
            if (in_string) {
                if (c == '\\') ++i;
                else if (c == '"') in_string = false;
            } else {
                if (c == '"') in_string = true;
                EXPECT_FALSE(c == ' ' || c == '\n' || c == '\t' || c == '\r') << "at " << i;
            }
        }
        ASSERT_TRUE(settings_from_json(compact));
    }
    Settings changed;
    changed.tx_level = 0.6f;
    EXPECT_NE(settings_to_compact_json(changed), settings_to_compact_json(Settings{}));
}

TEST(SettingsJson, NumbersAreShortestAndAlwaysLookLikeFloats) {
    struct Case {
        double value;
        const char* text;
    };
    // Each number gets the fewest digits that read back the same, and a point or an exponent even
    // when it is whole: 14080 becomes 14080.0. Very small and very large values switch to an
    // exponent: 1e-5 is still written out as 0.00001, 1e-7 is not, and 1e16 is not either.
    // Negative zero keeps its sign.
    for (const Case& c : std::initializer_list<Case>{{14080.0, "14080.0"},
                                                     {0.25, "0.25"},
                                                     {45.45, "45.45"},
                                                     {0.1, "0.1"},
                                                     {0.0, "0.0"},
                                                     {-0.0, "-0.0"},
                                                     {-12.5, "-12.5"},
                                                     {1e-5, "0.00001"},
                                                     {1e-7, "1e-7"},
                                                     {1.5e300, "1.5e300"},
                                                     {1e16, "1e16"},
                                                     {123456789012345.0, "123456789012345.0"}}) {
        EXPECT_EQ(json_number(c.value), c.text);
    }
    // A 32-bit member is shortest as 32 bits: 0.1f is "0.1", not its 64-bit expansion.
    EXPECT_EQ(json_number(0.1f), "0.1");
    EXPECT_EQ(json_number(0.5f), "0.5");
    // This is 2^24, the end of the range in which a float holds every whole number; it is still
    // written out in full.
    EXPECT_EQ(json_number(16777216.0f), "16777216.0");
    // JSON has no infinity, so null stands in its place.
    EXPECT_EQ(json_number(std::numeric_limits<double>::infinity()), "null");
}

TEST(SettingsJson, RandomNumbersReadBackExactly) {
    // The seed is fixed and the standard defines this generator's sequence, so a failure comes
    // back on the next run.
    std::mt19937_64 rng(20261218);
    for (int i = 0; i < 20000; ++i) {
        const auto bits = rng();
        double d;
        float f;
        // Random bits and not random values: this reaches both signs, the whole range of exponents
        // and the subnormal numbers, which a uniform spread of values would hardly touch.
        std::memcpy(&d, &bits, sizeof d);
        // Takes 32 bits from the middle of the same draw, as the shift drops the low 17 and the
        // cast the high ones.
        const auto fbits = static_cast<std::uint32_t>(bits >> 17);
        std::memcpy(&f, &fbits, sizeof f);
        // NaN and infinity have no JSON number to read back, so those draws are skipped. The float
        // has a test of its own, since one pattern can be finite while the other is not.
        if (std::isfinite(d)) {
            const std::string t = json_number(d);
            ASSERT_NE(t.find_first_of(".e"), std::string::npos) << t;
            const json back = json::parse(t);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back.get<double>()), bits) << t;
        }
        if (std::isfinite(f)) {
            const std::string t = json_number(f);
            ASSERT_NE(t.find_first_of(".e"), std::string::npos) << t;
            // The text is read as a double and then narrowed, so the digits written for a float
            // must survive both roundings.
            const float back = static_cast<float>(json::parse(t).get<double>());
            ASSERT_EQ(std::bit_cast<std::uint32_t>(back), fbits) << t;
        }
    }
}

TEST(SettingsJson, StringsAreEscapedAsJsonRequires) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The string with a zero character is built with its length, because a plain literal would end
    // at the zero. The slash and 0x7f pass unescaped. In the last case each of the two bad bytes
    // gets a replacement character of its own.
    for (const Case& c : std::initializer_list<Case>{
             {"plain", "\"plain\""},
             {"a\"b\\c", "\"a\\\"b\\\\c\""},
             {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
             {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
             {"/\x7f", "\"/\x7f\""},
             {"è 🎙", "\"è 🎙\""},
             {"bad\xff\xc3", "\"bad\xef\xbf\xbd\xef\xbf\xbd\""}, // invalid UTF-8 becomes U+FFFD
         }) {
        EXPECT_EQ(json_string(c.in), c.out);
    }
}

TEST(SettingsJson, MissingKeysTakeTheDefaults) {
    const auto s = settings_from_json(R"({"my_call": "QQ2ABC"})");
    ASSERT_TRUE(s);
    Settings expected;
    expected.my_call = "QQ2ABC";
    EXPECT_EQ(settings_to_json(*s), settings_to_json(expected));
    // A file without a revision counts as a current one and not as an old one, so its keying
    // members are kept.
    EXPECT_EQ(s->rev, 3u);
    ASSERT_TRUE(settings_from_json("{}"));
    // White space around the object is accepted, and an empty object is a complete file of
    // defaults.
    EXPECT_EQ(settings_to_json(*settings_from_json(" \n{}\t ")), golden_default());
}

TEST(SettingsJson, UnknownKeysAreIgnoredAndDropped) {
    // Unknown keys at three depths: in the document, in `demod` and in a macro. `demod` is spelled
    // out in full because it is refused when one of its keys is missing.
    const auto s = settings_from_json(
        R"({"colour": [1, {"x": null}], "my_call": "QQ2ABC",
            "demod": {"mark": 2125, "shift": 170, "baud": 45.45, "reverse": false, "iir_bw": 60,
                      "smooth_fc": 70, "bpf": false, "bpf_taps": 56, "bpf_width": 100, "afc": true,
                      "afc_sweep": 50, "afc_time": 8, "atc": true, "atc_time": 4, "squelch": 600,
                      "majority": true, "ignore_frame_error": false, "limiter": true, "stop_bits": 1.5,
                      "old_key": "x"},
            "macros": [{"label": "A", "text": "B", "colour": 3}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->my_call, "QQ2ABC");
    EXPECT_EQ(s->macros, (std::vector<Macro>{{"A", "B"}}));
    const std::string text = settings_to_json(*s);
    EXPECT_EQ(text.find("colour"), std::string::npos);
    EXPECT_EQ(text.find("old_key"), std::string::npos);
}

TEST(SettingsJson, FaultyFilesAreRejectedWhole) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // For the repeated key below: cutting the closing brace lets a second `afc` follow the first.
    const std::string ok_demod = json::parse(golden_default())["demod"].dump();
    // Numbers out of range are refused, not clamped: 255 fits serial_digits, 300 does not.
    // Integers need integer form, so 2.0 fails. The largest float is about 3.40282347e38:
    // 3.4028235e38 rounds to it and passes, while 3.4028236e38 lies more than half a step beyond
    // and fails. A key that stands twice is refused even if it is unknown.
    const std::vector<Case> cases = {
        {"tx_level as a number", with_member("tx_level", "0.7"), true},
        {"tx_level as an integer", with_member("tx_level", "1"), true},
        {"tx_level as a string", with_member("tx_level", "\"0.5\""), false},
        {"tx_level beyond a float", with_member("tx_level", "1e39"), false},
        {"tx_level at the largest float", with_member("tx_level", "3.4028235e38"), true},
        {"tx_level just beyond it", with_member("tx_level", "-3.4028236e38"), false},
        {"dial_khz beyond a double", with_member("dial_khz", "1e400"), false},
        {"dial_khz as a string", with_member("dial_khz", "\"14080\""), false},
        {"serial_digits 255", with_member("serial_digits", "255"), true},
        {"serial_digits 300", with_member("serial_digits", "300"), false},
        {"serial_digits negative", with_member("serial_digits", "-1"), false},
        {"serial_next with a fraction", with_member("serial_next", "1.5"), false},
        {"serial_next as 2.0", with_member("serial_next", "2.0"), false},
        {"rev at the 32-bit limit", with_member("rev", "4294967295"), true},
        {"rev beyond 32 bits", with_member("rev", "4294967296"), false},
        {"rev negative", with_member("rev", "-3"), false},
        {"uos as a number", with_member("uos", "1"), false},
        {"uos as a string", with_member("uos", "\"true\""), false},
        {"my_call null", with_member("my_call", "null"), false},
        {"my_call a number", with_member("my_call", "5"), false},
        {"input_device null", with_member("input_device", "null"), true},
        {"input_device a string", with_member("input_device", "\"Mic\""), true},
        {"input_device a number", with_member("input_device", "0"), false},
        {"ptt_port false", with_member("ptt_port", "false"), false},
        {"codeset Ita2", with_member("codeset", "\"Ita2\""), true},
        {"codeset in lower case", with_member("codeset", "\"us\""), false},
        {"codeset as a number", with_member("codeset", "0"), false},
        {"ptt_line Both", with_member("ptt_line", "\"Both\""), true},
        {"ptt_line unknown", with_member("ptt_line", "\"RTS\""), false},
        {"tx_port Com", with_member("tx_port", "\"Com\""), true},
        {"tx_port unknown", with_member("tx_port", "\"Serial\""), false},
        {"fsk_method unknown", with_member("fsk_method", "\"Hardware\""), false},
        {"fsk_line unknown", with_member("fsk_line", "\"Txd\""), false},
        {"macros empty", with_member("macros", "[]"), true},
        {"macros not a list", with_member("macros", "{}"), false},
        {"macro not an object", with_member("macros", "[\"CQ\"]"), false},
        {"macro without label", with_member("macros", R"([{"text": "x"}])"), false},
        {"macro without text", with_member("contest_macros", R"([{"label": "x"}])"), false},
        {"macro label a number", with_member("macros", R"([{"label": 1, "text": "x"}])"), false},
        {"macro key twice", with_member("macros", R"([{"label": "a", "text": "x", "text": "y"}])"), false},
        {"demod not an object", with_member("demod", "[]"), false},
        {"demod bpf_taps negative",
         with_member("demod", demod_with("bpf_taps", -1)), false},
        {"demod bpf_taps with an exponent",
         with_member("demod", demod_with("bpf_taps", 1e3)), false},
        {"demod mark a string",
         with_member("demod", demod_with("mark", "2125")), false},
        {"demod key twice", with_member("demod", ok_demod.substr(0, ok_demod.size() - 1) + ",\"afc\":true}"),
         false},
        {"top-level key twice", R"({"uos": true, "uos": true})", false},
        {"unknown key twice", R"({"x": 1, "x": 1})", false},
        {"trailing comma", R"({"my_call": "QQ2ABC",})", false},
        {"text after the object", R"({"my_call": "QQ2ABC"} x)", false},
        {"second object", R"({} {})", false},
        {"white space after the object", "{}\n\n  ", true},
        {"not an object", "[]", false},
        {"a string", "\"settings\"", false},
        {"empty text", "", false},
        {"a comment", "{} // note", false},
        {"invalid UTF-8 in a string", "{\"my_name\": \"\xff\"}", false},
        {"a lone surrogate", R"({"my_name": "\ud800"})", false},
        {"an escaped character", R"({"my_name": "\u00e8\n"})", true},
    };
    for (const Case& c : cases) {
        const auto s = settings_from_json(c.text);
        // A refusal gives no settings at all, so a caller cannot end up with a half-read file.
        EXPECT_EQ(s.has_value(), c.accepted) << c.what << ": " << c.text;
    }
}

TEST(SettingsJson, DemodNeedsEveryKey) {
    const json demod = json::parse(golden_default())["demod"];
    // Adding or removing a demod key changes this count. Since each one is required, files written
    // before a new key existed would be refused whole.
    ASSERT_EQ(demod.size(), 19u);
    // Shows that the complete object passes when put in this way, so the refusals in the loop come
    // from the missing key.
    ASSERT_TRUE(settings_from_json(with_member("demod", demod.dump())));
    for (const auto& [key, value] : demod.items()) {
        // A fresh copy each time, so exactly one key is missing.
        json partial = demod;
        partial.erase(key);
        EXPECT_FALSE(settings_from_json(with_member("demod", partial.dump()))) << "without " << key;
    }
}

TEST(SettingsJson, RevisionRule) {
    struct Case {
        const char* rev; // nullptr: no rev key
        PttLine line;
        TxPort port;
        std::uint32_t rev_after;
    };
    // Every text asks for Dtr and Com. Below revision 3 both go back to Rts and Sound and the
    // revision becomes 3; from 3 on they are kept, and a higher one such as 7 is not lowered.
    // Without the key the file is read as revision 3.
    const std::vector<Case> cases = {
        {"0", PttLine::Rts, TxPort::Sound, 3},
        {"2", PttLine::Rts, TxPort::Sound, 3},
        {"3", PttLine::Dtr, TxPort::Com, 3},
        {"7", PttLine::Dtr, TxPort::Com, 7},
        {nullptr, PttLine::Dtr, TxPort::Com, 3},
    };
    for (const Case& c : cases) {
        std::string text = R"({"ptt_line": "Dtr", "tx_port": "Com", "fsk_line": "Rts")";
        if (c.rev) text += std::string(", \"rev\": ") + c.rev;
        text += "}";
        const auto s = settings_from_json(text);
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->ptt_line, c.line) << text;
        EXPECT_EQ(s->tx_port, c.port) << text;
        EXPECT_EQ(s->rev, c.rev_after) << text;
        EXPECT_EQ(s->fsk_line, FskLine::Rts) << "only the two keying members fall back";
    }
}

TEST(SettingsJson, DefaultMacroLists) {
    // Sizes in bytes of the built-in texts, in list order. Any edit that changes a length must
    // change its number here.
    const std::vector<std::size_t> normal = {93, 55, 129, 36, 69, 28, 97, 35};
    const std::vector<std::size_t> contest = {38, 37, 31, 27, 35, 17, 17, 21};
    const auto m = default_macros();
    const auto c = default_contest_macros();
    // The sizes are asserted first, because the loops index the expected list by the position of
    // each macro.
    ASSERT_EQ(m.size(), normal.size());
    ASSERT_EQ(c.size(), contest.size());
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].text.size(), normal[i]) << m[i].label;
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].text.size(), contest[i]) << c[i].label;
    std::string ry;
    for (int i = 0; i < 16; ++i) ry += "RY";
    // Sixteen times RY is 32 characters, and the line break makes 33; they start after the first
    // five characters of the text.
    EXPECT_EQ(m[6].text.substr(5, 33), ry + "\n");
    EXPECT_EQ(m[0].label, "CQ");
    EXPECT_EQ(m[7].label, "Mio QTH");
    EXPECT_EQ(c[2].label, "TU+Log");
    EXPECT_EQ(Settings{}.macros, m);
    EXPECT_EQ(Settings{}.contest_macros, c);
}
