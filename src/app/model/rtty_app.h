#pragma once
// The application object: owns the parts for the whole run (receiver,
// received text, sources, transmitter, logbook, messages, windows) and
// wires them in the frame's order. The parts do their own work; what is
// here joins them where one part's result is another's input.
#include "app/model/band.h"
#include "app/model/floating_windows.h"
#include "app/model/launch_options.h"
#include "app/model/logbook.h"
#include "app/model/logger_feed.h"
#include "app/model/messages.h"
#include "app/model/radio_control.h"
#include "app/model/receive_text.h"
#include "app/model/receiver.h"
#include "app/model/sources.h"
#include "app/model/transmitter.h"
#include "contest/contest_part.h"
#include "platform/ports/dir_lock.h"
#include "platform/ports/platform.h"
#include "settings/settings.h"
#include "store/background_save.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zeb {

// A second copy of the program on the same data folder only reads it.
inline constexpr const char* OTHER_COPY_INFO =
    "Un'altra copia di ZEB-TTY sta usando la cartella dei dati: questa copia non salva né impostazioni né registro.";

// Why this copy writes nothing when the data folder's lock file cannot be used.
std::string no_claim_info(const std::filesystem::path& lock_file, const std::string& error);

// What this copy may write, settled at start-up.
struct FileAccess {
    bool writes = true;    // not in screenshot mode: it shows the defaults and leaves the operator's files alone
    bool may_write = true; // settings.json and log.json: not while another copy holds the folder, nor
                           // when the folder's lock file cannot be used
    LogWrite log = LogWrite::File;
};

class RttyApp {
public:
    // `preset` replaces load_settings; otherwise as at start-up.
    RttyApp(Platform platform, LaunchOptions launch, std::optional<Settings> preset = {});
    ~RttyApp();
    RttyApp(const RttyApp&) = delete;
    RttyApp& operator=(const RttyApp&) = delete;
    // The normal exit, whatever asked for it (the window's close, a signal,
    // the session's end): the transmission stopped with every line at rest,
    // the settings written if they changed. Again, it does nothing.
    void finish();

    // ---- the frame, in its order (the drawing is app/ui's ui::frame) ----
    // transmit → radio → loop test or sources → recorder → receiver → text → log → contest → logger → autosave.
    void frame_io();
    // The receive half of a frame of `dt` seconds, after the transmit step `sent`.
    void receive_step(double dt, const TxStep& sent = {});
    // One block of received samples: recorder, receiver, text, the QSO's auto-fill.
    void receive_block(std::span<const float> block);
    // Screenshot mode: capture after 120 frames, write, close.
    void screenshot_step();

    // ---- operations that join parts ----
    void start_tx();
    void stop_tx();
    void send_tx_text(); // the whole box goes out; white space only is dropped
    void run_macro(std::size_t index);
    void save_qso();
    void delete_log_entry(std::size_t index);
    void undo_delete(); // "Annulla": the last deleted QSO back in the log
    void open_input();
    void set_source(Source s);
    void open_file(); // a WAV file to play, chosen in the dialog

    // ---- members owning resources, in release order ----
    Platform platform;
    zeb::platform::DirLock data_claim; // this copy's claim on the data folder
    Settings settings;
    std::string saved_json;
    Receiver receiver;
    Band band; // every station in the passband, beside the receiver
    ReceiveText rx_text;
    Sources sources;
    Transmitter tx;
    BackgroundSave log_saver; // log.json, written beside the frame
    Logbook logbook;
    ContestPart contest;
    Messages messages;
    RadioControl radio;
    LoggerFeed logger;
    TextureId wf_texture = 0;
    TextureId logo = 0;

    // ---- windows ----
    SettingsWindow settings_window;
    LogWindow log_window;
    GuideWindow guide_window;

    // ---- plain values ----
    LaunchOptions launch;
    FileAccess files;
    std::chrono::steady_clock::time_point settings_check_time;
    std::chrono::steady_clock::time_point last_frame;
    std::uint32_t frame_count = 0;
    bool screenshot_requested = false;
    bool finished = false;

private:
    void autosave_step();
    // The contest files read when they change; the marks follow the log and the band.
    void contest_step();
};

} // namespace zeb
