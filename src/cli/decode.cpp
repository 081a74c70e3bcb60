// zeb-tty-cli decode: a WAV recording to the text it carries.
#include "cli/cli.h"

#include "app/model/rtty_app.h"
#include "wav/wav.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace zeb::cli {

Result<DecodeOptions> parse_decode(const std::vector<std::string_view>& args) {
    DecodeOptions o;
    DemodSettings& d = o.demod;
    std::optional<std::filesystem::path> input;
    if (auto bad = read_options(args,
                                {{"--mark", 100, 2650, &d.mark},
                                 {"--shift", 10, 2600, &d.shift},
                                 {"--baud", 1, 1200, &d.baud},
                                 {"--squelch", 0, 1200, &d.squelch}},
                                {{"--reverse", [&] { d.reverse = true; }},
                                 {"--ita2", [&] { o.codeset = CodeSet::Ita2; }},
                                 {"--no-uos", [&] { o.uos = false; }},
                                 {"--no-atc", [&] { d.atc = false; }},
                                 {"--bpf", [&] { d.bpf = true; }},
                                 {"--no-afc", [&] { d.afc = false; }}},
                                input))
        return *bad;
    if (!input) return Error{"manca il file WAV da decodificare"};
    o.input = std::move(*input);
    if (o.demod.mark + o.demod.shift > 2700) return Error{"mark + shift oltre 2700 Hz"};
    return o;
}

namespace {

// The program's frame clock, stepped by hand: one frame of 1/60 s per step,
// so a recording plays through the receiver as it would on screen, only
// without waiting.
class StepClock final : public Clock {
  public:
    std::chrono::steady_clock::time_point now() override { return steady_; }
    std::chrono::system_clock::time_point utc_now() override { return utc_; }
    void step() {
        steady_ += FRAME;
        utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(FRAME);
    }

  private:
    static constexpr std::chrono::nanoseconds FRAME{16'666'667};
    std::chrono::steady_clock::time_point steady_{};
    std::chrono::system_clock::time_point utc_ = std::chrono::system_clock::now();
};

// Every decoded character but bell and carriage return, as UTF-8.
class TextSink final : public CharSink {
  public:
    std::string text;
    void on_char(char32_t c) override {
        if (c == 7 || c == 13) return;
        append_utf8(text, c);
    }
};

} // namespace

// The recording is played as the program's file source, frame by frame,
// through RttyApp's own receive step and pipeline (squelch, AFC, framer).
// Characters are printed as the pipeline produces them, not from the text
// view, so recordings of any length come out whole.
int cli_decode(const DecodeOptions& o, std::ostream& out, std::ostream& err) {
    auto samples = read_wav(o.input);
    if (!samples) {
        err << "zeb-tty-cli decode: impossibile leggere " << o.input.string() << ": "
            << samples.error() << "\n";
        return EXIT_FAILED;
    }

    Settings settings;
    settings.demod = o.demod;
    settings.codeset = o.codeset;
    settings.uos = o.uos;
    StepClock clock;
    Platform platform;
    platform.clock = &clock; // no dialogs, sound card or window
    LaunchOptions launch;
    launch.no_files = true;
    RttyApp app(platform, launch, settings);

    TextSink sink;
    std::string& text = sink.text;
    app.receiver.sink = &sink;
    // In the program the receiver runs long before a signal comes. A
    // recording may start right on a start bit, into a detector that has not
    // settled; half a second of silence first lets it settle as on air.
    const std::vector<float> silence(SAMPLE_RATE / 2, 0.0f);
    for (std::size_t i = 0; i < silence.size(); i += 2048) {
        app.receive_block(std::span<const float>(silence.data() + i,
                                                 std::min<std::size_t>(2048, silence.size() - i)));
    }
    text.clear();

    app.sources.file_samples = std::move(samples).value();
    app.sources.file_name = o.input.filename().string();
    app.set_source(Source::File);
    while (app.sources.file_pos < app.sources.file_samples.size()) {
        clock.step();
        app.frame_io();
        if (text.size() >= 4096) {
            out << text;
            text.clear();
        }
    }
    out << text;
    out.flush();
    if (!out) {
        err << "zeb-tty-cli decode: impossibile scrivere il testo decodificato\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace zeb::cli
