#pragma once
// The application object: owns every piece of state for the whole run, as a
// few parts with their own rooms (receiver, received text, sources,
// transmitter, logbook, windows); the operations that join them are its own.
#include "app/model/logbook.h"
#include "app/model/messages.h"
#include "app/model/receive_text.h"
#include "app/model/receiver.h"
#include "app/model/sources.h"
#include "app/model/transmitter.h"
#include "app/model/floating_windows.h"
#include "platform/ports/dir_lock.h"
#include "platform/ports/platform.h"
#include "settings/settings.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

struct LaunchOptions {
    std::optional<std::filesystem::path> screenshot;
    bool contest = false;
    bool show_macros = false;

    static LaunchOptions parse(int argc, const char* const* argv);
};

// A second copy of the program on the same data folder only reads it.
inline constexpr const char* OTHER_COPY_INFO =
    "Un'altra copia di ZEB-TTY sta usando la cartella dei dati: questa copia non salva né impostazioni né registro.";

class RttyApp {
public:
    // `preset` replaces load_settings; otherwise as at start-up.
    RttyApp(Platform platform, LaunchOptions launch, std::optional<Settings> preset = {});
    ~RttyApp();
    RttyApp(const RttyApp&) = delete;
    RttyApp& operator=(const RttyApp&) = delete;

    // ---- frame (the drawing is app/ui's: ui::frame) ----
    void frame_io(); // frame steps 1-5: time, demod settings, transmit, receive, autosave
    void screenshot_step(); // screenshot mode: capture after 120 frames, write, close

    // ---- operations ----
    // Recording, then the receiver: what every received block goes through.
    void receive_block(std::span<const float> block);
    void run_samples_demo(std::size_t n);
    void receive_step(double dt);
    void play_file(std::size_t n); // the file source's share of a receive step
    void autosave_step();
    void demod_step();
    void open_input();
    void open_file();
    void load_file(const std::filesystem::path& path);
    void file_ended(); // the file source has played its last sample
    void toggle_record();
    void finish_recording_at_limit();
    void save_text();
    void write_text(const std::filesystem::path& path);
    void report(const std::string& dialog_error); // a dialog that could not start, in the messages
    void set_source(Source s); // what the source switch does on a change
    void tune_pointer(double freq, bool secondary);
    void find_signal();
    void save_qso();
    void delete_log_entry(std::size_t index);
    void export_adif();
    void export_cabrillo();
    // Transmit control: start, end, the transmit step of the frame, the echo
    // of what goes out, and the transmit box's send and paste.
    void start_tx();
    void stop_tx();
    void transmit_step(double dt);
    void send_fsk_char(char32_t c);
    void echo_tx(char32_t c);
    void send_tx_text(); // the whole box leaves it; white space only is dropped
    void paste_clipboard();
    bool open_keying(const std::string& port, bool fsk); // false: no transmission
    void feed_keyer();
    void feed_audio(std::size_t n, bool fsk);
    void end_of_text_test(bool fsk);
    std::string expand_macro(const std::string& text) const;
    void run_macro(std::size_t index);
    const std::vector<Macro>& active_macros() const;

    // ---- members owning resources, in release order ----
    Platform platform;
    zeb::platform::DirLock data_claim; // this copy's claim on the data folder
    Settings settings;
    std::string saved_json;
    Receiver receiver;
    ReceiveText rx_text;
    Sources sources;
    Transmitter tx;
    Logbook logbook;
    Messages messages;
    TextureId wf_texture = 0;
    TextureId logo = 0;

    // ---- windows ----
    SettingsWindow settings_window;
    LogWindow log_window;
    GuideWindow guide_window;

    // ---- plain values ----
    LaunchOptions launch;
    std::chrono::steady_clock::time_point settings_check_time;
    std::chrono::steady_clock::time_point last_frame;
    std::uint32_t frame_count = 0;
    bool screenshot_requested = false;

    // Screenshot mode shows the defaults and leaves the operator's files alone.
    bool writes_files() const { return !launch.screenshot; }
    // Whether settings.json and log.json may be written: not while another copy holds the folder.
    bool may_write() const { return writes_files() && !data_claim.busy(); }
    // What a change to the log does with log.json.
    LogWrite log_write() const {
        return !writes_files() ? LogWrite::MemoryOnly : may_write() ? LogWrite::File : LogWrite::OtherCopy;
    }
};

} // namespace zeb
