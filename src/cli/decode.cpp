// zeb-tty-cli decode: a WAV recording to the text it carries.
#include "cli/cli.h"

#include "wav/wav.h"

#include <ostream>
#include <string>
#include <vector>

namespace zeb::cli {

Result<DecodeOptions> parse_decode(const std::vector<std::string_view>& args) {
    DecodeOptions o;
    ArgReader r(args);
    bool have_input = false;
    while (r.next()) {
        const std::string_view n = r.name();
        if (n.empty()) {
            if (have_input) return Error{"argomento in più: \"" + std::string(r.operand()) + "\""};
            o.input = std::filesystem::path(std::string(r.operand()));
            have_input = true;
            continue;
        }
        auto number = [&](double lo, double hi, double& field) -> std::optional<Error> {
            auto v = number_in(n, r.value(), lo, hi);
            if (!v) return Error{v.error()};
            field = v.value();
            return std::nullopt;
        };
        DemodSettings& d = o.demod;
        std::optional<Error> bad;
        if (n == "--mark") bad = number(100, 2650, d.mark);
        else if (n == "--shift") bad = number(10, 2600, d.shift);
        else if (n == "--baud") bad = number(1, 1200, d.baud);
        else if (n == "--squelch") bad = number(0, 1200, d.squelch);
        else if (r.had_inline_value()) return Error{"l'opzione " + std::string(n) + " non vuole un valore"};
        else if (n == "--reverse") d.reverse = true;
        else if (n == "--ita2") o.codeset = CodeSet::Ita2;
        else if (n == "--no-uos") o.uos = false;
        else if (n == "--no-atc") d.atc = false;
        else if (n == "--bpf") d.bpf = true;
        else if (n == "--no-afc") d.afc = false;
        else return Error{"opzione sconosciuta: " + std::string(n)};
        if (bad) return *bad;
    }
    if (!have_input) return Error{"manca il file WAV da decodificare"};
    if (o.demod.mark + o.demod.shift > 2700) return Error{"mark + shift oltre 2700 Hz"};
    return o;
}

// Until the receive pipeline runs here, AFC is not applied: the tones stay
// where the options put them.
int cli_decode(const DecodeOptions& o, std::ostream& out, std::ostream& err) {
    auto samples = read_wav(o.input);
    if (!samples) {
        err << "zeb-tty-cli decode: impossibile leggere " << o.input.string() << ": "
            << samples.error() << "\n";
        return EXIT_FAILED;
    }
    Demodulator d(o.demod);
    d.codeset = o.codeset;
    d.uos = o.uos;

    std::vector<char32_t> chars;
    std::string text;
    auto flush = [&] {
        for (char32_t c : chars) {
            if (c == 7 || c == 13) continue; // bell and carriage return
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else { // the tables hold ASCII only; kept general all the same
                char buf[4];
                std::size_t len = 0;
                if (c < 0x800) {
                    buf[len++] = static_cast<char>(0xC0 | (c >> 6));
                } else if (c < 0x10000) {
                    buf[len++] = static_cast<char>(0xE0 | (c >> 12));
                    buf[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                } else {
                    buf[len++] = static_cast<char>(0xF0 | (c >> 18));
                    buf[len++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    buf[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                }
                buf[len++] = static_cast<char>(0x80 | (c & 0x3F));
                text.append(buf, len);
            }
        }
        chars.clear();
        out << text;
        text.clear();
    };
    // In the program the receiver is running long before a signal comes. A
    // recording may start right on a start bit, into a detector that has not
    // settled; half a second of silence first lets it settle as it would on air.
    for (unsigned i = 0; i < SAMPLE_RATE / 2; ++i) d.process(0.0, chars);
    const std::vector<float>& v = samples.value();
    for (std::size_t i = 0; i < v.size(); ++i) {
        d.process(v[i], chars);
        if (chars.size() >= 256) flush();
    }
    flush();
    out.flush();
    if (!out) {
        err << "zeb-tty-cli decode: impossibile scrivere il testo decodificato\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace zeb::cli
