// The decoder choice from the receive controls to settings.json and back.
#include "app/ui/ui_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zeb::test {
namespace {

std::string golden_default() {
    return ScopedDataDir::read(std::filesystem::path(ZEB_SOURCE_DIR) / "tests/settings/golden/settings_default.json");
}

// Opens the Demodulatore header once and picks `entry` from the decoder list,
// then lets the autosave run.
void choose(UiApp& ui, const char* entry) {
    if (!find_item("##decoder")) {
        ASSERT_TRUE(ui.click("Demodulatore"));
    }
    ui.frame();
    ASSERT_TRUE(ui.click("##decoder"));
    ui.frame();
    ASSERT_TRUE(ui.click(entry)) << entry;
    ui.hp.fakes.clock.advance(3.5);
    ui.frame();
}

TEST(DecoderChoice, ReachesTheReceiverAndTheFileAndGoesBack) {
    UiApp ui(LaunchOptions{}, ImVec2(1360, 1200));
    ASSERT_EQ(ui.app->receiver.decoder(), Decoder::Standard);

    choose(ui, "Alta sensibilità");
    EXPECT_EQ(ui.app->settings.decoder, Decoder::Sensitive);
    EXPECT_EQ(ui.app->receiver.decoder(), Decoder::Sensitive) << "followed from the next frame";
    const std::string sensitive = ScopedDataDir::read(ui.dir.settings_file());
    const auto key = sensitive.find("\"decoder\": \"Sensitive\"");
    ASSERT_NE(key, std::string::npos) << sensitive;
    EXPECT_GT(key, sensitive.find("\"contest_autofill\"")) << "written last";
    EXPECT_EQ(sensitive.find('"', key + std::string("\"decoder\": \"Sensitive\"").size()), std::string::npos)
        << "nothing after it";
    // Only the key was added to the default file.
    EXPECT_EQ(sensitive, golden_default().substr(0, golden_default().rfind("\n}")) +
                             ",\n  \"decoder\": \"Sensitive\"" + golden_default().substr(golden_default().rfind("\n}")));

    // Read back, it runs the sensitive decoder from the first sample.
    {
        const auto back = settings_from_json(sensitive);
        ASSERT_TRUE(back);
        ScopedDataDir other; // its own data folder: no second copy beside the first
        RttyApp fresh(ui.hp.fakes.platform(), LaunchOptions{}, *back);
        EXPECT_EQ(fresh.receiver.decoder(), Decoder::Sensitive);
    }

    choose(ui, "Standard");
    EXPECT_EQ(ui.app->receiver.decoder(), Decoder::Standard);
    EXPECT_EQ(ScopedDataDir::read(ui.dir.settings_file()), golden_default()) << "byte for byte the default file";
}

} // namespace
} // namespace zeb::test
