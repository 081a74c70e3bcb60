#pragma once
// What a band channel has said: its lines, its last 40 characters, the last
// call heard on it and whether its last line called CQ.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

class ChannelText {
public:
    static constexpr std::size_t TAIL = 40;       // characters kept as they arrive
    static constexpr std::size_t KEEP_LINES = 20; // finished lines kept
    static constexpr std::size_t LONGEST = 200;   // a line without an end is cut there

    explicit ChannelText(std::string my_call = {}) : my_call_(std::move(my_call)) {}

    // What one character did.
    struct Step {
        std::optional<std::string> line; // a line ended (without its line feed)
        std::optional<std::string> call; // a call sign was heard
    };
    // `now_s`: the time of the character, for the line's start.
    Step push(char32_t c, double now_s);
    // The line under way as a finished one, if it holds text.
    std::optional<std::string> flush();

    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& line() const { return line_; }
    double line_start() const { return line_start_; }
    std::string tail() const;
    const std::string& call() const { return call_; }
    // The last line with text (the one under way, else the last finished)
    // holds the word CQ.
    bool cq() const { return line_.empty() ? last_cq_ : line_cq_; }

private:
    std::optional<std::string> end_word();
    std::string end_line();

    std::string my_call_;
    std::vector<std::string> lines_;
    std::string line_, word_;
    std::u32string tail_;
    std::string call_;
    bool line_cq_ = false, last_cq_ = false;
    double line_start_ = 0;
};

} // namespace zeb
