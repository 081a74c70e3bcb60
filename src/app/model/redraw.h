#pragma once
// When the window needs drawing. Drawing costs far more than the receive and
// transmit steps, so the frame loop runs those every turn and draws only when
// something on screen moved: new waterfall rows, text, a message, the clock's
// second, the log, the source, a transmission under way, or the operator's
// input (and for a moment after it: the toolkit settles hover and clicks in
// the next frames, and a tooltip shows once the pointer has rested).
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zeb {

class RttyApp;

// What the window shows that can change without the operator's input.
struct ScreenState {
    std::uint64_t waterfall_rows = 0;
    std::size_t lines = 0;         // of the received text
    std::size_t last_segments = 0; // of its last line
    std::size_t last_bytes = 0;
    std::uint64_t messages = 0; // the message list's revision
    std::int64_t utc_second = 0; // the top bar's clock
    std::size_t log_entries = 0;
    int source = 0;
    bool receiving = false;
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

ScreenState screen_state(const RttyApp& app);

class RedrawWatch {
public:
    // After the last input: at least these frames, for at least this long
    // (longer than a tooltip's wait).
    static constexpr int AFTER_INPUT = 3;
    static constexpr std::chrono::milliseconds SETTLE{500};

    // Whether this loop turn draws; `input` says the window had events since
    // the last turn.
    bool due(const RttyApp& app, bool input);
    // After a frame was drawn: what it showed.
    void drawn(const RttyApp& app);

private:
    ScreenState shown_{};
    bool ever_drawn_ = false;
    int after_input_ = 0;
    std::chrono::steady_clock::time_point input_at_{};
    bool had_input_ = false;
};

} // namespace zeb
