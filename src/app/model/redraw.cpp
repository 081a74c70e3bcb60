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
    if (input) after_input_ = AFTER_INPUT;
    // Screenshot mode counts its frames; a transmission echoes and keys.
    if (app.launch.screenshot || app.tx.transmitting || !ever_drawn_ || after_input_ > 0) return true;
    return !(screen_state(app) == shown_);
}

void RedrawWatch::drawn(const RttyApp& app) {
    shown_ = screen_state(app);
    ever_drawn_ = true;
    if (after_input_ > 0) --after_input_;
}

} // namespace zeb
