#include "settings/macros.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace zeb;

namespace {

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
    return v;
}

} // namespace

TEST(MacroText, EveryVariable) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    const std::vector<Case> cases = {
        {"<MYCALL>", "N0CALL"}, {"<MYNAME>", "OP"},    {"<MYQTH>", "ITALIA"},   {"<CALL>", "QQ2ABC"},
        {"<NAME>", "ZOE"},      {"<RST>", "579"},      {"<RNR>", "012"},        {"<NR>", "007"},
        {"<SERIAL>", "007"},    {"<CONTEST>", "CQ WW"}, {"<UTC>", "0915"},      {"<DATE>", "2026-12-18"},
        {"<CALL><CALL> <CALL>", "QQ2ABCQQ2ABC QQ2ABC"},
        {"<SERIAL>/<NR>", "007/007"},
        {"<mycall> <MY CALL> <FOO> <CALL", "<mycall> <MY CALL> <FOO> <CALL"},
        {"<<CALL>>", "<QQ2ABC>"},
        {"<TX><RX><LOG>", "<TX><RX><LOG>"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_variables(c.text, values()), c.expanded) << c.text;
}

TEST(MacroText, EmptyCallIsQrz) {
    MacroValues v = values();
    v.call.clear();
    EXPECT_EQ(expand_variables(default_macros()[1].text, v), "<TX>\nQRZ QRZ DE N0CALL N0CALL N0CALL K\n<RX>");
}

TEST(MacroText, LaterVariablesAreReplacedInsideEarlierReplacements) {
    MacroValues v = values();
    v.my_call = "<NAME>-<MYCALL>"; // not examined again for itself
    v.my_name = "<MYQTH>";         // a later variable
    v.call = "<MYNAME>";           // an earlier variable stays
    v.rnr = "<DATE>";
    EXPECT_EQ(expand_variables("<MYCALL> <MYNAME> <CALL> <RNR>", v), "ZOE-<MYCALL> ITALIA <MYNAME> 2026-12-18");
}

TEST(MacroText, ContestMacros) {
    const auto c = default_contest_macros();
    EXPECT_EQ(expand_variables(c[1].text, values()), "<TX>\nQQ2ABC 599 007 007 QQ2ABC\n<RX>");
    EXPECT_EQ(expand_variables(default_macros()[7].text, values()), "N0CALL NAME OP QTH ITALIA ");
}

TEST(MacroText, ControlTags) {
    struct Case {
        std::string text;
        ControlTags tags;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"<TX>\nTU\n<RX><LOG>", {true, true, true}, "\nTU\n"},
        {"plain text", {false, false, false}, "plain text"},
        {"<RX>a<RX>b<TX>", {true, true, false}, "ab"},
        {"<LOG>", {false, false, true}, ""},
        {"<T<TX>X>", {true, false, false}, "<TX>"}, // removed once, left to right
        {"<tx> <Rx>", {false, false, false}, "<tx> <Rx>"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        const ControlTags t = take_control_tags(text);
        EXPECT_EQ(t.tx, c.tags.tx) << c.text;
        EXPECT_EQ(t.rx, c.tags.rx) << c.text;
        EXPECT_EQ(t.log, c.tags.log) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}
