#include "log/repeated_calls.h"

#include "log/calls.h"

#include <array>
#include <cstddef>

namespace zeb {

namespace {

constexpr std::size_t CALL_MIN = 3, CALL_MAX = 12;

float confidence_at(const HeardCopy& c, std::size_t i) {
    return i < c.confidence.size() ? c.confidence[i] : 1.0f;
}

// Copies agree when at least half of their characters do.
bool agree(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i] ? 1 : 0;
    return 2 * same >= a.size();
}

} // namespace

std::string combine_copies(std::span<const HeardCopy> copies) {
    if (copies.empty()) return {};
    const std::size_t n = copies.front().word.size();
    std::string out(n, ' ');
    for (std::size_t i = 0; i < n; ++i) {
        std::array<float, 256> weight{};
        char best = copies.front().word[i];
        for (const HeardCopy& c : copies) {
            if (i >= c.word.size()) continue;
            const auto ch = static_cast<unsigned char>(c.word[i]);
            weight[ch] += confidence_at(c, i);
            if (weight[ch] > weight[static_cast<unsigned char>(best)]) best = c.word[i];
        }
        out[i] = best;
    }
    return out;
}

bool copy_of(const std::string& first, const std::string& word) {
    return first.size() >= CALL_MIN && first.size() <= CALL_MAX && agree(first, word);
}

std::vector<std::string> calls_in_line(std::span<const HeardCopy> words) {
    std::vector<std::string> calls;
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string& first = words[i].word;
        std::size_t end = i + 1;
        while (end < words.size() && copy_of(first, words[end].word)) ++end;
        const std::string call = end - i > 1 ? combine_copies(words.subspan(i, end - i)) : first;
        if (is_callsign(call)) calls.push_back(call);
        i = end;
    }
    return calls;
}

} // namespace zeb
