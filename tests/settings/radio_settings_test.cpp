// The radio's and the logger link's keys: after `decoder`, each only when
// not its default, read back exactly; a default file stays as it was.
#include "settings/settings.h"
#include "settings_golden.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace zeb;
using zeb::test::golden_default;

namespace {

TEST(RadioSettings, DefaultsWriteNothingNew) {
    const Settings s;
    // Each default is spelled out, because a key is left out of the file while it has this value.
    // With another default, files that lack the key would read differently.
    EXPECT_EQ(s.rig_model, 0u);
    EXPECT_EQ(s.rig_port, "");
    EXPECT_EQ(s.rig_baud, 0u);
    EXPECT_FALSE(s.ptt_via_rig);
    EXPECT_FALSE(s.udp_enabled);
    EXPECT_EQ(s.udp_address, "127.0.0.1:2237");
    EXPECT_EQ(s.udp_ttl, 1u);
    EXPECT_FALSE(s.rig_flip_sideband);
    EXPECT_EQ(settings_to_json(s), golden_default());
}

TEST(RadioSettings, EachKeyAloneIsWrittenLastAndReadBack) {
    struct Case {
        const char* key;
        void (*change)(Settings&);
        const char* written; // the key's line as the file holds it
    };
    // One key per case, with the others at their defaults: each is written on its own account, so
    // a port without a model, or a TTL while UDP is off, is still kept.
    const Case cases[] = {
        {"rig_model", [](Settings& s) { s.rig_model = 3073; }, "\"rig_model\": 3073"},
        {"rig_port", [](Settings& s) { s.rig_port = "COM3"; }, "\"rig_port\": \"COM3\""},
        {"rig_baud", [](Settings& s) { s.rig_baud = 38400; }, "\"rig_baud\": 38400"},
        {"ptt_via_rig", [](Settings& s) { s.ptt_via_rig = true; }, "\"ptt_via_rig\": true"},
        {"udp_enabled", [](Settings& s) { s.udp_enabled = true; }, "\"udp_enabled\": true"},
        {"udp_address", [](Settings& s) { s.udp_address = "239.255.0.1:2237"; }, "\"udp_address\": \"239.255.0.1:2237\""},
        {"udp_ttl", [](Settings& s) { s.udp_ttl = 4; }, "\"udp_ttl\": 4"},
        {"rig_flip_sideband", [](Settings& s) { s.rig_flip_sideband = true; }, "\"rig_flip_sideband\": true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Settings s;
        c.change(s);
        // Expects the default file plus this one line, and reads both the indented and the compact
        // form back.
        test::expect_written_after_the_default(s, c.written);
    }
}

TEST(RadioSettings, AllTogetherInTheirOrder) {
    Settings s;
    // Must differ from the default, or the key is not written. The search below would then start
    // from npos, which no position exceeds, and the first comparison would fail.
    s.decoder = Decoder::Sensitive;
    s.rig_model = 2;
    s.rig_port = "127.0.0.1:4532";
    s.rig_baud = 9600;
    s.ptt_via_rig = true;
    s.udp_enabled = true;
    s.udp_address = "logger.local:2333";
    s.udp_ttl = 2;
    s.rig_flip_sideband = true;
    const std::string text = settings_to_json(s);
    std::size_t at = text.find("\"decoder\"");
    // Each key must stand after the one found before it, so the list has to follow the order in
    // which the file is written. A new key belongs at its own place here.
    for (const char* key : {"rig_model", "rig_port", "rig_baud", "ptt_via_rig", "udp_enabled", "udp_address", "udp_ttl",
                            "rig_flip_sideband"}) {
        const std::size_t next = text.find(std::string("\"") + key + "\"");
        EXPECT_GT(next, at) << key;
        at = next;
    }
    const auto back = settings_from_json(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rig_model, 2u);
    EXPECT_EQ(back->rig_port, "127.0.0.1:4532");
    EXPECT_EQ(back->rig_baud, 9600u);
    EXPECT_TRUE(back->ptt_via_rig);
    EXPECT_TRUE(back->udp_enabled);
    EXPECT_EQ(back->udp_address, "logger.local:2333");
    EXPECT_EQ(back->udp_ttl, 2u);
    EXPECT_TRUE(back->rig_flip_sideband);
}

TEST(RadioSettings, WrongTypesRejectTheFile) {
    const std::string golden = golden_default();
    // Drops the last two characters, the line break and the closing brace. This needs a golden
    // file without a line break at its end: "...\n}" becomes "...,\n  " and the member and a new
    // brace follow.
    const std::string head = golden.substr(0, golden.size() - 2) + ",\n  ";
    // 4294967296 is 2^32, one more than 32 bits hold, and is refused rather than wrapped to 0. The
    // numbers 1 and 0 do not pass for booleans, nor does true for a number. Null is no text here,
    // though `input_device` accepts it.
    for (const char* member : {"\"rig_model\": -1", "\"rig_model\": 4294967296", "\"rig_port\": 3", "\"rig_baud\": 1.5",
                               "\"ptt_via_rig\": 1", "\"udp_enabled\": \"yes\"", "\"udp_address\": null",
                               "\"udp_ttl\": true", "\"rig_flip_sideband\": 0"}) {
        // Everything around the member is the valid default file, so a refusal can only come from
        // the member.
        EXPECT_FALSE(settings_from_json(head + member + "\n}")) << member;
    }
}

} // namespace
