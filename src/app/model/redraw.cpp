/*
 * Decides whether a loop turn draws by comparing a fresh snapshot of the application with the one
 * kept at the last drawn frame. drawn() must follow each frame drawn: until its first call due()
 * stays true, and only it counts down the frames owed after input.
 */
#include "app/model/redraw.h"

#include "app/model/rtty_app.h"

#include <chrono>

namespace zeb {

ScreenState screen_state(const RttyApp& app) {
    ScreenState s;
    s.waterfall_rows = app.receiver.wf_image.rows();
    const std::vector<Line>& lines = app.rx_text.lines;
    s.lines = lines.size();
    if (!lines.empty()) {
        s.last_segments = lines.back().segments.size();
        // Text added to an existing segment changes neither count above: "CQ" growing to "CQ D"
        // shows only here, 2 to 4.
        for (const Segment& seg : lines.back().segments) s.last_bytes += seg.text.size();
    }
    s.messages = app.messages.revision();
    if (app.platform.clock) {
        const auto since_epoch = app.platform.clock->utc_now().time_since_epoch();
        s.utc_second = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    }
    s.log_entries = app.logbook.log.size();
    s.source = static_cast<int>(app.sources.source);
    s.receiving = app.receiver.receiving;
    return s;
}

bool RedrawWatch::due(const RttyApp& app, bool input) {
    const auto now = app.platform.clock ? app.platform.clock->now() : std::chrono::steady_clock::now();
    if (input) {
        after_input_ = AFTER_INPUT;
        input_at_ = now;
        had_input_ = true;
    }
    // Screenshot mode counts its frames; a transmission echoes and keys.
    if (app.launch.screenshot || app.tx.transmitting || !ever_drawn_ || after_input_ > 0) return true;
    // Without had_input_, a clock still near its epoch would pass for recent input.
    if (had_input_ && now - input_at_ < SETTLE) return true;
    return !(screen_state(app) == shown_);
}

void RedrawWatch::drawn(const RttyApp& app) {
    shown_ = screen_state(app);
    ever_drawn_ = true;
    if (after_input_ > 0) --after_input_;
}

} // namespace zeb
