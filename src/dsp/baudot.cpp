/*
 * Maps 5-bit codes to characters through one letters table and a figures table for each code set.
 * The shift state belongs to the caller, who passes the same `figures` flag for each successive
 * code.
 */
#include "dsp/baudot.h"

namespace zeb {

// Indexed by the 5-bit code; LF = 10, CR = 13, BEL = 7.
const char32_t LETTERS[32] = {
    0,    U'E', 10,   U'A', U' ', U'S', U'I', U'U', //
    13,   U'D', U'R', U'J', U'N', U'F', U'C', U'K', //
    U'T', U'Z', U'L', U'W', U'H', U'Y', U'P', U'Q', //
    U'O', U'B', U'G', 0,    U'M', U'X', U'V', 0,    //
};

const char32_t FIGURES_US[32] = {
    0,    U'3', 10,   U'-',  U' ', 7,    U'8', U'7', //
    13,   U'$', U'4', U'\'', U',', U'!', U':', U'(', //
    U'5', U'"', U')', U'2',  U'#', U'6', U'0', U'1', //
    U'9', U'?', U'&', 0,     U'.', U'/', U';', 0,    //
};

const char32_t FIGURES_ITA2[32] = {
    0,    U'3', 10,   U'-', U' ', U'\'', U'8', U'7', //
    13,   0,    U'4', 7,    U',', 0,     U':', U'(', //
    U'5', U'+', U')', U'2', 0,    U'6',  U'0', U'1', //
    U'9', U'?', 0,    0,    U'.', U'/',  U'=', 0,    //
};

const char32_t* figures_table(CodeSet cs) {
    return cs == CodeSet::Ita2 ? FIGURES_ITA2 : FIGURES_US;
}

// Returns 0 for both shift codes and for table entries with no character. Code 1 is 'E' in letters
// and '3' in figures.
char32_t decode_code(std::uint8_t code, bool& figures, CodeSet cs, bool uos) {
    code &= 31;
    if (code == FIGS) {
        figures = true;
        return 0;
    }
    if (code == LTRS) {
        figures = false;
        return 0;
    }
    const char32_t c = figures ? figures_table(cs)[code] : LETTERS[code];
    // With `uos`, a space ends figures: code 1 after it reads 'E' again.
    if (c == U' ' && uos) figures = false;
    return c;
}

} // namespace zeb
