// Repeated calls combined character by character.
#include "log/repeated_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

std::vector<HeardCopy> words(std::initializer_list<const char*> ws) {
    std::vector<HeardCopy> v;
    for (const char* w : ws) v.push_back({w, {}});
    return v;
}

TEST(RepeatedCalls, CopiesCombineByMajorityAndByConfidence) {
    // One error in each copy, each at another place: the majority is right.
    EXPECT_EQ(combine_copies(words({"IK2ZYV", "IK2ZZW", "IX2ZZV"})), "IK2ZZV");
    // Two copies that disagree: the surer character wins, the earlier on a tie.
    const std::vector<HeardCopy> two = {{"IK2ZZV", {1, 1, 1, 1, 0.2f, 1}}, {"IK2ZYV", {1, 1, 1, 1, 0.9f, 1}}};
    EXPECT_EQ(combine_copies(two), "IK2ZYV");
    EXPECT_EQ(combine_copies(words({"IK2ZZV", "IK2ZYV"})), "IK2ZZV");
    EXPECT_EQ(combine_copies({}), "");
}

TEST(RepeatedCalls, ALineOffersEachGroupOnceCombined) {
    const struct {
        std::vector<HeardCopy> line;
        std::vector<std::string> calls;
    } cases[] = {
        {words({"CQ", "CQ", "DE", "IK2ZYV", "IK2ZZW", "IX2ZZV", "K"}), {"IK2ZZV"}},
        {words({"DE", "IK2ZZV"}), {"IK2ZZV"}},
        // Two calls of one length that do not agree stay apart.
        {words({"IK2ZZV", "DL1ABC"}), {"IK2ZZV", "DL1ABC"}},
        {words({"IK2ZZV", "DE", "DL1ABC", "DL1ABC"}), {"IK2ZZV", "DL1ABC"}},
        // Words of one length that are no calls offer nothing.
        {words({"THE", "THE", "AND"}), {}},
        {words({"5NN", "001", "001"}), {}},
        {words({}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(calls_in_line(c.line), c.calls) << (c.line.empty() ? "" : c.line[0].word);
}

} // namespace
} // namespace zeb
