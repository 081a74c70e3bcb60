// zeb-tty-cli encode: UTF-8 text on standard input to an AFSK recording.
#include "cli/cli.h"
#include "util/path_utf8.h"

#include "dsp/modulator.h"
#include "wav/wav.h"

#include <array>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

namespace zeb::cli {

// The tables hold pointers and captures into `o`, so accepted options overwrite its defaults in
// place and options not given keep them. Each range is checked alone; the sum of mark and shift
// can only be checked once all options are read: mark 5000 and shift 500 both pass the table but
// are refused together at 5500.
Result<EncodeOptions> parse_encode(const std::vector<std::string_view>& args) {
    EncodeOptions o;
    std::optional<std::filesystem::path> output;
    if (auto bad = read_options(args,
                                {{"--mark", 100, 5000, &o.mark},
                                 {"--shift", 10, 2000, &o.shift},
                                 {"--baud", 1, 1200, &o.baud},
                                 {"--stop-bits", 1, 2, &o.stop_bits},
                                 {"--level", 0, 1, &o.level}},
                                {{"--reverse", [&] { o.reverse = true; }},
                                 {"--ita2", [&] { o.codeset = CodeSet::Ita2; }},
                                 {"--no-uos", [&] { o.uos = false; }}},
                                output))
        return *bad;
    if (!output) return Error{"manca il file WAV di uscita"};
    o.output = std::move(*output);
    // Both tones must stay well below half the sample rate.
    if (o.mark + o.shift > 5400) return Error{"mark + shift oltre 5400 Hz"};
    return o;
}

int cli_encode(const EncodeOptions& o, std::istream& in, std::ostream& err) {
    // Standard input is read to its end before the output is opened, so a read error returns
    // without touching the WAV path.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        err << "zeb-tty-cli encode: errore nella lettura dello standard input\n";
        return EXIT_FAILED;
    }
    auto writer = WavWriter::create(o.output);
    if (!writer) {
        err << "zeb-tty-cli encode: impossibile scrivere " << zeb::path_utf8(o.output) << ": "
            << writer.error() << "\n";
        return EXIT_FAILED;
    }
    WavWriter& w = writer.value();

    Modulator m;
    m.mark = o.mark;
    m.shift = o.shift;
    m.baud = o.baud;
    m.stop_bits = o.stop_bits;
    m.reverse = o.reverse;
    m.encoder.codeset = o.codeset;
    m.encoder.uos = o.uos;
    m.start();
    m.queue_text(text);
    m.queue_code(LTRS); // one idle character after the text

    std::array<float, 4096> block;
    // Queued bits running out does not end the recording: samples go on until the modulator's own
    // level is zero as well. `o.level` only scales the samples, so `--level 0` gives silence of
    // the same length.
    while (!m.bits.empty() || m.level) {
        std::size_t n = 0;
        while (n < block.size() && (!m.bits.empty() || m.level))
            block[n++] = static_cast<float>(m.next() * o.level);
        // The writer's sample count shows whether the block went in whole: if 4096 were handed
        // over and the count rose by less, the encode fails.
        const std::uint32_t before = w.samples();
        w.write(std::span<const float>(block.data(), n));
        if (w.samples() - before != n) {
            err << "zeb-tty-cli encode: impossibile scrivere " << zeb::path_utf8(o.output) << ": "
                << (w.full() ? "registrazione troppo lunga per un file WAV"
                             : "scrittura non riuscita")
                << "\n";
            return EXIT_FAILED;
        }
    }
    w.finish();
    return EXIT_OK;
}

} // namespace zeb::cli
