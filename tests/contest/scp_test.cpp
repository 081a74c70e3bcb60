// Super check partial over a small MASTER.SCP.
#include "contest/scp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

const char* const master = "# MASTER.SCP made up for the tests\n"
                           "DL1ABC\n"
                           "K1ABC\n"
                           "ABC\n" // no digit: no call
                           "  w1aw  \r\n"
                           "EA8/DL1ABC\n"
                           "K1AB\n"
                           "DL1ABC\n"
                           "IK2ZEB # a comment after the call\n"
                           "not a call!\n"
                           "\n"
                           "K1ABCD\n"
                           "#K9HIDDEN\n";

std::vector<std::string> strings(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

TEST(SuperCheckPartial, ReadsCallsAndSkipsTheRest) {
    const ScpList scp = ScpList::parse(master);
    EXPECT_EQ(scp.size(), 7u); // DL1ABC once; comments, the blank, ABC and the sentence are no calls
    for (const char* known : {"DL1ABC", "K1ABC", "W1AW", "EA8/DL1ABC", "K1AB", "IK2ZEB", "K1ABCD"}) {
        EXPECT_TRUE(scp.contains(known)) << known;
    }
    for (const char* unknown : {"K9HIDDEN", "NOT", "ABC", "K1A", "", "DL1AB"}) EXPECT_FALSE(scp.contains(unknown)) << unknown;
}

TEST(SuperCheckPartial, MatchesBestFirst) {
    const ScpList scp = ScpList::parse(master);
    struct Case {
        const char* typed;
        std::size_t max;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // the call itself, then calls beginning with it, then the others; shortest first
        {"K1AB", 10, {"K1AB", "K1ABC", "K1ABCD"}},
        {"ABC", 10, {"K1ABC", "DL1ABC", "K1ABCD", "EA8/DL1ABC"}},
        {"ABC", 2, {"K1ABC", "DL1ABC"}},
        {"DL1", 10, {"DL1ABC", "EA8/DL1ABC"}},
        {"1A", 10, {"K1AB", "W1AW", "K1ABC", "DL1ABC", "K1ABCD", "EA8/DL1ABC"}},
        {"ZEB", 10, {"IK2ZEB"}},
        {"QQ9", 10, {}},
        {"K", 10, {}}, // fewer than two characters: nothing
        {"K1AB", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(strings(scp.matches(c.typed, c.max)), c.want);
    }
}

TEST(SuperCheckPartial, EmptyFileKnowsNothing) {
    const ScpList scp = ScpList::parse("");
    EXPECT_TRUE(scp.empty());
    EXPECT_FALSE(scp.contains("DL1ABC"));
    EXPECT_TRUE(scp.matches("DL", 5).empty());
}

} // namespace
} // namespace zeb
