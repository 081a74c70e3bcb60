#include "band/channel_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

ChannelText fed(std::u32string_view text, std::string my_call = {}) {
    ChannelText t(std::move(my_call));
    for (char32_t c : text) t.push(c, 0);
    return t;
}

TEST(ChannelText, CallsCqAndLines) {
    struct Case {
        std::u32string text;
        std::string my_call;
        std::string call;
        bool cq;
        std::vector<std::string> lines;
        std::string line; // under way
    };
    const std::vector<Case> cases = {
        {U"CQ CQ DE IK2ABC IK2ABC K\n", "", "IK2ABC", true, {"CQ CQ DE IK2ABC IK2ABC K"}, ""},
        // CQ counts in the line under way, and only in the last line with text.
        {U"CQ DE IK2ABC\nIK2ABC DE OK1RR 599", "", "OK1RR", false, {"CQ DE IK2ABC"}, "IK2ABC DE OK1RR 599"},
        {U"CQ DE IK2ABC\n\n\r\n", "", "IK2ABC", true, {"CQ DE IK2ABC"}, ""},
        {U"TEST CQ ", "", "", true, {}, "TEST CQ "},
        {U"TEST CQ", "", "", false, {}, "TEST CQ"}, // a word counts once it has ended
        // The own call is never the call heard; punctuation around a call goes.
        {U"OK1RR DE (IK2ABC). ", "ok1rr", "IK2ABC", false, {}, "OK1RR DE (IK2ABC). "},
        {U"OK1RR DE IK2ABC OK1RR ", "OK1RR", "IK2ABC", false, {}, "OK1RR DE IK2ABC OK1RR "},
        // Words that are no call: a serial, a report, letters only.
        {U"599 001 TEST ", "", "", false, {}, "599 001 TEST "},
        // Bell and carriage return leave no trace; spaces do not start a line.
        {U"\a  RY\rRY\n", "", "", false, {"RYRY"}, ""},
    };
    for (const Case& c : cases) {
        const ChannelText t = fed(c.text, c.my_call);
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(t.call(), c.call);
        EXPECT_EQ(t.cq(), c.cq);
        EXPECT_EQ(t.lines(), c.lines);
        EXPECT_EQ(t.line(), c.line);
    }
}

TEST(ChannelText, TailKeepsTheLastFortyCharactersWithLineEndsAsSpaces) {
    ChannelText t;
    std::u32string text;
    for (int i = 0; i < 10; ++i) text += U"ABCD\n";
    for (char32_t c : text) t.push(c, 0);
    const std::string tail = t.tail();
    EXPECT_EQ(tail.size(), ChannelText::TAIL);
    EXPECT_EQ(tail.substr(0, 10), "ABCD ABCD ");
    EXPECT_EQ(t.lines().size(), 10u);
}

TEST(ChannelText, BoundedLinesAndLineLength) {
    ChannelText t;
    for (int i = 0; i < 50; ++i) t.push(U'A', 1.0 * i);
    for (int i = 0; i < 30; ++i) t.push(U'\n', 100);
    EXPECT_EQ(t.lines().size(), 1u);
    std::optional<std::string> cut;
    for (std::size_t i = 0; i < 2 * ChannelText::LONGEST && !cut; ++i) cut = t.push(U'R', 200).line;
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), ChannelText::LONGEST);
    for (int i = 0; i < 40; ++i) {
        t.push(U'B', 300);
        t.push(U'\n', 300);
    }
    EXPECT_EQ(t.lines().size(), ChannelText::KEEP_LINES);
    EXPECT_EQ(t.lines().back(), "B");
}

TEST(ChannelText, LineStartIsItsFirstCharacter) {
    ChannelText t;
    t.push(U'A', 1.5);
    t.push(U'B', 2.0);
    EXPECT_EQ(t.line_start(), 1.5);
    auto step = t.push(U'\n', 3.0);
    ASSERT_TRUE(step.line);
    EXPECT_EQ(*step.line, "AB");
    t.push(U'C', 4.0);
    EXPECT_EQ(t.line_start(), 4.0);
    EXPECT_EQ(t.flush(), std::optional<std::string>("C"));
    EXPECT_FALSE(t.flush());
}

} // namespace
} // namespace zeb
