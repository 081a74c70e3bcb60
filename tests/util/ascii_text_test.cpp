// Text for one-line ASCII fields.
#include "util/ascii_text.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

// Runs ascii_fold and one_line over one table, so each row shows where they differ. Both turn each
// control character or line separator into one space, so "\r\n" gives two. Only ascii_fold
// respells letters and quotes, with one ? per character or bad byte it cannot spell.
TEST(AsciiText, FoldAndOneLine) {
    struct Case {
        std::string in, folded, line;
    };
    const Case cases[] = {
        {"IK1ABC", "IK1ABC", "IK1ABC"},
        {"Forlì", "Forli", "Forlì"},
        {"Niccolò Ærø ß Œuvre Łódź Ĳssel", "Niccolo AEro ss OEuvre Lodz IJssel", "Niccolò Ærø ß Œuvre Łódź Ĳssel"},
        {"a\nb\r\nc\td", "a b  c d", "a b  c d"},
        {"x\x7fy\u0085z\u2028w\u2029v", "x y z w v", "x y z w v"},
        {"«73» – “ok” …", "<<73>> - \"ok\" ...", "«73» – “ok” …"},
        {"東京 🎙", "?? ?", "東京 🎙"},
        {"bad\xff\xc3", "bad??", "bad\xff\xc3"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_fold(c.in), c.folded) << c.in;
        EXPECT_EQ(one_line(c.in), c.line) << c.in;
    }
}

TEST(AsciiText, EveryLatinLetterFoldsToAscii) {
    for (char32_t c = 0xA0; c <= 0x17F; ++c) {
        std::string s;
        // Two-byte UTF-8 is enough up to U+07FF: U+0142 becomes C5 82.
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
        for (char b : ascii_fold(s)) EXPECT_TRUE(b >= 32 && b < 127) << std::hex << unsigned(c);
        if (c >= 0x100) {
            EXPECT_NE(ascii_fold(s), ".") << std::hex << unsigned(c); // no placeholder left
        }
    }
}

} // namespace
} // namespace zeb
