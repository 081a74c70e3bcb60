// The `decoder` key: last, only when not Standard, Standard when missing or unknown.
#include "settings/settings.h"
#include "settings_golden.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;
using zeb::test::golden_default;

namespace {

// The default document with a raw member added at the end.
std::string default_plus(const std::string& member) {
    std::string text = golden_default();
    // The last brace closes the document, whatever objects come before it. The default file has
    // members already, so the comma is right.
    const auto brace = text.rfind('}');
    return text.substr(0, brace) + "," + member + "}";
}

TEST(DecoderSetting, StandardLeavesTheDefaultFileAsItWas) {
    Settings s;
    s.decoder = Decoder::Standard;
    EXPECT_EQ(settings_to_json(s), golden_default());
    // Searched without quotes, so this would also match `band_decoder`, which must be absent from
    // the defaults as well.
    EXPECT_EQ(settings_to_compact_json(s).find("decoder"), std::string::npos);
}

TEST(DecoderSetting, SensitiveIsWrittenLastAndReadBack) {
    Settings s;
    s.decoder = Decoder::Sensitive;
    s.contest_autofill = false; // the key before it
    for (const std::string& text : {settings_to_json(s), settings_to_compact_json(s)}) {
        // The quotes belong to the search: a bare decoder would also match inside `band_decoder`.
        const auto key = text.find("\"decoder\"");
        ASSERT_NE(key, std::string::npos);
        EXPECT_GT(key, text.find("\"contest_autofill\""));
        // Starting one past the opening quote of "Sensitive", the search finds its closing quote.
        // If that is also the last quote in the text, no further key can follow, in either form.
        EXPECT_EQ(text.find('"', text.find("\"Sensitive\"") + 1) + 1, text.rfind('"') + 1); // nothing after it
        const auto back = settings_from_json(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->decoder, Decoder::Sensitive);
        EXPECT_FALSE(back->contest_autofill);
        // Whichever form was read, writing it again must give the same indented text, so both
        // forms carry the same settings.
        EXPECT_EQ(settings_to_json(*back), settings_to_json(s));
    }
    // Fixes the exact place in the indented form: a comma and a new line before the key, the
    // closing brace right after the value.
    EXPECT_NE(settings_to_json(s).find(",\n  \"decoder\": \"Sensitive\"\n}"), std::string::npos);
}

TEST(DecoderSetting, MissingOrUnknownReadsStandard) {
    struct Case {
        const char* what;
        std::string text;
        Decoder want;
    };
    // Only the exact name Sensitive selects that decoder. A wrong case, an unknown name or another
    // type reads as Standard and does not refuse the file, whereas `codeset` refuses unknown
    // names.
    const Case cases[] = {
        {"missing", golden_default(), Decoder::Standard},
        {"Standard", default_plus("\"decoder\":\"Standard\""), Decoder::Standard},
        {"Sensitive", default_plus("\"decoder\":\"Sensitive\""), Decoder::Sensitive},
        {"lower case", default_plus("\"decoder\":\"sensitive\""), Decoder::Standard},
        {"a newer name", default_plus("\"decoder\":\"Neural\""), Decoder::Standard},
        {"not a string", default_plus("\"decoder\":1"), Decoder::Standard},
        {"null", default_plus("\"decoder\":null"), Decoder::Standard},
    };
    for (const Case& c : cases) {
        const auto s = settings_from_json(c.text);
        ASSERT_TRUE(s) << c.what; // the rest of the file is still read
        EXPECT_EQ(s->decoder, c.want) << c.what;
        EXPECT_EQ(s->my_call, Settings{}.my_call) << c.what;
    }
}

} // namespace
