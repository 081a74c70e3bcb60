// zeb-tty-cli: the command word, shared option reading and the usage text.
#include "cli/cli.h"
#include "platform/ports/console.h"
#include "util/path_utf8.h"
#include "util/version.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace zeb::cli {

// Steps to the next argument and sorts it: an option fills the name, an operand leaves it empty,
// and read_options tells the two apart by that empty name. The fields are cleared first, so
// nothing of the previous argument survives, even when the list has run out and false comes back.
bool ArgReader::next() {
    name_ = {};
    operand_ = {};
    inline_value_.reset();
    if (i_ >= args_.size()) return false;
    const std::string_view a = args_[i_++];
    // The first "--" is swallowed and turns all that follows into operands, so a file name may
    // begin with a dash. The recursion is one level deep, because options_done_ now blocks this
    // branch; a second "--" comes out as an operand.
    if (!options_done_ && a == "--") {
        options_done_ = true;
        return next();
    }
    // A lone "-" and an empty argument are shorter than two characters and count as operands.
    if (options_done_ || a.size() < 2 || a[0] != '-') {
        operand_ = a;
        return true;
    }
    const auto eq = a.find('=');
    // Only names with two dashes are split, and at the first "=": "--mark=2125" gives "--mark" and
    // "2125", and any later "=" stays in the value.
    if (a.starts_with("--") && eq != std::string_view::npos) {
        name_ = a.substr(0, eq);
        inline_value_ = a.substr(eq + 1);
    } else {
        name_ = a;
    }
    return true;
}

// Gives the text after "=" if there was one, else consumes the next argument whatever it looks
// like: in "--shift -5" the "-5" is the value, and the range check refuses it. Without an inline
// value each call takes one more argument, so call it once per option.
std::optional<std::string_view> ArgReader::value() {
    if (inline_value_) return inline_value_;
    if (i_ >= args_.size()) return std::nullopt;
    return args_[i_++];
}

// Bounds are inclusive. A missing value, an unreadable one and one out of range each get their own
// message, and nothing is stored here: the caller writes the field only on success.
Result<double> number_in(std::string_view option, std::optional<std::string_view> text, double lo,
                         double hi) {
    const std::string opt(option);
    if (!text) return Error{"manca il valore di " + opt};
    double v = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars stops at the first character it can't use, so ptr must reach the end: "45,45"
    // stops at the comma and is refused. It also reads "inf" and "nan", which isfinite keeps out;
    // a NaN would pass the range test below, since both comparisons are false.
    if (text->empty() || ec != std::errc() || ptr != last || !std::isfinite(v))
        return Error{"valore non valido per " + opt + ": \"" + std::string(*text) + "\""};
    if (v < lo || v > hi) {
        // to_chars gives the shortest form, so a bound prints as "2600" and not "2600.000000"; 32
        // characters are enough for any double written this way.
        auto num = [](double x) {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, x);
            return std::string(buf, r.ptr);
        };
        return Error{"valore fuori intervallo per " + opt + ": " + std::string(*text) +
                     " (ammesso da " + num(lo) + " a " + num(hi) + ")"};
    }
    return v;
}

namespace {

// Passes the setter the position of the matching word, not the word, so the order of the words in
// the option table is part of its meaning. The list of allowed words grows during the search and
// is used only when no word matches.
std::optional<Error> choose(const ChoiceOption& o, std::optional<std::string_view> text) {
    const std::string opt(o.name);
    if (!text) return Error{"manca il valore di " + opt};
    std::string allowed;
    std::size_t i = 0;
    for (std::string_view w : o.words) {
        if (w == *text) {
            o.set(i);
            return std::nullopt;
        }
        allowed += (i++ == 0 ? "" : ", ") + std::string(w);
    }
    return Error{"valore non valido per " + opt + ": \"" + std::string(*text) + "\" (ammessi: " + allowed + ")"};
}

} // namespace

// Values go into the caller's fields as they are read: a repeated option keeps its last value, and
// an error leaves the earlier ones already written. The caller must therefore drop its settings
// when an error comes back. A missing operand is no error here; the caller checks for it.
std::optional<Error> read_options(const std::vector<std::string_view>& args,
                                  std::initializer_list<NumberOption> numbers,
                                  std::initializer_list<FlagOption> flags,
                                  std::optional<std::filesystem::path>& operand,
                                  std::initializer_list<ChoiceOption> choices) {
    ArgReader r(args);
    while (r.next()) {
        const std::string_view n = r.name();
        if (n.empty()) {
            if (operand) return Error{"argomento in più: \"" + std::string(r.operand()) + "\""};
            operand = zeb::utf8_path(r.operand());
            continue;
        }
        const auto number = std::find_if(numbers.begin(), numbers.end(),
                                         [&](const NumberOption& o) { return o.name == n; });
        if (number != numbers.end()) {
            // The value is consumed only once the name is known to take one, so a flag never
            // swallows the argument after it.
            auto v = number_in(n, r.value(), number->lo, number->hi);
            if (!v) return Error{v.error()};
            *number->field = v.value();
            continue;
        }
        const auto choice = std::find_if(choices.begin(), choices.end(),
                                         [&](const ChoiceOption& o) { return o.name == n; });
        if (choice != choices.end()) {
            if (auto bad = choose(*choice, r.value())) return bad;
            continue;
        }
        // Checked before the name, so "--unknown=1" reads as a flag given a value.
        if (r.had_inline_value()) return Error{"l'opzione " + std::string(n) + " non vuole un valore"};
        const auto flag =
            std::find_if(flags.begin(), flags.end(), [&](const FlagOption& o) { return o.name == n; });
        if (flag == flags.end()) return Error{"opzione sconosciuta: " + std::string(n)};
        flag->set();
    }
    return std::nullopt;
}

// The defaults and option names below are plain text, not taken from the settings or the option
// tables, so a change there has to be repeated here.
std::string usage() {
    return "zeb-tty-cli " + std::string(VERSION) + "\n"
           "uso:\n"
           "  zeb-tty-cli encode [--mark HZ] [--shift HZ] [--baud B] [--stop-bits N] [--reverse]\n"
           "                     [--ita2] [--no-uos] [--level L] USCITA.wav   < testo\n"
           "  zeb-tty-cli decode [--mark HZ] [--shift HZ] [--baud B] [--reverse] [--ita2]\n"
           "                     [--no-uos] [--no-atc] [--bpf] [--squelch N] [--no-afc]\n"
           "                     [--decoder standard|sensitive] [--calls NOMINATIVI.txt] INGRESSO.wav\n"
           "  zeb-tty-cli skim   [le opzioni di decode] INGRESSO.wav\n"
           "  zeb-tty-cli --version\n"
           "\n"
           "encode legge testo UTF-8 dallo standard input e scrive un file WAV RTTY\n"
           "(16 bit, mono, 11025 Hz); decode stampa il testo decodificato da un file WAV;\n"
           "skim decodifica tutte le stazioni della banda insieme e stampa ogni riga\n"
           "come \"secondi Mark testo\" (secondi dall'inizio, Mark in Hz).\n"
           "Valori predefiniti: mark 2125 Hz, shift 170 Hz, 45.45 baud, 1.5 bit di stop,\n"
           "alfabeto US, ritorno alle lettere dopo lo spazio (UOS), livello 0.5, squelch 600,\n"
           "decodificatore standard (sensitive: quello ad alta sensibilità).\n"
           "--calls scrive nel file i nominativi che la finestra proporrebbe, uno per riga,\n"
           "con le copie ripetute di un nominativo combinate carattere per carattere.\n";
}

} // namespace zeb::cli

namespace {

// Picks the command and returns the exit code of the process. Usage printed because of a mistake
// goes to standard error with EXIT_USAGE; usage that was asked for goes to standard output with
// EXIT_OK, so it can be piped.
int run(std::vector<std::string_view> args) {
    using namespace zeb::cli;
    if (args.empty()) {
        std::cerr << usage();
        return EXIT_USAGE;
    }
    const std::string_view command = args.front();
    args.erase(args.begin());
    // Tested before the search for help, so whatever follows "--version" is ignored.
    if (command == "--version") {
        std::cout << "zeb-tty-cli " << zeb::VERSION << "\n";
        return EXIT_OK;
    }
    bool help = command == "--help" || command == "-h" || command == "help";
    // Looks at the raw arguments before any parsing, so help wins over errors in the other
    // options, and even a "--help" standing where a value belongs counts. After "--" it is an
    // operand and no longer asks for help.
    for (std::string_view a : args) {
        if (a == "--") break;
        help = help || a == "--help" || a == "-h";
    }
    if (help) {
        std::cout << usage();
        return EXIT_OK;
    }
    if (command == "encode") {
        auto o = parse_encode(args);
        if (!o) {
            std::cerr << "zeb-tty-cli encode: " << o.error()
                      << "\n(zeb-tty-cli --help per l'uso)\n";
            return EXIT_USAGE;
        }
        return cli_encode(o.value(), std::cin, std::cerr);
    }
    if (command == "decode") {
        auto o = parse_decode(args);
        if (!o) {
            std::cerr << "zeb-tty-cli decode: " << o.error()
                      << "\n(zeb-tty-cli --help per l'uso)\n";
            return EXIT_USAGE;
        }
        return cli_decode(o.value(), std::cout, std::cerr);
    }
    if (command == "skim") {
        auto o = parse_skim(args);
        if (!o) {
            std::cerr << "zeb-tty-cli skim: " << o.error() << "\n(zeb-tty-cli --help per l'uso)\n";
            return EXIT_USAGE;
        }
        return cli_skim(o.value(), std::cout, std::cerr);
    }
    std::cerr << "zeb-tty-cli: comando sconosciuto: \"" << command << "\"\n" << usage();
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first input or output on the standard streams.
    std::ios::sync_with_stdio(false);
    // Text and WAV bytes pass unchanged (no CR LF on Windows), names as UTF-8.
    zeb::platform::binary_standard_streams();
    const std::vector<std::string> words = zeb::platform::utf8_arguments(argc, argv);
    try {
        // The views point into words, which is declared outside the try block and outlives the
        // run. The first word, the program name, is skipped; with an empty list there is nothing
        // to skip.
        return run(std::vector<std::string_view>(words.begin() + (words.empty() ? 0 : 1), words.end()));
    } catch (const std::bad_alloc&) {
        // Out of memory is a failure to report, not an abort.
        std::cerr << "zeb-tty-cli: memoria insufficiente\n";
        return zeb::cli::EXIT_FAILED;
    }
}
