// Building and releasing the application object. The drawing-side steps of
// start-up (logo texture, theme) wait for setup_ui, once a context exists.
#include "app/model/rtty_app.h"

#include "store/data_file.h"

namespace zeb {

namespace {

Settings initial_settings(const LaunchOptions& launch, std::optional<Settings>& preset) {
    Settings s;
    if (launch.screenshot) {
        // documentation images always show the defaults
    } else if (preset) {
        s = std::move(*preset);
    } else {
        s = load_settings();
    }
    if (launch.contest) s.contest_mode = true;
    return s;
}

std::string compact_json(const Settings& s) {
    // A failed serialisation counts as an empty text: the next check writes.
    try {
        return settings_to_compact_json(s);
    } catch (...) {
        return {};
    }
}

} // namespace

RttyApp::RttyApp(Platform platform_, LaunchOptions launch_, std::optional<Settings> preset)
    : platform(platform_), settings(initial_settings(launch_, preset)),
      saved_json(compact_json(settings)), receiver(settings.demod, settings.codeset, settings.uos, settings.decoder),
      launch(std::move(launch_)) {
    receiver.sink = &rx_text;
    rx_text.context = {&settings, platform.clock, &logbook.qso, &logbook.last_logged_call, &tx.transmitting,
                       writes_files()};

    const auto now = platform.clock->now();
    last_frame = now;
    settings_check_time = now;

    if (writes_files()) logbook.log = load_log();
    if (writes_files()) {
        // Another copy's save in progress must keep its temporary file.
        const auto dir = data_dir();
        data_claim = zeb::platform::DirLock::claim(dir / "zeb-tty.lock");
        if (data_claim.held()) remove_save_leftovers(dir, {"settings.json", "log.json"});
    }

    settings_window.open = launch.show_macros;
    settings_window.tab = launch.show_macros ? SettingsTab::Macros : SettingsTab::Station;

    rx_text.info("ZEB-TTY pronto. Sintonizza un segnale RTTY o premi «Demo» per provare.");
    if (data_claim.busy()) rx_text.info(OTHER_COPY_INFO);

    if (!launch.screenshot) {
        // The command-line tool has no sound card to open.
        if (platform.audio) open_input();
    } else {
        sources.source = Source::Demo;
        sources.reset_demo();
        run_samples_demo(99225); // 9 s, so waterfall and text are filled
        if (!settings.contest_mode)
            logbook.qso.call = rx_text.calls.empty() ? std::string() : rx_text.calls.back();
    }
    if (data_claim.busy()) messages.set(Topic::DataFolder, OTHER_COPY_INFO); // after the input's name: this matters more
}

RttyApp::~RttyApp() {
    // Streams first, then the recording. A recording still running is
    // finished so that its header holds the real length and the file plays.
    sources.input.reset();
    tx.output.reset();
    sources.finish_recording();
}

} // namespace zeb
