// zeb-tty-cli skim: every station of a WAV recording at once, one printed
// line per decoded line.
#include "band/band_decoder.h"
#include "cli/cli.h"
#include "util/path_utf8.h"
#include "wav/wav_stream.h"

#include <array>
#include <charconv>
#include <ostream>
#include <string>

namespace zeb::cli {

// Takes the same options as decode and rewords one error. The message is recognised by its full
// text, so it must stay identical to the one in parse_decode, or skim would report the decode
// wording.
Result<DecodeOptions> parse_skim(const std::vector<std::string_view>& args) {
    auto o = parse_decode(args);
    if (!o) return Error{o.error() == "manca il file WAV da decodificare" ? "manca il file WAV da esplorare" : o.error()};
    return o;
}

// Seconds fill 7 columns and the Mark 6: 12.34 and 2125.4 give three spaces and "12.3", then two
// spaces and "2125", then a space and the text. A Mark of six or more characters still gets one
// space, so the columns never run together.
std::string skim_line(double seconds, double mark, std::string_view text) {
    // Seconds with one decimal, right-aligned, the Mark in whole hertz:
    // the same in every locale.
    char buf[64];
    auto r = std::to_chars(buf, buf + 32, seconds, std::chars_format::fixed, 1);
    std::string t(buf, r.ptr);
    r = std::to_chars(buf, buf + 32, static_cast<long>(std::lround(mark)));
    std::string m(buf, r.ptr);
    std::string out;
    if (t.size() < 7) out.append(7 - t.size(), ' ');
    out += t;
    out.append(m.size() < 6 ? 6 - m.size() : 1, ' ');
    out += m;
    out += ' ';
    out += text;
    out += '\n';
    return out;
}

namespace {

// Writes each line when the band decoder reports it, with the line's start time. It holds only a
// reference, so the stream must outlive it.
class Printer final : public BandEvents {
public:
    explicit Printer(std::ostream& out) : out_(out) {}
    void on_line(const BandLine& l) override { out_ << skim_line(l.start_s, l.mark, l.text); }

private:
    std::ostream& out_;
};

} // namespace

int cli_skim(const DecodeOptions& o, std::ostream& out, std::ostream& err) {
    auto stream = WavStream::open(o.input);
    if (!stream) {
        err << "zeb-tty-cli skim: impossibile leggere " << zeb::path_utf8(o.input) << ": " << stream.error() << "\n";
        return EXIT_FAILED;
    }
    BandConfig config;
    config.demod = o.demod;
    config.decoder = o.decoder;
    config.codeset = o.codeset;
    config.uos = o.uos;
    BandDecoder band(config);
    Printer printer(out);
    band.events = &printer;
    std::array<float, 2048> block;
    for (;;) {
        auto got = stream.value().read(block);
        if (!got) {
            // Flushed on a read error too, so the decoder is closed off the same way as at the end
            // of the recording.
            band.flush();
            err << "zeb-tty-cli skim: impossibile leggere " << zeb::path_utf8(o.input) << ": " << got.error() << "\n";
            return EXIT_FAILED;
        }
        if (got.value() == 0) break;
        // The last block may be short, so only the samples actually read are passed on.
        band.process(std::span<const float>(block.data(), got.value()));
    }
    // The decoder goes first because its flush can still print lines; the stream is then flushed
    // before its state is tested, since a write error may show only at that point.
    band.flush();
    out.flush();
    if (!out) {
        err << "zeb-tty-cli skim: impossibile scrivere il testo decodificato\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace zeb::cli
