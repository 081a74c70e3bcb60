// zeb-tty-cli decode: a WAV recording to the text it carries.
#include "cli/cli.h"

#include "app/rtty_app.h"
#include "wav/wav_stream.h"

#include <algorithm>
#include <array>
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

    static constexpr std::chrono::nanoseconds FRAME{16'666'667};
    // What the file source plays in one such frame: floor(11025 x 1/60 s).
    static constexpr std::size_t FRAME_SAMPLES = 183;
    static_assert(FRAME_SAMPLES == SAMPLE_RATE * 16'666'667ull / 1'000'000'000ull);

  private:
    std::chrono::steady_clock::time_point steady_{};
    std::chrono::system_clock::time_point utc_ = std::chrono::system_clock::now();
};

} // namespace

// The recording is played as the program's file source plays it, frame by
// frame (one frame's worth of samples at 60 frames per second, the settings
// re-applied before each as the frame loop does), through RttyApp's own
// pipeline (squelch, AFC, framer). The file is read one frame at a time, so
// memory stays the same however long it is. Characters are printed as the
// pipeline produces them, not from the text view, so recordings of any
// length come out whole.
int cli_decode(const DecodeOptions& o, std::ostream& out, std::ostream& err) {
    auto stream = WavStream::open(o.input);
    if (!stream) {
        err << "zeb-tty-cli decode: impossibile leggere " << o.input.string() << ": "
            << stream.error() << "\n";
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

    std::string text;
    app.on_rx_char = [&text](char32_t c) {
        if (c == 7 || c == 13) return; // bell and carriage return
        append_utf8(text, c);
    };
    // In the program the receiver runs long before a signal comes. A
    // recording may start right on a start bit, into a detector that has not
    // settled; half a second of silence first lets it settle as on air.
    const std::vector<float> silence(SAMPLE_RATE / 2, 0.0f);
    for (std::size_t i = 0; i < silence.size(); i += 2048) {
        app.process_block(std::span<const float>(silence.data() + i,
                                                 std::min<std::size_t>(2048, silence.size() - i)));
    }
    text.clear();

    std::array<float, StepClock::FRAME_SAMPLES> frame;
    for (;;) {
        clock.step();
        app.demod_step();
        auto got = stream.value().read(frame);
        if (!got) {
            out << text;
            err << "zeb-tty-cli decode: impossibile leggere " << o.input.string() << ": "
                << got.error() << "\n";
            return EXIT_FAILED;
        }
        if (got.value() == 0) break;
        app.process_block(std::span<const float>(frame.data(), got.value()));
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
