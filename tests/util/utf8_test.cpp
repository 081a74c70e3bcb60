// The one UTF-8 decoder serves two replacement rules: utf8_decode (the
// transmit path) gives one U+FFFD per bad sequence, utf8_next and
// utf8_sanitize (settings, log, text view) one per bad byte.
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb {
namespace {

constexpr char32_t R = 0xFFFD;

TEST(Utf8, SequenceAndByteReplacementReadTheSameInput) {
    const struct {
        const char* name;
        std::string bytes;
        std::u32string per_sequence, per_byte;
    } cases[] = {
        {"valid mix", "A\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80", U"A\u00e8\u20ac\U0001F600",
         U"A\u00e8\u20ac\U0001F600"},
        {"truncated inside", "A\xE2\x82" "B", {U'A', R, U'B'}, {U'A', R, R, U'B'}},
        {"truncated at end", "\xF0\x9F\x98", {R}, {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}, {R, R, R}},
        {"overlong", "\xC0\xAF", {R, R}, {R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, {R, R, R, R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_decode(c.bytes), c.per_sequence);
        std::u32string got;
        for (std::size_t pos = 0; pos < c.bytes.size();) got.push_back(utf8_next(c.bytes, pos));
        EXPECT_EQ(got, c.per_byte);
        EXPECT_EQ(utf8_length(c.bytes), c.per_byte.size());
        // Sanitised text is the per-byte reading, and valid text is kept as it is.
        std::string encoded;
        for (char32_t ch : c.per_byte) append_utf8(encoded, ch);
        EXPECT_EQ(utf8_sanitize(c.bytes), encoded);
    }
}

TEST(Utf8, EncodingRoundTripsEveryLengthAndReplacesNonScalars) {
    for (char32_t c : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string s;
        append_utf8(s, c);
        std::size_t pos = 0;
        EXPECT_EQ(utf8_next(s, pos), c);
        EXPECT_EQ(pos, s.size());
    }
    for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string s;
        append_utf8(s, c);
        EXPECT_EQ(s, "\xEF\xBF\xBD") << static_cast<unsigned>(c);
    }
}

} // namespace
} // namespace zeb
