/*
 * Turns the text of a call list into one sorted string of calls and answers exact and partial
 * lookups on it. Parsing cleans each line, sorts the calls and drops duplicates, then joins them
 * with line feeds and notes where each begins. The exact lookup is a binary search that relies on
 * that order, while the partial one scans the joined string and maps each hit back to its call
 * through the start offsets. The views returned by the partial lookup point into the list's own
 * text, so they must not outlive it.
 */
#include "contest/scp.h"

#include <algorithm>
#include <tuple>

namespace zeb {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line's one word upper-cased, if it can be a call sign (letters, a
// digit, "/"); a "#" starts a comment.
std::string call_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    std::string out;
    bool digit = false, letter = false;
    for (char c : line) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || (c >= 'A' && c <= 'Z');
        // A blank between two words also ends up here, so a line with more than one word is
        // dropped whole.
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) return {};
        out += c;
    }
    return digit && letter && out.size() >= 3 && out.size() <= 20 ? out : std::string();
}

} // namespace

ScpList ScpList::parse(std::string_view text) {
    std::vector<std::string> calls;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (std::string c = call_of(text.substr(0, nl)); !c.empty()) calls.push_back(std::move(c));
        // The last line may lack a line feed; the empty view then ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    std::sort(calls.begin(), calls.end());
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    ScpList list;
    list.starts_.reserve(calls.size());
    for (const std::string& c : calls) {
        list.starts_.push_back(static_cast<std::uint32_t>(list.text_.size()));
        list.text_ += c;
        list.text_ += '\n';
    }
    return list;
}

std::string_view ScpList::call(std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    // The 1 taken off is the line feed: with "K1A\nW1AW\n" the starts are 0 and 4, so call 0 has
    // length 4 - 0 - 1 = 3.
    return std::string_view(text_).substr(starts_[i], end - starts_[i] - 1);
}

bool ScpList::contains(std::string_view c) const {
    std::size_t lo = 0, hi = starts_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::string_view m = call(mid);
        if (m == c) return true;
        if (m < c) lo = mid + 1;
        else hi = mid;
    }
    return false;
}

std::vector<std::string_view> ScpList::matches(std::string_view typed, std::size_t max) const {
    std::vector<std::string_view> out;
    // Text holding a line feed could match across two neighbouring calls.
    if (typed.size() < SCP_MIN_TYPED || max == 0 || typed.find('\n') != std::string_view::npos) return out;
    // (group, length, index): sorted, the best come first.
    std::vector<std::tuple<int, std::size_t, std::size_t>> found;
    const std::string_view all = text_;
    for (std::size_t pos = all.find(typed); pos != std::string_view::npos;) {
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), pos);
        // The last start at or before the hit marks its call. The first start is 0, so this never
        // goes below zero.
        const std::size_t i = static_cast<std::size_t>(next - starts_.begin()) - 1;
        const std::string_view c = call(i);
        // A hit as long as its call is the call itself.
        const int group = c.size() == typed.size() ? 0 : pos == starts_[i] ? 1 : 2;
        found.emplace_back(group, c.size(), i);
        if (next == starts_.end()) break;
        pos = all.find(typed, *next); // one entry per call, however often it holds the text
    }
    const std::size_t n = std::min(max, found.size());
    // Only the first n need ordering; equal group and length fall back to the index, which is
    // alphabetical.
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end());
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) out.push_back(call(std::get<2>(found[k])));
    return out;
}

} // namespace zeb
