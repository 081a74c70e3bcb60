// The non-drawing steps of a frame: time, demodulator settings, transmit,
// receive, autosave; and the information lines of the text view.
#include "app/rtty_app.h"

#include <algorithm>
#include <ctime>

namespace zeb {

namespace {
// However long a frame took, it generates at most this much demo or file audio.
constexpr double MAX_FRAME_DT = 0.5;
constexpr auto AUTOSAVE_EVERY = std::chrono::seconds(3);
} // namespace

void RttyApp::frame_io() {
    const auto now = platform.clock->now();
    const double dt = std::chrono::duration<double>(now - last_frame).count();
    last_frame = now;
    const double dt_samples = std::clamp(dt, 0.0, MAX_FRAME_DT);

    demod_step();

    if (transmitting) {
        // The transmit feed (modulator, playback queue, FSK keyer) arrives
        // with transmit control; nothing can start a transmission before it.
    }

    receive_step(dt_samples);
    autosave_step();
}

void RttyApp::demod_step() {
    if (!demod_equal(settings.demod, applied_demod)) {
        demod.apply(settings.demod);
        applied_demod = settings.demod;
    }
    demod.codeset = settings.codeset;
    demod.uos = settings.uos;
}

void RttyApp::autosave_step() {
    if (!may_write()) return;
    const auto now = platform.clock->now();
    if (now - settings_check_time <= AUTOSAVE_EVERY) return;
    settings_check_time = now;
    std::string json;
    try {
        json = settings_to_compact_json(settings);
    } catch (...) {
        json.clear(); // counts as changed
    }
    if (json != saved_json) {
        save_settings(settings);
        saved_json = std::move(json);
    }
}

void RttyApp::info(const std::string& text) {
    if (!lines.empty() && !lines.back().empty()) new_line(lines);
    push_text(lines, Kind::Info, text);
    new_line(lines);
}

std::string format_utc(std::chrono::system_clock::time_point t, const char* fmt) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    if (::gmtime_r(&secs, &tm) == nullptr) return {};
    char buf[256];
    const std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

} // namespace zeb
