#include "log/repeated_calls.h"

#include "dsp/baudot.h"
#include "log/calls.h"
#include "util/edit_distance.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace zeb {

namespace {

constexpr std::size_t CALL_MIN = 3, CALL_MAX = 12;
// Longer words are not searched for copies run together.
constexpr std::size_t JOINED_MAX = 2 * CALL_MAX + 1;
constexpr std::uint8_t UNKNOWN = 0xFF; // a character no code prints
constexpr std::size_t COMBINED_MAX = 8;

// Costs in nats (minus log-likelihoods). A frame lost, or one made of
// noise: each about one character in twenty at the weakest signals.
constexpr double INDEL = 3.0;
// Added to every bit's margin: what the margin does not see (a frame taken
// a little early or late, a burst).
constexpr double FLOOR = 1.0;
// A margin this wide is sure; the standard decoder's characters
// (confidence 1) all count alike.
constexpr double MARGIN_CAP = 8.0;

// A code of a copy, and what the copy costs for each bit in which the
// combined code differs from it.
struct Code {
    std::uint8_t code;
    double per_bit;
};
using Codes = std::vector<Code>;
using Plain = std::vector<std::uint8_t>;

struct Printed {
    std::uint8_t code = UNKNOWN;
    bool figures = false;
};

// The code that prints `c`, in letters or in figures (either code set).
Printed printed(char c) {
    const auto ch = static_cast<char32_t>(static_cast<unsigned char>(c));
    for (std::uint8_t k = 0; k < 32; ++k)
        if (LETTERS[k] == ch) return {k, false};
    for (const char32_t* table : {FIGURES_US, FIGURES_ITA2})
        for (std::uint8_t k = 0; k < 32; ++k)
            if (table[k] == ch) return {k, true};
    return {};
}

// The sensitive decoder's confidence is m / (m + 4), m the margin (nats)
// of the frame's least clear bit: reading that bit otherwise costs m.
double per_bit(float confidence) {
    const double q = std::clamp(static_cast<double>(confidence), 0.0, 1.0);
    const double m = q < 1.0 ? 4.0 * q / (1.0 - q) : MARGIN_CAP;
    return std::min(m, MARGIN_CAP) + FLOOR;
}

// The codes the word was received as, with the shifts its characters
// imply (a word starts in letters: unshift on space).
Codes codes_of(const HeardCopy& w) {
    Codes out;
    bool figures = false;
    for (std::size_t i = 0; i < w.word.size(); ++i) {
        const Printed p = printed(w.word[i]);
        if (w.word[i] == ' ') { // two words read as one copy: a space in either shift, then letters
            out.push_back({p.code, per_bit(i < w.confidence.size() ? w.confidence[i] : 1.0f)});
            figures = false;
            continue;
        }
        const double sure = per_bit(i < w.confidence.size() ? w.confidence[i] : 1.0f);
        if (p.code != UNKNOWN && p.figures != figures) {
            // A shift prints nothing: taken as sure as the character it shifts.
            out.push_back({p.figures ? FIGS : LTRS, sure});
            figures = p.figures;
        }
        out.push_back({p.code, sure});
    }
    return out;
}

Plain plain(const Codes& c) {
    Plain p;
    for (const Code& k : c) p.push_back(k.code);
    return p;
}

// What copy code `c` costs where the combined code is `code`: its bits
// read otherwise, or at most a frame lost and one made of noise. A
// character no code prints tells nothing but that a frame was there.
double differ(std::uint8_t code, const Code& c) {
    if (code == UNKNOWN || c.code == UNKNOWN) return code == c.code ? 0 : INDEL;
    return std::min(std::popcount(static_cast<unsigned>(code ^ c.code)) * c.per_bit, 2 * INDEL);
}

// The edit-distance table of `ref` against copy `c`, row by row.
std::vector<double> table(const Plain& ref, const Codes& c) {
    const std::size_t n = ref.size(), m = c.size();
    std::vector<double> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> double& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<double>(i) * INDEL;
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = static_cast<double>(j) * INDEL;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j) + INDEL, at(i, j - 1) + INDEL, at(i - 1, j - 1) + differ(ref[i - 1], c[j - 1])});
    return d;
}

// For each place of `ref`, the code of copy `c` aligned with it, or none.
std::vector<const Code*> aligned(const Plain& ref, const Codes& c) {
    const std::vector<double> d = table(ref, c);
    const std::size_t m = c.size();
    auto at = [&](std::size_t i, std::size_t j) { return d[i * (m + 1) + j]; };
    std::vector<const Code*> col(ref.size(), nullptr);
    std::size_t i = ref.size(), j = m;
    while (i > 0 && j > 0) {
        if (at(i, j) == at(i - 1, j - 1) + differ(ref[i - 1], c[j - 1])) {
            col[--i] = &c[--j];
        } else if (at(i, j) == at(i - 1, j) + INDEL) {
            --i;
        } else {
            --j;
        }
    }
    return col;
}

// At each place of `ref`, the code (or nothing) the copies aligned with it
// cost least; ties keep `ref`'s.
Plain consensus(const Plain& ref, const std::vector<Codes>& copies) {
    std::vector<std::vector<const Code*>> cols;
    for (const Codes& c : copies) cols.push_back(aligned(ref, c));
    Plain out;
    for (std::size_t p = 0; p < ref.size(); ++p) {
        double best = std::numeric_limits<double>::infinity(), none = 0;
        std::uint8_t best_code = 0;
        for (std::uint8_t x = 0; x < 32; ++x) {
            double cost = 0;
            for (const auto& col : cols) cost += col[p] ? differ(x, *col[p]) : INDEL;
            if (cost < best || (cost == best && x == ref[p])) best = cost, best_code = x;
        }
        for (const auto& col : cols) none += col[p] ? INDEL : 0;
        if (none >= best) out.push_back(best_code);
    }
    return out;
}

std::string text_of(const Plain& codes) {
    std::string s;
    bool figures = false;
    for (std::uint8_t c : codes) {
        const char32_t ch = c == UNKNOWN ? U'?' : decode_code(c, figures, CodeSet::Us, true);
        if (ch != 0) s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    }
    return s;
}

double total_cost(const Plain& ref, const std::vector<Codes>& copies) {
    double sum = 0;
    for (const Codes& c : copies) sum += table(ref, c).back();
    return sum;
}

std::size_t unit_distance(const Codes& a, const Codes& b) {
    return edit_distance(a, b, [](const Code& x, const Code& y) { return x.code == y.code; });
}

// Copies of one call: their codes differ in at most half of the places.
bool alike(const Codes& a, const Codes& b) {
    return 2 * unit_distance(a, b) <= std::max(a.size(), b.size());
}

HeardCopy part(const HeardCopy& w, std::size_t from, std::size_t to) {
    HeardCopy p{w.word.substr(from, to - from), {}};
    for (std::size_t i = from; i < to && i < w.confidence.size(); ++i) p.confidence.push_back(w.confidence[i]);
    return p;
}

using Halves = std::pair<HeardCopy, HeardCopy>;

// `word` as two copies run together, the space between them lost or read
// as a character: its first part a copy of one of `group` (with no group,
// of the rest). The split whose first part is closest (a character left
// out counting as one that differs), or none.
std::optional<Halves> run_together(const HeardCopy& word, std::span<const HeardCopy> group) {
    const std::size_t n = word.word.size();
    if (n < 2 * CALL_MIN || n > JOINED_MAX) return std::nullopt;
    std::vector<Codes> coded;
    for (const HeardCopy& g : group) coded.push_back(codes_of(g));
    std::optional<Halves> best;
    std::size_t best_d = std::numeric_limits<std::size_t>::max();
    for (std::size_t k = CALL_MIN; k <= std::min(CALL_MAX, n - 1); ++k) {
        const Codes a = codes_of(part(word, 0, k));
        for (std::size_t skip = 0; skip < 2 && k + skip < n; ++skip) {
            HeardCopy rest = part(word, k + skip, n);
            std::size_t d = std::numeric_limits<std::size_t>::max();
            if (group.empty()) {
                const Codes b = codes_of(rest);
                if (alike(a, b)) d = unit_distance(a, b) + skip;
            }
            for (const Codes& g : coded)
                if (alike(g, a)) d = std::min(d, unit_distance(g, a) + skip);
            if (d < best_d) best_d = d, best = Halves{part(word, 0, k), std::move(rest)};
        }
    }
    return best;
}

struct Choice {
    Plain codes;
    double cost = std::numeric_limits<double>::infinity();
};

// The candidate the copies cost least (of call-sign shape only, if `call`).
Choice cheapest(const std::vector<Plain>& candidates, const std::vector<Codes>& copies, bool call) {
    Choice best;
    for (const Plain& c : candidates) {
        if (call && !is_callsign(text_of(c))) continue;
        const double cost = total_cost(c, copies);
        if (cost < best.cost) best = {c, cost};
    }
    return best;
}

// Everything one edit from `base`: a code changed, left out or added.
std::vector<Plain> one_edit(const Plain& base) {
    std::vector<Plain> out;
    for (std::size_t p = 0; p <= base.size(); ++p) {
        const auto at = base.begin() + static_cast<std::ptrdiff_t>(p);
        if (p < base.size()) {
            out.push_back(base);
            out.back().erase(out.back().begin() + static_cast<std::ptrdiff_t>(p));
        }
        for (std::uint8_t x = 0; x < 32; ++x) {
            out.emplace_back(base.begin(), at);
            out.back().push_back(x);
            out.back().insert(out.back().end(), at, base.end());
            if (p < base.size() && x != base[p]) {
                out.push_back(base);
                out.back()[p] = x;
            }
        }
    }
    return out;
}

bool call_length(const std::string& w) {
    return w.size() >= CALL_MIN && w.size() <= CALL_MAX;
}

// The nearest of `group` to `c`, in differing codes.
std::size_t nearest(std::span<const HeardCopy> group, const Codes& c) {
    std::size_t d = std::numeric_limits<std::size_t>::max();
    for (const HeardCopy& g : group) d = std::min(d, unit_distance(codes_of(g), c));
    return d;
}

// Two words that are one copy read as two: a character read as a space
// (S, I, N, H and the blank are one bit from it) or a space made of
// noise. Of the two readings, the one nearer `group`; none unless it is a
// copy of one of them and nearer than `a` alone (with no `a` to beat, any).
std::optional<HeardCopy> one_copy(const HeardCopy& a, const HeardCopy& b, std::span<const HeardCopy> group,
                                  std::size_t beat) {
    if (a.word.size() + b.word.size() + 1 > CALL_MAX) return std::nullopt;
    std::optional<HeardCopy> best;
    for (bool space : {true, false}) {
        HeardCopy j = a;
        j.confidence.resize(a.word.size(), 1.0f);
        if (space) j.word.push_back(' '), j.confidence.push_back(0.0f);
        j.word += b.word;
        j.confidence.insert(j.confidence.end(), b.confidence.begin(), b.confidence.end());
        j.confidence.resize(j.word.size(), 1.0f);
        const Codes c = codes_of(j);
        const bool copy = std::any_of(group.begin(), group.end(), [&](const HeardCopy& g) { return alike(codes_of(g), c); });
        const std::size_t d = nearest(group, c);
        if (copy && d < beat) beat = d, best = std::move(j);
    }
    return best;
}

} // namespace

std::string combine_copies(std::span<const HeardCopy> copies) {
    std::vector<Codes> coded;
    for (const HeardCopy& c : copies) coded.push_back(codes_of(c));
    std::vector<Plain> candidates;
    for (const Codes& c : coded) {
        Plain once = consensus(plain(c), coded);
        Plain twice = consensus(once, coded);
        candidates.push_back(std::move(once));
        candidates.push_back(std::move(twice));
    }
    for (const Codes& c : coded) candidates.push_back(plain(c));
    const Choice call = cheapest(candidates, coded, true);
    if (call.cost == std::numeric_limits<double>::infinity()) return {};
    // And the calls one edit from it (more rounds found nothing more).
    const Choice near = cheapest(one_edit(call.codes), coded, true);
    return text_of(near.cost < call.cost ? near.codes : call.codes);
}

std::vector<std::string> RepeatedCalls::add(HeardCopy word) {
    std::vector<std::string> offered;
    if (!word.word.empty()) feed(std::move(word), offered);
    return offered;
}

std::vector<std::string> RepeatedCalls::end() {
    std::vector<std::string> offered;
    close(offered);
    before_.reset();
    return offered;
}

bool RepeatedCalls::takes(const HeardCopy& word) const {
    if (group_.empty() || !call_length(group_.front().word)) return false;
    const Codes w = codes_of(word);
    return std::any_of(group_.begin(), group_.end(), [&](const HeardCopy& g) { return alike(codes_of(g), w); });
}

void RepeatedCalls::feed(HeardCopy word, std::vector<std::string>& offered) {
    if (takes(word)) {
        group_.push_back(std::move(word));
        return;
    }
    // The group's last word and this one, one copy read as two.
    if (group_.size() >= 2) {
        const std::span<const HeardCopy> others(group_.data(), group_.size() - 1);
        if (auto j = one_copy(group_.back(), word, others, nearest(others, codes_of(group_.back())))) {
            group_.back() = std::move(*j);
            return;
        }
    }
    std::optional<Halves> apart;
    if (!group_.empty() && call_length(group_.front().word)) apart = run_together(word, group_);
    if (!apart && group_.size() == 1 && before_) {
        // The group's one word and the one before it, one copy of this one.
        if (auto j = one_copy(*before_, group_.front(), std::span<const HeardCopy>(&word, 1),
                              std::numeric_limits<std::size_t>::max())) {
            group_ = {std::move(*j), std::move(word)};
            return;
        }
    }
    if (!apart) {
        close(offered);
        apart = run_together(word, {});
    }
    if (!apart) {
        group_.push_back(std::move(word));
        return;
    }
    group_.push_back(std::move(apart->first));
    feed(std::move(apart->second), offered);
}

void RepeatedCalls::close(std::vector<std::string>& offered) {
    before_.reset();
    if (group_.empty()) return;
    // A call is sent two or three times; more copies than this add little
    // and cost time in the frame.
    const std::size_t n = std::min(group_.size(), COMBINED_MAX);
    std::string call = n == 1 ? group_.front().word : combine_copies(std::span<const HeardCopy>(group_).first(n));
    if (is_callsign(call)) offered.emplace_back(call_part(call));
    if (group_.size() == 1) before_ = std::move(group_.front());
    group_.clear();
}

std::vector<std::string> calls_in_line(std::span<const HeardCopy> words) {
    RepeatedCalls r;
    std::vector<std::string> calls;
    for (const HeardCopy& w : words)
        for (std::string& c : r.add(w)) calls.push_back(std::move(c));
    for (std::string& c : r.end()) calls.push_back(std::move(c));
    return calls;
}

} // namespace zeb
