// The band decoder's keys: after the others, each only when not its default.
#include "settings/settings.h"
#include "settings_golden.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;
using zeb::test::golden_default;

namespace {

TEST(BandSetting, DefaultsLeaveTheDefaultFileAsItWas) {
    EXPECT_EQ(settings_to_json(Settings{}), golden_default());
    // The default file holds none of the three keys, so this also shows what a file without them
    // reads as.
    const auto back = settings_from_json(golden_default());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->band_decoder);
    EXPECT_FALSE(back->spot_server);
    EXPECT_EQ(back->spot_port, 7300);
}

TEST(BandSetting, WrittenLastOnlyWhenChangedAndReadBack) {
    struct Case {
        const char* what;
        bool band, spots;
        std::uint16_t port;
        std::string tail; // the end of the indented file
    };
    // Each tail begins with the comma after the member before it and ends with the closing brace,
    // so a match shows that nothing else follows. A port of 7300 is the default and stays out of
    // the first two.
    const Case cases[] = {
        {"band on", true, false, 7300, ",\n  \"band_decoder\": true\n}"},
        {"spots on", true, true, 7300, ",\n  \"band_decoder\": true,\n  \"spot_server\": true\n}"},
        {"another port", false, false, 7373, ",\n  \"spot_port\": 7373\n}"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.band_decoder = c.band;
        s.spot_server = c.spots;
        s.spot_port = c.port;
        const std::string text = settings_to_json(s);
        // Guards the subtraction below: with a text shorter than the tail the unsigned result
        // would wrap and substr would throw.
        ASSERT_GE(text.size(), std::string(c.tail).size()) << c.what;
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail) << c.what;
        // Looks for the first key the case adds: the band decoder's when it is on, otherwise the
        // port's.
        EXPECT_GT(text.find("\"" + std::string(c.band ? "band_decoder" : "spot_port") + "\""),
                  text.find("\"contest_autofill\""))
            << c.what;
        for (const std::string& t : {text, settings_to_compact_json(s)}) {
            const auto back = settings_from_json(t);
            ASSERT_TRUE(back) << c.what;
            EXPECT_EQ(back->band_decoder, c.band) << c.what;
            EXPECT_EQ(back->spot_server, c.spots) << c.what;
            EXPECT_EQ(back->spot_port, c.port) << c.what;
        }
    }
}

} // namespace
