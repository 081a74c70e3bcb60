/*
 * Pins down how log text is read and written: which words pass as callsigns or serial numbers, how
 * serials are padded, which band a frequency falls in, and how the UTF-8 helpers treat non-ASCII
 * text. Most tests walk a table of inputs and expected results and print the failing input.
 */
#include "log/qso.h"
#include "log/calls.h"
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zeb;

// Surrounding punctuation is ignored, lower case is refused, and of parts split by a slash the
// longest is tested, so QX/QQ2ABC passes on QQ2ABC.
TEST(Callsign, Table) {
    struct Case {
        const char* text;
        bool call;
    };
    const std::vector<Case> cases = {
        {"Q2AB", true},      {"QQ2ABC", true},   {"QQ2ABC/P", true},  {"QX/QQ2ABC", true},
        {"QQ12AB", true},    {"599", false},     {"CQ", false},       {"ABC", false},
        {"Q2ABCDE", false},  {"qq2abc", false},  {"QQ2", false},      {"1ABC", false},
        {"QQQQ2AB", false},  {"(QQ2ABC),", true}, {"QQ2ABC:", true},  {"QQ2ABC/QRP", true},
        {"QQ2ABC/MM", true}, {"2AB", false},     {"QQQ2ABCD", false}, {"Q2A", true},
        {"QQ2ABC/1", true},  {"QQ2aBC", false},  {"", false},         {"///", false},
        {"QQ2-ABC", false},  {"«QQ2ABC»", true}, {"QQ2ÄBC", false},   {"12345AB", false},
        {"QQ2ABC/PQ2XYZ", true}, // equally long parts: the last one is tested
        {"QQ2ABC/PQ2XY5", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_callsign(c.text), c.call) << c.text;
}

// Letters of the top keyboard row stand for the digits below them in order, Q for 1 up to P for 0,
// so QPP is 100. TOO reads as 599 and is refused like 599 itself, while 0599 passes with its zero
// kept. Five digits are too many, and a lone T is no serial.
TEST(Serial, Table) {
    struct Case {
        const char* word;
        std::optional<std::string> serial;
    };
    const std::vector<Case> cases = {
        {"001", "001"},   {"QPP", "100"},      {"5NN", std::nullopt}, {"599", std::nullopt},
        {"TOO", std::nullopt}, {"12345", std::nullopt}, {"(023),", "023"}, {"T", std::nullopt},
        {"7", "7"},       {"QWERTYUIOP", std::nullopt}, {"QWER", "1234"}, {"TYUI", "5678"},
        {"OP", "90"},     {"5999", std::nullopt}, {"TOOO", std::nullopt}, {"0599", "0599"},
        {"qpp", std::nullopt}, {"1A", std::nullopt}, {"", std::nullopt}, {"--", std::nullopt},
        {"«12»", "12"},   {"1 2", std::nullopt}, {"Q P", std::nullopt}, {"12.3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(as_serial(c.word), c.serial) << c.word;
}

// The digit count is a minimum width, capped at 5: longer numbers are never cut, and widths of 9
// or 255 still give five digits.
TEST(Serial, FormatTable) {
    struct Case {
        std::uint32_t n;
        std::uint8_t digits;
        const char* text;
    };
    const std::vector<Case> cases = {
        {7, 3, "007"},   {1234, 3, "1234"}, {7, 0, "7"},     {7, 9, "00007"}, {0, 1, "0"},
        {99999, 5, "99999"}, {1, 5, "00001"}, {1, 255, "00001"}, {4294967295u, 3, "4294967295"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_serial(c.n, c.digits), c.text) << c.n << "/" << int(c.digits);
}

// 2000.9 drops to 2000 and is still 160m, while 2001 is outside.
TEST(Band, EdgesAreIncludedAndFractionsDropped) {
    struct Case {
        double khz;
        const char* band;
    };
    // Neither has an integer value, and converting one to an integer is undefined in C++; the
    // table expects an empty name.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {1799.99, ""},  {1800, "160m"}, {2000.9, "160m"}, {2001, ""},     {3500, "80m"},
        {4000, "80m"},  {5300, "60m"},  {5410, "60m"},    {7000, "40m"},  {7300, "40m"},
        {10100, "30m"}, {10150, "30m"}, {14000, "20m"},   {14080, "20m"}, {14350.99, "20m"},
        {14351, ""},    {18068, "17m"}, {18168, "17m"},   {21000, "15m"}, {21450, "15m"},
        {24890, "12m"}, {24990, "12m"}, {28000, "10m"},   {29700, "10m"}, {50000, "6m"},
        {54000, "6m"},  {144000, "2m"}, {148000, "2m"},   {148001, ""},   {10, ""},
        {0, ""},        {-14080, ""},   {nan, ""},        {inf, ""},      {1e300, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(band_name(c.khz), c.band) << c.khz;
}

TEST(Strings, UnicodeWhiteSpaceAndLengths) {
    EXPECT_EQ(trim_space(" \t CONTEST \n"), "CONTEST");
    EXPECT_EQ(trim_space("\u00a0\u3000CQ WW\u2003"), "CQ WW");
    EXPECT_EQ(trim_space("  "), "");
    EXPECT_EQ(trim_space("è"), "è");
    EXPECT_EQ(utf8_length("QQ2ÄBC"), 6u);
    EXPECT_EQ(utf8_length("🎙x"), 2u);
    EXPECT_EQ(ascii_upper("qq2abc/p è"), "QQ2ABC/P è");
    // The position counts bytes, not characters: è moves it by 2.
    std::size_t pos = 0;
    EXPECT_EQ(utf8_next("è", pos), U'è');
    EXPECT_EQ(pos, 2u);
    pos = 0;
    // Only the first bad byte is consumed, so decoding resumes at the very next one.
    EXPECT_EQ(utf8_next("\xc0\x80", pos), U'\uFFFD'); // overlong form
    EXPECT_EQ(pos, 1u);
}
