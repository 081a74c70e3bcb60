// Building and releasing the application object, the frame's order, and
// the operations that join the parts. The drawing-side steps of start-up
// (logo texture, theme) wait for ui::setup, once a context exists.
#include "app/model/rtty_app.h"

#include "app/model/autofill.h"
#include "app/model/file_actions.h"
#include "app/model/macro_expand.h"
#include "app/model/screenshot.h"
#include "log/calls.h"
#include "settings/macros.h"
#include "store/data_file.h"
#include "util/path_utf8.h"

#include <algorithm>

namespace zeb {

namespace {

constexpr const char* LOCK_FILE = "zeb-tty.lock";
constexpr std::size_t BLOCK = 2048;
constexpr auto AUTOSAVE_EVERY = std::chrono::seconds(3);
constexpr std::uint32_t SCREENSHOT_AFTER_FRAMES = 120;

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

// Writes settings.json when the settings differ from `saved_json`, the
// compact text as last written, and keeps the new text (written or not).
void save_if_changed(const Settings& settings, std::string& saved_json) {
    std::string json = compact_json(settings);
    if (json == saved_json) return;
    save_settings(settings);
    saved_json = std::move(json);
}

FileAccess file_access(bool writes, const zeb::platform::DirLock& claim) {
    FileAccess a;
    a.writes = writes;
    a.may_write = writes && claim.may_write();
    if (!writes) a.log = LogWrite::MemoryOnly;
    else if (a.may_write) a.log = LogWrite::File;
    else a.log = claim.busy() ? LogWrite::OtherCopy : LogWrite::NoClaim;
    return a;
}

// The radio's PTT keys this transmission (the loop test keys nothing).
bool radio_keys(const Settings& s, const Transmitter& tx) { return s.ptt_via_rig && tx.transmitting && !tx.loop_test; }

std::chrono::system_clock::time_point utc_of(Clock* clock) {
    return clock ? clock->utc_now() : std::chrono::system_clock::now();
}

} // namespace

std::string no_claim_info(const std::filesystem::path& lock_file, const std::string& error) {
    return "Il file di blocco " + path_utf8(lock_file) + " non si può usare (" + error +
           "): questa copia non salva né impostazioni né registro.";
}

RttyApp::RttyApp(Platform platform_, LaunchOptions launch_, std::optional<Settings> preset)
    : platform(platform_), settings(initial_settings(launch_, preset)),
      saved_json(compact_json(settings)), receiver(settings.demod, settings.codeset, settings.uos, settings.decoder),
      radio(platform_.rigs), logger(platform_.sockets), launch(std::move(launch_)) {
    receiver.sink = &rx_text;
    const bool writes = !launch.screenshot;

    const auto now = platform.clock->now();
    last_frame = now;
    settings_check_time = now;

    std::string claim_info; // why this copy writes nothing, if it does not
    if (writes) {
        logbook.log = load_log();
        // Another copy's save in progress must keep its temporary file.
        const auto dir = data_dir();
        data_claim = zeb::platform::DirLock::claim(dir / LOCK_FILE);
        if (data_claim.held()) remove_save_leftovers(dir, {"settings.json", "log.json"});
        if (data_claim.busy()) claim_info = OTHER_COPY_INFO;
        else if (!data_claim.may_write()) claim_info = no_claim_info(dir / LOCK_FILE, data_claim.error());
    }
    files = file_access(writes, data_claim);
    logbook.saver = &log_saver;
    rx_text.files = writes;
    // Only read, never written: another copy on the folder may read them too.
    if (writes) contest.files = std::make_unique<ContestFiles>(data_dir());

    settings_window.open = launch.show_macros;
    settings_window.tab = launch.show_macros ? SettingsTab::Macros : SettingsTab::Station;

    rx_text.info("ZEB-TTY pronto. Sintonizza un segnale RTTY o premi «Demo» per provare.");
    if (!claim_info.empty()) rx_text.info(claim_info);

    if (!launch.screenshot) {
        // The radio of the last session, as soon as it answers.
        if (settings.rig_model != 0) radio.connect(settings);
        // The command-line tool has no sound card to open.
        if (platform.audio) open_input();
    } else {
        sources.source = Source::Demo;
        sources.reset_demo();
        // 9 s, so waterfall and text are filled.
        for (std::size_t n = 99225; n > 0;) {
            const std::size_t k = std::min(n, BLOCK);
            receive_block(sources.demo(k, settings));
            n -= k;
        }
        rx_text.end_group(); // the picture stops mid-line: the calls heard so far are offered
        if (!settings.contest_mode)
            logbook.qso.call = rx_text.calls.empty() ? std::string() : rx_text.calls.back();
    }
    // After the input's name: this matters more.
    if (data_claim.busy()) messages.set(Topic::DataFolder, claim_info);
    else if (!claim_info.empty()) messages.error(Topic::DataFolder, claim_info);
}

RttyApp::~RttyApp() {
    // Streams first, then the recording. A recording still running is
    // finished so that its header holds the real length and the file plays.
    sources.input.reset();
    tx.output.reset();
    sources.finish_recording();
}

// ---- the frame ----

void RttyApp::frame_io() {
    const auto now = platform.clock->now();
    const double dt = std::chrono::duration<double>(now - last_frame).count();
    last_frame = now;
    receiver.follow(settings.demod, settings.codeset, settings.uos, settings.decoder);
    if (tx.port_choice_changed(settings) && !tx.transmitting) messages.clear(Topic::Port);
    band.follow(settings, platform.sockets, messages);

    // Transmit: what went out is echoed; its samples are the loop test's received ones.
    sources.watch_input(platform.audio, settings.input_device, messages, now);
    const TxStep sent = tx.step(dt, settings);
    if (!sent.failed.empty()) messages.error(Topic::Output, sent.failed);
    rx_text.keep_apart(sent.looped); // the loop test's echo and decode, line under line
    for (char32_t c : sent.echoed) rx_text.echo(c);
    if (sent.ended && !sent.looped) rx_text.break_line();
    // The radio: the dial follows it, its PTT follows the transmission, and
    // a link lost under a keyed radio ends the transmission.
    if (radio.step(settings, radio_keys(settings, tx), messages).stop_tx) {
        stop_tx();
        messages.error(Topic::Radio, "Trasmissione interrotta: " + radio.state().message);
    }

    receive_step(dt, sent); // at most half a second of demo or file audio, however long the frame
    if (sent.ended && sent.looped) { // decoded to its last character, in this frame
        rx_text.keep_apart(false);
        rx_text.break_line();
    }
    contest_step();
    band.spots_step(settings, radio_upper_sideband(radio));
    logger.step(settings, logbook.qso, tx.transmitting, messages);
    autosave_step();
    for (std::string& failed : log_saver.take_failures()) messages.error(Topic::Action, std::move(failed));
    // A dialog answered since the last frame: its operation finishes now.
    if (platform.dialogs) platform.dialogs->poll();
}

void RttyApp::receive_step(double dt, const TxStep& sent) {
    const Heard heard =
        sent.looped ? sources.loop_back(sent.samples) : sources.take(dt, tx.transmitting, settings, messages);
    for (std::size_t i = 0; i < heard.samples.size(); i += BLOCK)
        receive_block(heard.samples.subspan(i, std::min(BLOCK, heard.samples.size() - i)));
    if (heard.file_ended) receiver.detector().rest();
}

void RttyApp::receive_block(std::span<const float> block) {
    sources.record(block, messages);
    rx_text.follow(settings, utc_of(platform.clock));
    receiver.process_block(block, settings.demod, {!tx.transmitting || tx.loop_test, settings.waterfall_gain});
    band.feed(block);
    // The log: heard words fill the contest QSO, never from the own transmission.
    const std::vector<HeardWord> heard = rx_text.take_heard();
    if (heard.empty() || !settings.contest_mode) return;
    const AutofillRules rules{settings.contest_exchange, settings.my_call, logbook.last_logged_call,
                              settings.contest_autofill && !tx.transmitting};
    for (const std::string& exchange : autofill(heard, logbook.qso, rules)) rx_text.remember_number(exchange);
}

void RttyApp::autosave_step() {
    if (!files.may_write) return;
    const auto now = platform.clock->now();
    if (now - settings_check_time <= AUTOSAVE_EVERY) return;
    settings_check_time = now;
    save_if_changed(settings, saved_json);
}

void RttyApp::finish() {
    if (finished) return;
    finished = true;
    if (tx.transmitting || tx.ptt) {
        tx.stop_tx(true);
        rx_text.break_line();
    }
    // A change made since the last autosave is not lost, nor the last QSO.
    if (files.may_write) save_if_changed(settings, saved_json);
    log_saver.wait();
}

void RttyApp::contest_step() {
    if (contest.files) {
        std::string read;
        for (ContestFilesNews& n : contest.files->poll(platform.clock->now())) {
            if (n.error) {
                messages.error(Topic::Contest, std::move(n.text));
                continue;
            }
            // Read now, or gone: what was wrong with it no longer holds.
            if (messages.text(Topic::Contest).starts_with(n.file)) messages.clear(Topic::Contest);
            if (!n.text.empty()) read += (read.empty() ? "" : "; ") + n.text;
        }
        if (!read.empty()) messages.set(Topic::Action, std::move(read));
    }
    const std::string key = Logbook::contest_key(settings);
    contest.wae = settings.contest_mode && counts_wae(key);
    const MarkRules rules{settings.contest_mode, key, band_name(settings.dial_khz), contest.wae};
    contest.marks.update(logbook.log, rules, contest.countries(), contest.files ? contest.files->revision() : 0);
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

// ---- operations that join parts ----

void RttyApp::start_tx() {
    if (tx.transmitting) return;
    if (settings.ptt_via_rig && !tx.loop_test && !radio.connected()) {
        messages.error(Topic::Radio, "PTT tramite la radio: la radio non è collegata (Impostazioni → Radio)");
        return;
    }
    switch (tx.start_tx(settings, platform.audio, platform.keying, messages)) {
    case TxStart::Started:
        rx_text.break_line();
        if (radio_keys(settings, tx)) radio.key(true);
        break;
    case TxStart::NeedsPort:
        settings_window.open = true;
        settings_window.tab = SettingsTab::Transmit;
        break;
    case TxStart::Refused:
        break;
    }
}

void RttyApp::stop_tx() {
    tx.stop_tx();
    radio.key(false);
    rx_text.break_line();
}

void RttyApp::send_tx_text() {
    std::string text;
    if (!tx.take_box_text(text)) return;
    if (!tx.transmitting) start_tx();
    if (tx.transmitting && !tx.queue_text(text)) messages.error(Topic::Action, TX_TEXT_CUT);
}

// Variables first, then the control tags <TX>, <RX> and <LOG>.
void RttyApp::run_macro(std::size_t index) {
    const std::vector<Macro>& list = active_macros(settings);
    if (index >= list.size()) return;
    // The loop test sends nothing on the air: it may use the default call.
    if (!tx.loop_test && needs_own_call(list[index].text, settings)) {
        messages.error(Topic::Action, SET_OWN_CALL);
        settings_window.open = true;
        settings_window.tab = SettingsTab::Station;
        return;
    }
    const ExpandedMacro m = expand_macro(list[index].text, settings, logbook.qso, utc_of(platform.clock));
    const ControlTags tags = m.tags;
    bool whole = !m.cut;

    // Expanded already, so <CALL> and <NR> above are those of the QSO logged here.
    if (tags.log) save_qso();
    if (tags.tx && !tx.transmitting) start_tx();

    // A failed start leaves the text in the box rather than losing it.
    if (tx.transmitting) {
        whole = tx.queue_text(m.text) && whole;
        if (tags.rx) tx.rx_when_done = true;
    } else {
        tx.tx_text += m.text;
    }
    if (!whole) messages.error(Topic::Action, TX_TEXT_CUT);
}

void RttyApp::save_qso() {
    const std::size_t before = logbook.log.size();
    Logbook::Saved saved = logbook.save_qso(settings, utc_of(platform.clock), files.log);
    if (saved.serial_next) settings.serial_next = *saved.serial_next;
    const bool logged = logbook.log.size() != before;
    messages.set(Topic::Action, std::move(saved.message), logged ? Tone::Info : Tone::Error);
    if (!logged) return;
    // A new QSO starts without the numbers heard for the last one.
    rx_text.numbers.clear();
    logger.logged(logbook.log.back(), settings);
}

void RttyApp::delete_log_entry(std::size_t index) {
    if (std::string message = logbook.delete_entry(index, files.log); !message.empty())
        messages.error(Topic::Action, std::move(message));
}

void RttyApp::undo_delete() {
    if (!logbook.deleted) return;
    Logbook::Undone undone = logbook.undo_delete(files.log);
    messages.set(Topic::Action, std::move(undone.message), undone.unwritten ? Tone::Error : Tone::Info);
}

void RttyApp::open_input() { sources.open_input(platform.audio, settings.input_device, messages); }

void RttyApp::set_source(Source s) { sources.set_source(s, platform.audio, settings.input_device, messages); }

void RttyApp::open_file() {
    if (!platform.dialogs) return;
    report(messages, platform.dialogs->open_file(FileFilter{"Registrazione WAV", {"wav"}},
                                                 [this](std::optional<std::filesystem::path> path) {
                                                     if (!path || !sources.load_file(*path, messages)) return;
                                                     set_source(Source::File);
                                                     rx_text.info("Riproduzione del file " + sources.file_name);
                                                 }));
}

} // namespace zeb
