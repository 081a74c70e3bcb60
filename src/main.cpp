// ZEB-TTY: the window program.
#include "app/model/logo.h"
#include "app/model/redraw.h"
#include "app/model/rtty_app.h"
#include "app/ui/main_window.h"
#include "audio/audio.h"
#include "platform/ports/console.h"
#include "platform/ports/end_request.h"
#include "platform/ports/platform.h"
#include "platform/ports/socket.h"
#include "radio/rig.h"
#include "platform/window/fonts.h"
#include "platform/window/glfw_window.h"
#include "platform/window/native.h"
#include "ptt/ptt.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Screenshot mode uses no sound card: not even the library is started, so
// the documentation run touches no device at all.
class NoAudioHost final : public zeb::AudioHost {
public:
    zeb::Result<std::unique_ptr<zeb::CaptureStream>> open_input(const std::optional<std::string>&) override {
        return zeb::Error{"nessuna scheda audio in modalità screenshot"};
    }
    zeb::Result<std::unique_ptr<zeb::PlaybackStream>> open_output(const std::optional<std::string>&) override {
        return zeb::Error{"nessuna scheda audio in modalità screenshot"};
    }
    std::vector<std::string> input_devices() override { return {}; }
    std::vector<std::string> output_devices() override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    zeb::platform::attach_parent_console();
    // From the start: a request before the window exists ends the program
    // as soon as the loop begins, with nothing keyed yet.
    zeb::platform::catch_end_requests();
    // A screenshot path outside the ANSI code page must reach us whole.
    const std::vector<std::string> args = zeb::platform::utf8_arguments(argc, argv);
    std::vector<const char*> arg_texts;
    for (const std::string& a : args) arg_texts.push_back(a.c_str());
    const zeb::LaunchOptions launch = zeb::LaunchOptions::parse(static_cast<int>(arg_texts.size()), arg_texts.data());
    const bool screenshot = launch.screenshot.has_value();

    std::string error;
    auto window = zeb::GlfwWindow::open(zeb::WindowOptions{screenshot, zeb::logo_rgba()}, error);
    if (!window) {
        std::fprintf(stderr, "ZEB-TTY: %s\n", error.c_str());
        return 1;
    }

    zeb::SystemClock clock;
    const std::unique_ptr<zeb::FileDialogs> dialogs = zeb::make_system_dialogs();
    zeb::GlfwClipboard clipboard(window->handle());
    std::unique_ptr<zeb::AudioHost> audio =
        screenshot ? std::unique_ptr<zeb::AudioHost>(std::make_unique<NoAudioHost>()) : zeb::make_portaudio_host();
    zeb::GlfwWindowHost host(window->handle());
    // Serial ports on the system's own driver, keyers on threads of their own.
    const zeb::PttEnv keying = zeb::system_ptt_env();
    // The network (the spot server, the logger link) and the radio through
    // Hamlib; the screenshot shows the defaults, without a radio.
    const std::unique_ptr<zeb::Sockets> sockets = zeb::make_system_sockets();
    const std::unique_ptr<zeb::RigDriver> rigs = screenshot ? nullptr : zeb::make_hamlib_driver();

    zeb::ui::load_fonts(window->content_scale());
    // Declared last: destroyed first, while the window and GL context live.
    zeb::RttyApp app(
        zeb::Platform{&clock, dialogs.get(), &clipboard, audio.get(), &host, &keying, sockets.get(), rigs.get()}, launch);
    zeb::ui::setup(app);
    const zeb::SessionEnd session_end{[](void* a) { static_cast<zeb::RttyApp*>(a)->finish(); }, &app};
    zeb::on_session_end(window->handle(), &session_end);
    window->show();
    // Reception and a transmission under way go on every turn; the window is
    // drawn only when something on it changed (never while minimised).
    zeb::RedrawWatch redraw;
    while (!window->should_close() && !zeb::platform::end_requested()) {
        const bool input = window->take_input();
        if (window->minimised() || !redraw.due(app, input)) {
            app.frame_io();
            window->idle();
            continue;
        }
        window->begin_frame();
        zeb::ui::frame(app);
        window->end_frame(host);
        redraw.drawn(app);
    }
    app.finish();
    zeb::platform::end_done();
    return 0;
}
