#pragma once
// Super check partial: the known calls of MASTER.SCP (one call a line, "#"
// comments) and the ones that contain what the operator has typed so far.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

inline constexpr const char* SCP_FILE = "MASTER.SCP";
// Fewer typed characters match too much of the list to help.
inline constexpr std::size_t SCP_MIN_TYPED = 2;

class ScpList {
public:
    // Lines that hold no call sign (blank, comments, stray bytes) are passed over.
    static ScpList parse(std::string_view text);

    // `call` upper case, as plain_call gives it.
    bool contains(std::string_view call) const;
    // The known calls containing `typed` (upper case, at least SCP_MIN_TYPED
    // characters), best first: the call itself, then calls that begin with
    // it, then the rest, each group shortest first; at most `max`.
    std::vector<std::string_view> matches(std::string_view typed, std::size_t max) const;

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }

private:
    std::string_view call(std::size_t i) const;

    std::string text_;                  // the calls in order, each followed by a line feed
    std::vector<std::uint32_t> starts_; // where each call begins in text_
};

} // namespace zeb
