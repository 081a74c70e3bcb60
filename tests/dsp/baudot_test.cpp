// Code tables, the receive rule and the encoder's shift logic.
#include "dsp/baudot.h"
#include "dsp/modulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeb {
namespace {

// The teleprinter chart, written out as strings indexed by code ('~' = no character).
constexpr char32_t NONE = U'~';
// Position is the code, so E sits at 1, A at 3 and V at 30. Codes 27 and 31 hold '~' in all three
// charts because they are the FIGS and LTRS shifts, which print nothing.
const std::u32string CHART_LETTERS = U"~E\nA SIU\rDRJNFCKTZLWHYPQOBG~MXV~";
const std::u32string CHART_US = U"~3\n- \a87\r$4',!:(5\")2#6019?&~./;~";
// Against the US chart, bell and apostrophe trade places (codes 5 and 11), 17 is '+' instead of a
// double quote and 30 is '=' instead of ';'. Codes 9, 13, 20 and 26 are empty here.
const std::u32string CHART_ITA2 = U"~3\n- '87\r~4\a,~:(5+)2~6019?~~./=~";

TEST(CodeTables, MatchTheChart) {
    const struct {
        const char* name;
        const char32_t* table;
        const std::u32string& chart;
    } cases[] = {
        {"LETTERS", LETTERS, CHART_LETTERS},
        {"FIGURES_US", FIGURES_US, CHART_US},
        {"FIGURES_ITA2", FIGURES_ITA2, CHART_ITA2},
    };
    for (const auto& c : cases) {
        // Stops the test before the indexing below can run past the end of a chart. It also
        // catches a dropped or doubled character, which would shift the codes after it.
        ASSERT_EQ(c.chart.size(), 32u);
        for (unsigned code = 0; code < 32; ++code) {
            // The tables mark an empty code with 0. The charts need a visible mark instead, since
            // a string built from a plain literal ends at its first NUL, and code 0 would leave it
            // empty.
            const char32_t want = c.chart[code] == NONE ? 0 : c.chart[code];
            EXPECT_EQ(c.table[code], want) << c.name << " code " << code;
        }
    }
    // These compare addresses: the selector must hand out the table itself, not an equal copy.
    EXPECT_EQ(figures_table(CodeSet::Us), FIGURES_US);
    EXPECT_EQ(figures_table(CodeSet::Ita2), FIGURES_ITA2);
}

// Every character of every table, encoded from either shift state and
// decoded again, comes back unchanged: the two directions agree.
TEST(CodeTables, EveryCharacterSurvivesEncodeThenDecode) {
    for (CodeSet cs : {CodeSet::Us, CodeSet::Ita2}) {
        for (const char32_t* table : {LETTERS, figures_table(cs)}) {
            for (unsigned code = 0; code < 32; ++code) {
                const char32_t c = table[code];
                if (c == 0 || c == U'\n') continue; // LF is sent as CR LF, below
                // Space and CR stand in both the letters and the figures tables, so they are tried
                // twice, and from both shift states. A character of the other case must bring its
                // own shift code.
                for (bool tx_figures : {false, true}) {
                    BaudotEncoder enc{tx_figures, true, cs};
                    std::vector<std::uint8_t> codes;
                    enc.encode(c, codes);
                    // The receiver starts in the sender's shift state, as after any earlier text.
                    bool fig = tx_figures;
                    std::u32string got;
                    // decode_code updates fig through the reference and returns 0 for a code that
                    // prints nothing, such as a shift. Only real characters reach got, so an extra
                    // or missing one fails the comparison.
                    for (std::uint8_t b : codes)
                        if (char32_t r = decode_code(b, fig, cs, true)) got += r;
                    EXPECT_EQ(got, std::u32string(1, c))
                        << "code " << code << " set " << int(cs) << " from figures " << tx_figures;
                    // The right character is not enough. If the two ends disagreed on the shift
                    // now, the next character sent without a shift code would be read from the
                    // wrong table.
                    EXPECT_EQ(fig, enc.figures) << "shift states diverged for code " << code;
                }
            }
        }
    }
}

// One received code sequence with the shift state before and after it. The state is checked apart
// from the text because shifts and empty codes print nothing, yet decide how later codes are read.
struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> codes;
    CodeSet cs;
    bool uos;
    bool figures_before;
    std::u32string want;
    bool figures_after;
};

// With uos a space also returns the receiver to letters: FIGS, 23, 4, 23 gives '1', a space, then
// 'Q'. Without it the last 23 is still read as a figure and gives '1' again. A code with no
// character adds nothing and leaves the shift as it was.
TEST(ReceiveRule, Cases) {
    const DecodeCase cases[] = {
        {"us bell and bang", {FIGS, 5, 13}, CodeSet::Us, true, false, U"\a!", true},
        {"ita2 apostrophe, 13 empty", {FIGS, 5, 13}, CodeSet::Ita2, true, false, U"'", true},
        {"uos returns to letters", {FIGS, 23, 4, 23}, CodeSet::Us, true, false, U"1 Q", false},
        {"no uos stays in figures", {FIGS, 23, 4, 23}, CodeSet::Us, false, false, U"1 1", true},
        {"code 0 in letters", {0}, CodeSet::Us, true, false, U"", false},
        {"code 0 in figures", {0}, CodeSet::Us, false, true, U"", true},
        {"lf sp cr in letters", {2, 4, 8}, CodeSet::Us, false, false, U"\n \r", false},
        {"lf sp cr in figures", {2, 4, 8}, CodeSet::Us, false, true, U"\n \r", true},
        {"ltrs after figs", {FIGS, 1, LTRS, 1}, CodeSet::Ita2, true, false, U"3E", false},
        {"ita2 holes keep figures", {9, 13, 20, 26}, CodeSet::Ita2, true, true, U"", true},
        {"us fills the same codes", {9, 13, 20, 26}, CodeSet::Us, true, true, U"$!#&", true},
        {"ita2 plus and equals", {17, 30}, CodeSet::Ita2, true, true, U"+=", true},
        {"letters ignore the code set", {17, 30}, CodeSet::Ita2, true, false, U"ZV", false},
    };
    for (const auto& c : cases) {
        bool fig = c.figures_before;
        std::u32string got;
        for (std::uint8_t b : c.codes)
            if (char32_t r = decode_code(b, fig, c.cs, c.uos)) got += r;
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(fig, c.figures_after) << c.name;
    }
}

// One text with the exact codes expected for it. The shift codes are part of the expectation, so a
// needless LTRS or FIGS fails the case even though it would decode correctly.
struct EncodeCase {
    const char* name;
    std::u32string text;
    CodeSet cs;
    bool uos;
    bool figures_before;
    std::vector<std::uint8_t> want;
    bool figures_after;
};

// For "1 C" with uos, '1' costs FIGS and 23, and the space (4) puts both ends back in letters, so
// C goes out as a bare 14. Without uos the same C needs LTRS first. LF is sent as 8, 2 in either
// shift, while a lone CR in figures is preceded by LTRS. A character the code set lacks sends
// nothing and must not move the shift state.
TEST(BaudotEncoder, ShiftLogic) {
    const EncodeCase cases[] = {
        {"uos: no LTRS after space", U"1 C", CodeSet::Us, true, false, {FIGS, 23, 4, 14}, false},
        {"no uos: LTRS after space",
         U"1 C",
         CodeSet::Us,
         false,
         false,
         {FIGS, 23, 4, LTRS, 14},
         false},
        {"uos: FIGS again after space",
         U"1 2",
         CodeSet::Us,
         true,
         false,
         {FIGS, 23, 4, FIGS, 19},
         true},
        {"figures run shares one FIGS", U"12", CodeSet::Us, true, false, {FIGS, 23, 19}, true},
        {"lower case folds", U"a", CodeSet::Us, true, false, {3}, false},
        {"upper case", U"A", CodeSet::Us, true, false, {3}, false},
        {"letter from figures", U"a", CodeSet::Us, true, true, {LTRS, 3}, false},
        {"lf in letters", U"\n", CodeSet::Us, true, false, {8, 2}, false},
        {"lf in figures keeps figures", U"\n", CodeSet::Us, true, true, {8, 2}, true},
        {"cr in figures", U"\r", CodeSet::Us, true, true, {LTRS, 8}, false},
        {"nul in figures", std::u32string(1, U'\0'), CodeSet::Us, true, true, {LTRS, 0}, false},
        {"space in figures, no uos", U" ", CodeSet::Us, false, true, {4}, true},
        {"tab dropped", U"\t", CodeSet::Us, true, true, {}, true},
        {"a grave dropped", U"\u00e0", CodeSet::Us, true, false, {}, false},
        {"percent dropped", U"%", CodeSet::Ita2, true, true, {}, true},
        {"replacement char dropped", U"\ufffd", CodeSet::Us, true, false, {}, false},
        {"dollar us", U"$", CodeSet::Us, true, false, {FIGS, 9}, true},
        {"dollar ita2 dropped", U"$", CodeSet::Ita2, true, false, {}, false},
        {"bell us", U"\a", CodeSet::Us, true, false, {FIGS, 5}, true},
        {"bell ita2", U"\a", CodeSet::Ita2, true, false, {FIGS, 11}, true},
        {"apostrophe us", U"'", CodeSet::Us, true, false, {FIGS, 11}, true},
        {"apostrophe ita2", U"'", CodeSet::Ita2, true, false, {FIGS, 5}, true},
        {"plus ita2", U"+", CodeSet::Ita2, true, false, {FIGS, 17}, true},
        {"plus us dropped", U"+", CodeSet::Us, true, false, {}, false},
        {"quote us", U"\"", CodeSet::Us, true, false, {FIGS, 17}, true},
        {"semicolon us", U";", CodeSet::Us, true, false, {FIGS, 30}, true},
        {"equals ita2", U"=", CodeSet::Ita2, true, false, {FIGS, 30}, true},
    };
    for (const auto& c : cases) {
        // A new encoder for each case, since its shift state carries over from one character to
        // the next and would leak between cases.
        BaudotEncoder enc{c.figures_before, c.uos, c.cs};
        std::vector<std::uint8_t> got;
        for (char32_t ch : c.text)
            enc.encode(ch, got);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(enc.figures, c.figures_after) << c.name;
    }
}

TEST(BaudotEncoder, AppendsToTheCallersList) {
    BaudotEncoder enc;
    // 99 is outside the 5-bit range, so it cannot be mistaken for encoder output. It is lost if
    // encode clears or overwrites the list. The single 1 after it also shows that a default
    // encoder starts in letters.
    std::vector<std::uint8_t> codes{99};
    enc.encode(U'E', codes);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{99, 1}));
}

// The number of replacements matters. E2 82 is a valid beginning cut short and yields one, but C0
// can never start a character, so C0 AF yields two. The same holds for E0 80, ED A0 and F4 90,
// whose second byte is out of range for that lead. Literals are split before 'A' because a hex
// escape would otherwise swallow it as another digit.
TEST(Utf8Decode, DecodesAndReplacesInvalidSequences) {
    const char32_t R = 0xFFFD;
    const struct {
        const char* name;
        std::string bytes;
        std::u32string want;
    } cases[] = {
        {"ascii", "CQ de", U"CQ de"},
        {"two bytes", "\xC3\xA0", U"\u00e0"},
        {"three bytes", "\xE2\x82\xAC", U"\u20ac"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"lone continuation",
         "\x80"
         "A",
         {R, U'A'}},
        {"truncated at end", "A\xC3", {U'A', R}},
        {"truncated before ascii",
         "\xE2\x82"
         "A",
         {R, U'A'}},
        {"overlong two bytes", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead", "\xF5\xFF", {R, R}},
        {"highest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"nul kept", std::string("A\0B", 3), std::u32string(U"A\0B", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_decode(c.bytes), c.want) << c.name;
}

} // namespace
} // namespace zeb
