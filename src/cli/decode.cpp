// zeb-tty-cli decode: a WAV recording to the text it carries.
#include "cli/cli.h"
#include "util/path_utf8.h"

#include "app/model/receiver.h"
#include "util/utf8.h"
#include "wav/wav_stream.h"

#include <algorithm>
#include <array>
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
                                input,
                                {{"--decoder", {"standard", "sensitive"}, [&](std::size_t i) {
                                      o.decoder = i == 0 ? Decoder::Standard : Decoder::Sensitive;
                                  }}}))
        return *bad;
    if (!input) return Error{"manca il file WAV da decodificare"};
    o.input = std::move(*input);
    if (o.demod.mark + o.demod.shift > 2700) return Error{"mark + shift oltre 2700 Hz"};
    return o;
}

namespace {

// Samples the program's file source plays per frame at 60 frames per
// second: floor(11025 / 60). Fed in these steps, with the settings followed
// before each as the frame loop does, AFC and squelch act as on screen.
constexpr std::size_t FRAME_SAMPLES = SAMPLE_RATE / 60;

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

// The recording goes through a Receiver of its own (demodulator, squelch,
// AFC) one frame at a time, read from the file as it goes: memory stays the
// same however long the recording is. Characters are printed as the
// receiver produces them.
int cli_decode(const DecodeOptions& o, std::ostream& out, std::ostream& err) {
    auto stream = WavStream::open(o.input);
    if (!stream) {
        err << "zeb-tty-cli decode: impossibile leggere " << zeb::path_utf8(o.input) << ": "
            << stream.error() << "\n";
        return EXIT_FAILED;
    }

    DemodSettings tuning = o.demod; // the operator's Mark, which the AFC moves
    Receiver rx(tuning, o.codeset, o.uos, o.decoder);
    TextSink sink;
    rx.sink = &sink;
    const BlockOptions options{.afc_allowed = true, .waterfall_gain = 0.0f};
    // In the program the receiver runs long before a signal comes. A
    // recording may start right on a start bit, into a detector that has not
    // settled; half a second of silence first lets it settle as on air.
    const std::vector<float> silence(SAMPLE_RATE / 2, 0.0f);
    for (std::size_t i = 0; i < silence.size(); i += 2048) {
        rx.process_block(std::span<const float>(silence.data() + i, std::min<std::size_t>(2048, silence.size() - i)),
                         tuning, options);
    }
    sink.text.clear();

    std::array<float, FRAME_SAMPLES> frame;
    for (;;) {
        rx.follow(tuning, o.codeset, o.uos, o.decoder);
        auto got = stream.value().read(frame);
        if (!got) {
            out << sink.text;
            err << "zeb-tty-cli decode: impossibile leggere " << zeb::path_utf8(o.input) << ": " << got.error() << "\n";
            return EXIT_FAILED;
        }
        if (got.value() == 0) break;
        rx.process_block(std::span<const float>(frame.data(), got.value()), tuning, options);
        if (sink.text.size() >= 4096) {
            out << sink.text;
            sink.text.clear();
        }
    }
    out << sink.text;
    out.flush();
    if (!out) {
        err << "zeb-tty-cli decode: impossibile scrivere il testo decodificato\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace zeb::cli
