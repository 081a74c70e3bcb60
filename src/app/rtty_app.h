#pragma once
// The application object: owns every piece of state for the whole run.
#include "app/platform.h"
#include "app/scope_ring.h"
#include "app/waterfall_image.h"
#include "app/text.h"
#include "audio/audio.h"
#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "settings/qso.h"
#include "settings/settings.h"
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"
#include "wav/wav.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeb {

struct LaunchOptions {
    std::optional<std::filesystem::path> screenshot;
    bool contest = false;
    bool show_macros = false;
    // Not a command-line option: set by the command-line tool, which must not
    // read or write the operator's files.
    bool no_files = false;

    static LaunchOptions parse(int argc, const char* const* argv);
};

enum class Source { SoundCard, Demo, File };
enum class SettingsTab { Station, Audio, Transmit, Contest, Macros };

inline constexpr int WF_WIDTH = 557;
inline constexpr int WF_HEIGHT = 180;
inline constexpr std::size_t SCOPE_LEN = 1100;

class RttyApp {
public:
    // `preset` replaces load_settings (command-line tool); otherwise as at start-up.
    RttyApp(Platform platform, LaunchOptions launch, std::optional<Settings> preset = {});
    ~RttyApp();
    RttyApp(const RttyApp&) = delete;
    RttyApp& operator=(const RttyApp&) = delete;

    // ---- frame (drawing parts need a current ImGui context) ----
    void setup_ui(); // logo texture and theme, once the drawing context exists
    void update();   // one whole frame
    void frame_io(); // frame steps 1-5: time, demod settings, transmit, receive, autosave

    // ---- operations ----
    void info(const std::string& text);
    void process_block(std::span<const float> block);
    void run_samples_demo(std::size_t n);
    void receive_step(double dt);
    void autosave_step();
    void demod_step();
    void open_input();
    void open_file();
    void toggle_record();
    void finish_recording_at_limit();
    void save_text();
    void end_word();
    void autosave_line();
    void set_source(Source s); // what the source switch does on a change
    void reset_demo();
    double gaussian();
    void tune_pointer(double freq, bool secondary);
    void find_signal();
    void save_qso();
    bool is_dupe() const;
    std::size_t contest_qso_count() const;
    void tidy_qso_fields();
    std::string expand_macro(const std::string& text) const;
    void run_macro(std::size_t index);
    void export_adif();
    void export_cabrillo();
    void delete_log_entry(std::size_t index);
    std::string contest_key() const;
    const std::vector<Macro>& active_macros() const;

    // ---- drawing (src/app/ui_*.cpp) ----
    void apply_theme();
    void top_bar();
    void transmit_panel();
    void control_panel(); // the right-hand panel around controls()
    void controls();
    void central_area();
    void waterfall();
    void rx_view();
    void settings_window();
    void log_window();
    void guide_window();

    // ---- members owning resources, in release order ----
    Platform platform;
    Settings settings;
    std::string saved_json;
    Demodulator demod;
    Spectrum spectrum;
    AfcState afc_state; // the pair the last spectrum rows agreed on
    TextureId wf_texture = 0;
    TextureId logo = 0;
    WaterfallImage wf_image{WF_WIDTH, WF_HEIGHT};
    PairRing<SCOPE_LEN> scope;
    std::unique_ptr<CaptureStream> input;
    std::unique_ptr<PlaybackStream> output;
    std::optional<std::string> audio_error;
    Modulator demo_mod;
    std::string file_name;
    std::vector<float> file_samples;
    std::vector<Line> lines;
    std::string word;
    std::vector<std::string> calls;
    std::vector<std::string> numbers;
    std::string last_logged_call;
    std::string ctx_word;
    std::string search;
    Modulator tx_mod;
    std::deque<char32_t> tx_queue;
    std::string tx_text;
    std::optional<WavWriter> recorder;
    std::vector<QsoEntry> log;
    QsoEntry qso;

    // ---- plain values ----
    std::string status;
    LaunchOptions launch;
    std::chrono::steady_clock::time_point settings_check_time;
    std::chrono::steady_clock::time_point last_frame;
    DemodSettings applied_demod;
    std::uint64_t noise_rng = 12345;
    std::uint64_t demo_index = 0;
    std::size_t file_pos = 0;
    std::uint64_t quiet_samples = 0;
    float scope_peak = 0.1f;
    std::uint32_t frame_count = 0;
    bool fast = false;
    bool edit_contest_macros = false;
    bool receiving = false;
    bool transmitting = false;
    bool rx_when_done = false;
    bool loop_test = false;
    BaudotEncoder fsk_encoder;
    bool show_settings = false;
    bool show_log = false;
    bool show_guide = false;
    bool screenshot_requested = false;
    Source source = Source::SoundCard;
    SettingsTab settings_tab = SettingsTab::Station;

    // Samples of the last frame's transmit step, for the loop test.
    std::vector<float> tx_frame_samples;
    // Every received character as the pipeline produces it (command-line tool).
    std::function<void(char32_t)> on_rx_char;
    // process_block's per-sample character buffer, kept to avoid allocating.
    std::vector<char32_t> rx_chars;

    bool writes_files() const { return !launch.screenshot && !launch.no_files; }
};

} // namespace zeb
