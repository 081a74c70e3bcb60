// The non-drawing steps of a frame: time, demodulator settings, transmit,
// receive, autosave.
#include "app/model/rtty_app.h"

#include "app/model/screenshot.h"

namespace zeb {

namespace {
constexpr auto AUTOSAVE_EVERY = std::chrono::seconds(3);
constexpr std::uint32_t SCREENSHOT_AFTER_FRAMES = 120;
} // namespace

void RttyApp::frame_io() {
    const auto now = platform.clock->now();
    const double dt = std::chrono::duration<double>(now - last_frame).count();
    last_frame = now;

    demod_step();

    transmit_step(dt); // its samples are this frame's received ones in the loop test
    receive_step(dt); // at most half a second of demo or file audio, however long the frame
    autosave_step();
    // A dialog answered since the last frame: its operation finishes now.
    if (platform.dialogs) platform.dialogs->poll();
}

void RttyApp::screenshot_step() {
    if (!launch.screenshot || !platform.window) return;
    if (frame_count >= SCREENSHOT_AFTER_FRAMES && !screenshot_requested) {
        screenshot_requested = true;
        platform.window->request_screenshot();
    }
    if (auto shot = platform.window->take_screenshot()) {
        write_screenshot(*launch.screenshot, *shot);
        platform.window->request_close();
    }
}

void RttyApp::demod_step() { receiver.follow(settings.demod, settings.codeset, settings.uos, settings.decoder); }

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

} // namespace zeb
