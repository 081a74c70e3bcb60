#pragma once
// zeb-tty-cli: batch encoding and decoding of RTTY recordings.
#include "dsp/baudot.h"
#include "dsp/demod_settings.h"
#include "settings/settings.h" // Decoder
#include "util/result.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::cli {

// Exit statuses.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1; // a file could not be read or written
inline constexpr int EXIT_USAGE = 2;  // bad command line

struct EncodeOptions {
    double mark = 2125;
    double shift = 170;
    double baud = 45.45;
    double stop_bits = 1.5;
    bool reverse = false;
    CodeSet codeset = CodeSet::Us;
    bool uos = true;
    double level = 0.5;
    std::filesystem::path output;
};

struct DecodeOptions {
    DemodSettings demod; // mark, shift, baud, reverse, atc, bpf, squelch, afc
    CodeSet codeset = CodeSet::Us;
    bool uos = true;
    Decoder decoder = Decoder::Standard;
    std::filesystem::path input;
    std::optional<std::filesystem::path> calls; // where --calls writes the calls offered
};

// Parse the arguments after the command word.
Result<EncodeOptions> parse_encode(const std::vector<std::string_view>& args);
Result<DecodeOptions> parse_decode(const std::vector<std::string_view>& args);
// The same options as decode; the Mark is not used.
Result<DecodeOptions> parse_skim(const std::vector<std::string_view>& args);

// UTF-8 text from `in` to OUT.wav.
int cli_encode(const EncodeOptions& o, std::istream& in, std::ostream& err);
// IN.wav to decoded text on `out` (BEL and CR dropped, LF as a new line).
int cli_decode(const DecodeOptions& o, std::ostream& out, std::ostream& err);
// IN.wav through the band decoder: one printed line per decoded line, each
// "seconds Mark text" (seconds from the start to its first character).
int cli_skim(const DecodeOptions& o, std::ostream& out, std::ostream& err);
std::string skim_line(double seconds, double mark, std::string_view text);

// Shared by both parsers: walks "--name value", "--name=value", flags and
// operands, and reads numbers the same way in every locale.
class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string_view>& args) : args_(args) {}

    // False at the end. Sets `name` to the option ("--mark") or, for an
    // operand, leaves it empty and sets `operand`.
    bool next();
    std::string_view name() const { return name_; }
    std::string_view operand() const { return operand_; }
    // The option's value: inline after '=' or the next argument.
    std::optional<std::string_view> value();
    bool had_inline_value() const { return inline_value_.has_value(); }

  private:
    const std::vector<std::string_view>& args_;
    std::size_t i_ = 0;
    bool options_done_ = false;
    std::string_view name_, operand_;
    std::optional<std::string_view> inline_value_;
};

// A finite number within [lo, hi], or an error text naming the option.
Result<double> number_in(std::string_view option, std::optional<std::string_view> text, double lo,
                         double hi);

// What a command accepts: numbers within a range, and flags that take no value.
struct NumberOption {
    std::string_view name;
    double lo, hi;
    double* field;
};
struct FlagOption {
    std::string_view name;
    std::function<void()> set;
};
// An option whose value is one of a few words; `set` gets the word's index.
struct ChoiceOption {
    std::string_view name;
    std::initializer_list<std::string_view> words;
    std::function<void(std::size_t)> set;
};

// The loop both parsers share: options by the tables, and one operand
// (the file) into `operand`. The first fault is the error: a second operand,
// a bad number or word, a value given to a flag or an unknown option.
std::optional<Error> read_options(const std::vector<std::string_view>& args,
                                  std::initializer_list<NumberOption> numbers,
                                  std::initializer_list<FlagOption> flags,
                                  std::optional<std::filesystem::path>& operand,
                                  std::initializer_list<ChoiceOption> choices = {});

std::string usage();

} // namespace zeb::cli
