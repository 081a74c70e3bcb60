#pragma once
// The received text: its lines, the word being received, the call signs and
// serial numbers heard, the search and the pointer's word, and the day's
// file of received lines. It takes the receiver's characters as their sink,
// and the transmitted ones as their echo.
#include "app/model/receiver.h"
#include "app/model/text_lines.h"
#include "log/repeated_calls.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct Settings;

// What the text recognised: a call as its word ended, or in contest mode a
// whole received line, for the exchange to be read from it by position.
struct HeardWord {
    enum class What { Call, Line } what;
    std::string value;
    bool after_tx = false; // a line: the first one heard after the own transmission
};

// Below this confidence a character is drawn as a guess: the sensitive
// decoder's least clear bit had a margin under 4 nats (odds of about 55 to 1).
inline constexpr float UNSURE_BELOW = 0.5f;

struct ReceiveText final : CharSink {
    // What the text follows of the settings and the clock, as the frame last gave it.
    struct Rules {
        bool timestamps = false; // a UTC stamp at the start of each reception
        bool autosave = false;   // each line also into the day's file
        bool contest = false;    // serial numbers are heard too
        std::string my_call;     // never heard as another station's call
    };

    void on_char(char32_t c) override { on_char(c, 1.0f); }
    void on_char(char32_t c, float confidence) override;
    void on_reception_start() override;

    // The settings and the UTC time the next characters arrive under.
    void follow(const Settings& s, std::chrono::system_clock::time_point utc);
    // A character that went out, in the transmit colour (letters upper-cased).
    void echo(char32_t c);
    // An information line of its own.
    void info(std::string_view text);
    // The line ends here unless it is empty.
    void break_line();
    // The loop test: its echo and what is decoded from it each grow a line
    // of their own, the decoded one under the echoed one, for comparing.
    void keep_apart(bool apart);
    // The word just received is complete. A call is offered when the words
    // after it show it was not repeated, or with its copies combined.
    void end_word();
    // The words received so far make no more copies: their calls are offered.
    void end_group();
    // A received exchange for the chips, newest last.
    void remember_number(const std::string& value);
    // What was heard since the last call, oldest first.
    std::vector<HeardWord> take_heard();
    // Appends the last line to the day's file "ricevuto-YYYYMMDD.txt".
    void autosave_line();
    void clear() { lines.assign(1, Line{}); }

    Rules rules;
    std::chrono::system_clock::time_point utc{}; // of the stamps and the day's file name
    bool files = false;                          // the day's file may be written
    std::vector<Line> lines = std::vector<Line>(1);
    std::string word;
    std::vector<std::string> calls;   // heard call signs, newest last (at most 10)
    std::vector<std::string> numbers; // heard serials in contest mode, newest last (at most 8)
    std::string ctx_word;             // the word under the pointer when the menu opened
    std::string search;

private:
    Line& rx_line() { return apart_ ? lines[decode_at_] : lines.back(); }
    // A new last line for `at`, the other index kept right when old lines are dropped.
    void grow(std::size_t& at);
    // Calls heard: into the recent ones and to the contest's auto-fill.
    void offer(const std::vector<std::string>& heard);

    std::vector<HeardWord> heard_;
    std::vector<float> word_confidence_; // of `word`'s bytes as they arrived
    RepeatedCalls repeated_;             // the line's words grouped into copies
    bool echoed_ = false; // characters went out since the last received line
    bool apart_ = false;
    std::size_t echo_at_ = 0, decode_at_ = 0; // while apart: the lines each grows
};

} // namespace zeb
