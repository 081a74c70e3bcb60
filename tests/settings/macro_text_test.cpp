/*
 * Checks how a macro becomes the text to send. expand_macro_text takes the macro, the values of
 * its variables and an optional bound, and returns the expanded text, the control tags it met and
 * whether the text was cut. The cases cover the variables, values that contain tags themselves,
 * the bound, and the tags. Some also expand built-in macros by index, so editing or reordering
 * those lists changes the expected texts here.
 */
#include "settings/macros.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace zeb;

namespace {

// Every value differs from the others, so a variable filled from the wrong member shows up.
MacroValues values() {
    MacroValues v;
    v.my_call = "N0CALL";
    v.my_name = "OP";
    v.my_qth = "ITALIA";
    v.call = "QQ2ABC";
    v.name = "ZOE";
    v.rst = "579";
    v.rnr = "012";
    v.nr = "007";
    v.contest = "CQ WW";
    v.utc = "0915";
    v.date = "2026-12-18";
    v.xch = "15 DX";
    return v;
}

// For the cases that look at the text alone; the tags and the cut flag are dropped.
std::string expand_variables(const std::string& text, const MacroValues& v) {
    return expand_macro_text(text, v).text;
}

} // namespace

TEST(MacroText, EveryVariable) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    // Names match exactly, in upper case, and anything else stays as typed, an unclosed <CALL
    // included. In <<CALL>> the first bracket is plain text and the variable starts at the second.
    // In <MY<CALL>CALL> only the inner variable is replaced, and the name that results is not
    // looked up.
    const std::vector<Case> cases = {
        {"<MYCALL>", "N0CALL"}, {"<MYNAME>", "OP"},    {"<MYQTH>", "ITALIA"},   {"<CALL>", "QQ2ABC"},
        {"<NAME>", "ZOE"},      {"<RST>", "579"},      {"<RNR>", "012"},        {"<NR>", "007"},
        {"<SERIAL>", "007"},    {"<CONTEST>", "CQ WW"}, {"<UTC>", "0915"},      {"<DATE>", "2026-12-18"},
        {"<CALL><CALL> <CALL>", "QQ2ABCQQ2ABC QQ2ABC"},
        {"<SERIAL>/<NR>", "007/007"},
        {"<XCH> <XCH>", "15 DX 15 DX"},
        {"<mycall> <MY CALL> <FOO> <CALL", "<mycall> <MY CALL> <FOO> <CALL"},
        {"<<CALL>>", "<QQ2ABC>"},
        {"<MY<CALL>CALL>", "<MYQQ2ABCCALL>"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_variables(c.text, values()), c.expanded) << c.text;
}

TEST(MacroText, EmptyCallIsQrz) {
    MacroValues v = values();
    // Without a call the variable gives QRZ and not an empty text, each time it occurs.
    v.call.clear();
    EXPECT_EQ(expand_variables(default_macros()[1].text, v), "\nQRZ QRZ DE N0CALL N0CALL N0CALL K\n");
}

// One pass over the macro's own text: what a variable brings in is sent as
// it stands, tags included, so values naming each other cannot multiply.
TEST(MacroText, InsertedTextIsNeverExaminedAgain) {
    MacroValues v = values();
    // my_call names itself, so a scan that went back over its own output would not end. The TX and
    // LOG tags hidden in other values must not set their flags.
    v.my_call = "<NAME>-<MYCALL>";
    v.my_name = "<MYQTH><TX>";
    v.call = "<MYNAME>";
    v.rnr = "<DATE><LOG>";
    const ExpandedMacro m = expand_macro_text("<MYCALL> <MYNAME> <CALL> <RNR>", v);
    EXPECT_EQ(m.text, "<NAME>-<MYCALL> <MYQTH><TX> <MYNAME> <DATE><LOG>");
    EXPECT_FALSE(m.tags.tx);
    EXPECT_FALSE(m.tags.log);
    EXPECT_FALSE(m.cut);
}

// The values of the crash report: each a thousand copies of the next one's
// variable. The text grows by the values once, not by their product.
TEST(MacroText, VariablesNamingEachOther) {
    MacroValues v = values();
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    v.my_call = times("<MYNAME>", 1000);
    v.my_name = times("<MYQTH>", 1000);
    v.my_qth = times("<CALL>", 1000);
    // The values are 8000, 7000 and 6000 characters long, 21002 with the two spaces, well under
    // the bound of 100000. Expanding them inside each other would give 1000 x 1000 x 1000 calls
    // from <MYCALL> alone.
    const ExpandedMacro m = expand_macro_text("<MYCALL> <MYNAME> <MYQTH>", v, 100000);
    EXPECT_EQ(m.text, v.my_call + " " + v.my_name + " " + v.my_qth);
    EXPECT_FALSE(m.cut);
}

TEST(MacroText, TextStopsAtTheBound) {
    MacroValues v = values();
    // Six characters but seven bytes in UTF-8, so a bound counted in bytes would give other
    // results below.
    v.my_name = "Nicolò";
    struct Case {
        std::string text;
        std::size_t max;
        std::string kept;
        bool cut;
        ControlTags tags;
    };
    // Tags take no room: ABCDEF fills a bound of 6 exactly and is not cut. The flag means that
    // something was left out, so an empty text with bound 0 is not cut, while "x" is. A value can
    // be split: 6 + 1 + 1 characters of two calls make 8.
    const std::vector<Case> cases = {
        {"<TX>ABCDEF<RX>", 6, "ABCDEF", false, {true, true, false}},
        {"<TX>ABCDEFG<RX>", 6, "ABCDEF", true, {true, true, false}}, // a tag after the cut still counts
        {"<MYNAME><MYNAME>", 6, "Nicolò", true, {}},                  // characters, not bytes
        {"<MYNAME>", 5, "Nicol", true, {}},                           // whole characters only
        {"<CALL> <CALL>", 8, "QQ2ABC Q", true, {}},
        {"", 0, "", false, {}},
        {"x", 0, "", true, {}},
    };
    for (const Case& c : cases) {
        const ExpandedMacro m = expand_macro_text(c.text, v, c.max);
        EXPECT_EQ(m.text, c.kept) << c.text;
        EXPECT_EQ(m.cut, c.cut) << c.text;
        EXPECT_EQ(m.tags.tx, c.tags.tx) << c.text;
        EXPECT_EQ(m.tags.rx, c.tags.rx) << c.text;
    }
}

TEST(MacroText, ContestMacros) {
    const auto c = default_contest_macros();
    // The report sent is 599, although the RST value is 579: this macro does not take it from
    // there.
    EXPECT_EQ(expand_variables(c[1].text, values()), "\nQQ2ABC 599 007 007 QQ2ABC\n");
    EXPECT_EQ(expand_variables(default_macros()[7].text, values()), "N0CALL NAME OP QTH ITALIA ");
}

TEST(MacroText, ControlTags) {
    struct Case {
        std::string text;
        ControlTags tags;
        std::string rest;
    };
    // The flags stand in the order tx, rx, log. They tell that a tag occurred, not where or how
    // often: two <RX> and a later <TX> give the same flags as one of each.
    const std::vector<Case> cases = {
        {"<TX>\nTU\n<RX><LOG>", {true, true, true}, "\nTU\n"},
        {"plain text", {false, false, false}, "plain text"},
        {"<RX>a<RX>b<TX>", {true, true, false}, "ab"},
        {"<LOG>", {false, false, true}, ""},
        {"<T<TX>X>", {true, false, false}, "<TX>"}, // removed once, left to right
        {"<tx> <Rx>", {false, false, false}, "<tx> <Rx>"},
    };
    for (const Case& c : cases) {
        const ExpandedMacro m = expand_macro_text(c.text, values());
        EXPECT_EQ(m.tags.tx, c.tags.tx) << c.text;
        EXPECT_EQ(m.tags.rx, c.tags.rx) << c.text;
        EXPECT_EQ(m.tags.log, c.tags.log) << c.text;
        EXPECT_EQ(m.text, c.rest) << c.text;
    }
}
