// zeb-tty-cli decode: a WAV recording to the text it carries.
#include "cli/cli.h"
#include "util/path_utf8.h"

#include "app/model/receiver.h"
#include "log/repeated_calls.h"
#include "util/utf8.h"
#include "wav/wav_stream.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace zeb::cli {

Result<DecodeOptions> parse_decode(const std::vector<std::string_view>& all) {
    DecodeOptions o;
    DemodSettings& d = o.demod;
    std::optional<std::filesystem::path> input;
    // --calls FILE, the one option with a path, taken out before the rest.
    std::vector<std::string_view> args;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != "--calls") {
            args.push_back(all[i]);
            continue;
        }
        if (i + 1 >= all.size()) return Error{"--calls vuole il nome del file dei nominativi"};
        o.calls = zeb::utf8_path(all[++i]);
    }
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

// Every decoded character but bell and carriage return, as UTF-8; and the
// calls each line offers, as the text view would offer them, each once.
class TextSink final : public CharSink {
  public:
    std::string text;
    std::vector<std::string> calls;
    void on_char(char32_t c) override { on_char(c, 1.0f); }
    void on_char(char32_t c, float confidence) override {
        if (c == 7 || c == 13) return;
        append_utf8(text, c);
        if (c == U'\n') {
            end_line();
        } else if (c == U' ') {
            end_word();
        } else if (c < 0x80) {
            word_.word.push_back(static_cast<char>(c));
            word_.confidence.push_back(confidence);
        }
    }
    void end_line() {
        end_word();
        for (std::string& call : calls_in_line(line_))
            if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(std::move(call));
        line_.clear();
    }

  private:
    void end_word() {
        if (!word_.word.empty()) line_.push_back(std::move(word_));
        word_ = {};
    }
    HeardCopy word_;
    std::vector<HeardCopy> line_;
};

bool write_calls(const std::filesystem::path& path, const std::vector<std::string>& calls) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const std::string& c : calls) f << c << '\n';
    f.flush();
    return static_cast<bool>(f);
}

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
    sink.end_line(); // a last line without its line feed offers its calls too
    if (o.calls && !write_calls(*o.calls, sink.calls)) {
        err << "zeb-tty-cli decode: impossibile scrivere i nominativi in " << zeb::path_utf8(*o.calls) << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace zeb::cli
