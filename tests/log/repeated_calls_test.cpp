// Repeated calls combined from the codes behind the copies.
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
    const struct {
        const char* name;
        std::vector<HeardCopy> copies;
        std::string call;
    } cases[] = {
        // One error in each copy, each at another place: the majority is right.
        {"one error each", words({"IK2ZYV", "IK2ZZW", "IX2ZZV"}), "IK2ZZV"},
        // Two copies that disagree: the surer character wins, the earlier on a tie.
        {"surer", {{"IK2ZZV", {1, 1, 1, 1, 0.2f, 1}}, {"IK2ZYV", {1, 1, 1, 1, 0.9f, 1}}}, "IK2ZYV"},
        {"tie", words({"IK2ZZV", "IK2ZYV"}), "IK2ZZV"},
        // A character lost in one copy, one made of noise in another.
        {"lengths differ", words({"IK2ZV", "IKK2ZZV", "IK2ZZV"}), "IK2ZZV"},
        // The shift back to letters lost: the rest of the word in figures
        // (Z and V print " and ;), as two more copies with an error each.
        {"shift lost", words({"IK2\"\";", "IK2ZYV", "IX2ZZV"}), "IK2ZZV"},
        // A letter read as the figures shift: A prints -, G is gone.
        {"letter as shift", words({"DL5-", "DL5GX", "DL6GA"}), "DL5GA"},
        // No copy and no place-by-place choice is the call; one edit from
        // the nearest is. The short copies' R is 4 with the figures shift
        // lost (and their E lost), the long copy's F a D one bit off.
        {"one edit", words({"KF4EPC", "KDRPC", "KDRPC"}), "KD4EPC"},
        // A lowercase or unknown character is a character in doubt.
        {"unknown", words({"IK2ZzV", "IK2ZZV", "IK2Z\xc3V"}), "IK2ZZV"},
        // Copies that make no call sign make nothing.
        {"no call", words({"5NN", "5NN"}), ""},
        {"none", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(combine_copies(c.copies), c.call) << c.name;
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
        // Copies of other lengths and shifts join the group.
        {words({"DE", "IK2ZV", "IK2\"\";", "IK2ZZV", "K"}), {"IK2ZZV"}},
        // Copies run together, the space lost or read as a letter (N is
        // one bit from it), and a call run into the word after it.
        {words({"DE", "IK2ZZVIK2ZYV", "IX2ZZV", "K"}), {"IK2ZZV"}},
        {words({"IK2ZYVNIK2ZZW", "IX2ZZV"}), {"IK2ZZV"}},
        {words({"IK2ZZV", "IK2ZZVNK", "DE", "IX2ZZV"}), {"IK2ZZV", "IX2ZZV"}},
        // A copy read as two words: a character read as a space, or a
        // space made of noise; the first copy or a later one.
        {words({"IK2ZZV", "IK2Z", "V", "IK2ZZV"}), {"IK2ZZV"}},
        {words({"DE", "IK2", "ZZV", "IK2ZYV", "IX2ZZV"}), {"IK2ZZV"}},
        {words({"IK2ZYV", "IK2Z", "ZV", "IX2ZZV", "K"}), {"IK2ZZV"}},
        // What surrounds a call is not offered with it.
        {words({"DE", "IK2ZZV,"}), {"IK2ZZV"}},
        {words({"IK2ZYV", "IK2ZZW", "IX2ZZV."}), {"IK2ZZV"}},
        // Words of one length that are no calls offer nothing.
        {words({"THE", "THE", "AND"}), {}},
        {words({"5NN", "001", "001"}), {}},
        {words({"5NN001", "TU"}), {}},
        {words({}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(calls_in_line(c.line), c.calls) << (c.line.empty() ? "" : c.line[0].word);
}

// The offer is made when the group ends: at the first word that is no
// copy, or at the end of the line.
TEST(RepeatedCalls, AGroupIsOfferedWhenItEnds) {
    RepeatedCalls r;
    EXPECT_TRUE(r.add({"IK2ZYV", {}}).empty());
    EXPECT_TRUE(r.add({"IK2ZZW", {}}).empty());
    EXPECT_TRUE(r.add({"IX2ZZV", {}}).empty());
    EXPECT_EQ(r.add({"K", {}}), std::vector<std::string>{"IK2ZZV"});
    EXPECT_TRUE(r.add({"DL1ABC", {}}).empty());
    EXPECT_EQ(r.end(), std::vector<std::string>{"DL1ABC"});
    EXPECT_TRUE(r.end().empty());
}

} // namespace
} // namespace zeb
