#pragma once
// Call signs sent more than once in a row ("DE IK2ZZV IK2ZZV IK2ZZV"),
// combined character by character: each copy carries how sure the decoder
// was of each character, and the combined call takes, at each place, the
// character with the most confidence behind it. With no confidence (all 1),
// that is the majority.
#include <span>
#include <string>
#include <vector>

namespace zeb {

// One received word with a confidence (0 ... 1) for each of its characters.
struct HeardCopy {
    std::string word;
    std::vector<float> confidence; // one per character of `word`; missing ones count 1
};

// Copies of one length, character by character; ties go to the earlier copy.
std::string combine_copies(std::span<const HeardCopy> copies);

// `word` is a further copy of `first`: `first` is of call-sign length and
// `word` of the same, agreeing with it in at least half of its characters.
bool copy_of(const std::string& first, const std::string& word);

// The calls a line offers, in order: a word of call-sign length followed by
// words of the same length that agree with it in at least half of their
// characters is a group of copies, offered once, combined, when the group
// ends; a call on its own is offered as it is.
std::vector<std::string> calls_in_line(std::span<const HeardCopy> words);

} // namespace zeb
