#pragma once
// Call signs sent more than once in a row ("DE IK2ZZV IK2ZZV IK2ZZV"),
// combined from the Baudot codes behind the copies. Noise turns a code into
// a neighbour one bit away, and so a letter into a shift (the rest of the
// word then prints in the other shift), a shift into a letter, a space into
// a letter (two copies run together); a frame is sometimes lost or one is
// made of noise. So each copy is read back into its codes, shifts included,
// the copies are aligned (edit distance; a differing bit costs the margin
// the decoder had for it, from each character's confidence), and the
// combined call takes at each place the code that costs the copies least.
// With no confidence (all 1) every copy counts alike: the majority.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// One received word with a confidence (0 ... 1) for each of its characters.
struct HeardCopy {
    std::string word;
    std::vector<float> confidence; // one per character of `word`; missing ones count 1
};

// The call the copies make together: of the consensus of the codes and the
// copies as they are, the one with a call sign's shape that the copies
// disagree with least, or a call one edit from it (a code changed, left out
// or added) that they disagree with less; empty when none has that shape.
std::string combine_copies(std::span<const HeardCopy> copies);

// The words of one line as they arrive, grouped into copies of one call: a
// word of call-sign length, then words whose codes differ from one of the
// group's in at most half of the places. A word that is two copies run
// together (a space lost or read as a letter) is taken apart. A group is
// offered once, combined, when it ends: at the first word that is no copy,
// or at the end of the line; a call on its own is offered as it is. Only
// call signs are offered, without the characters around them (a word is
// given whole: a copy whose shift was lost ends in figures).
class RepeatedCalls {
  public:
    // The word just received; returns the calls whose group it ended.
    std::vector<std::string> add(HeardCopy word);
    // The line ends: the group so far is offered.
    std::vector<std::string> end();

  private:
    void feed(HeardCopy word, std::vector<std::string>& offered);
    void close(std::vector<std::string>& offered);
    bool takes(const HeardCopy& word) const;

    std::vector<HeardCopy> group_;    // a word and its copies so far
    std::optional<HeardCopy> before_; // the word before the group, when it was a group alone
};

// The calls a whole line offers, in order.
std::vector<std::string> calls_in_line(std::span<const HeardCopy> words);

} // namespace zeb
