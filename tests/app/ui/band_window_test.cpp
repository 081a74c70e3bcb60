// The band list and the calls over the waterfall, through the whole frame.
#include "app/ui/ui_env.h"
#include "support/band_signal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeb::test {
namespace {

constexpr const char* BAND_TITLE = "📶 Banda";

// The Marks are out of order on purpose: 1800, 600, 1200. A list kept in this order would fail the
// sort checks, which want 600, 1200, 1800. The 600 Hz station also gives the frequency looked for
// below: 14080 - 0.6 = 14079.4 kHz.
const std::vector<Station> THREE = {{1800, 0.2, 10, "CQ DE OK1RR K\n"},
                                    {600, 0.5, 10, "QRZ DE IK2ABC K\n"},
                                    {1200, 0.9, 10, "TEST F5QQQ F5QQQ\n"}};

// Feeds the samples as blocks, waits for the band decoder to settle, then draws one frame so the
// list can be read. A failed ASSERT leaves only this function: the calling test goes on, without
// that frame.
void hear(UiApp& ui, const std::vector<float>& s) {
    // The last block is cut to what remains: 5000 samples go in as 2048, 2048 and 904. An empty
    // vector feeds nothing.
    for (std::size_t i = 0; i < s.size(); i += 2048)
        ui.app->receive_block(std::span<const float>(s.data() + i, std::min<std::size_t>(2048, s.size() - i)));
    ASSERT_TRUE(ui.app->band.settle(120));
    ui.frame();
}

TEST(BandWindow, TheToggleStartsItAndTheListSortsByMark) {
    UiApp ui;
    ASSERT_TRUE(ui.click("Banda"));
    EXPECT_TRUE(ui.app->settings.band_decoder);
    ASSERT_TRUE(ui.click(BAND_TITLE));
    ui.frame();
    EXPECT_TRUE(ui.app->band.window.open);
    EXPECT_TRUE(find_text("Nessuna stazione RTTY in banda per ora.", BAND_TITLE));
    hear(ui, band_samples(THREE, 7, 5));
    ui.frame();
    const auto a = find_text("IK2ABC", BAND_TITLE), b = find_text("F5QQQ", BAND_TITLE), c = find_text("OK1RR", BAND_TITLE);
    ASSERT_TRUE(a && b && c) << drawn_text();
    // Screen y grows downwards, so a smaller y is a higher row.
    EXPECT_LT(a->pos.y, b->pos.y);
    EXPECT_LT(b->pos.y, c->pos.y);
    // The radio frequency beside it: dial 14080 kHz, lower sideband.
    EXPECT_TRUE(find_text("14079.4", BAND_TITLE)) << drawn_text();
    EXPECT_TRUE(find_text("CQ", BAND_TITLE));
    // And the calls over their traces on the waterfall, outside the list
    // (its rows are in a child of it), left to right as their Marks; they
    // go when the band decoder is off.
    auto outside = [] {
        // Texts are kept in drawing order, so the checks by index need the labels drawn in Mark
        // order as well as placed in it.
        std::vector<DrawnText> v;
        for (const DrawnText& t : drawn_texts())
            if ((t.text == "OK1RR" || t.text == "IK2ABC" || t.text == "F5QQQ") &&
                t.window.find(BAND_TITLE) == std::string::npos)
                v.push_back(t);
        return v;
    };
    const std::vector<DrawnText> labels = outside();
    // Stops before the indexing below if a label is lacking, and fails too if a call is drawn
    // twice.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "IK2ABC");
    EXPECT_EQ(labels[1].text, "F5QQQ");
    EXPECT_EQ(labels[2].text, "OK1RR");
    EXPECT_LT(labels[0].pos.x, labels[1].pos.x);
    EXPECT_LT(labels[1].pos.x, labels[2].pos.x);
    ui.app->settings.band_decoder = false;
    ui.frame();
    EXPECT_TRUE(outside().empty());
}

TEST(BandWindow, ClickTunesTheReceiverAndDoubleClickAlsoTakesTheCall) {
    UiApp ui;
    ui.app->settings.band_decoder = true;
    ui.app->band.window.open = true;
    ui.frame();
    hear(ui, band_samples(THREE, 7, 5));
    // A copy, so the expected values stay the same whatever later frames do to the view.
    const std::vector<ChannelView> channels = ui.app->band.view()->channels;
    ASSERT_EQ(channels.size(), 3u);
    // Rows are found by their Mark in whole Hz: 1199.7 would be looked up as "1200". The
    // receiver's Mark is compared after the same rounding.
    const std::string mark = std::to_string(static_cast<long>(std::lround(channels[1].mark)));
    ASSERT_TRUE(ui.click(mark, BAND_TITLE)) << drawn_text();
    ui.frame();
    EXPECT_EQ(ui.app->settings.demod.mark, std::round(channels[1].mark));
    // Checked before the double click, which does fill in the call.
    EXPECT_TRUE(ui.app->logbook.qso.call.empty());
    // A double click on another row.
    const std::string other = std::to_string(static_cast<long>(std::lround(channels[2].mark)));
    const auto item = find_item(other, BAND_TITLE);
    ASSERT_TRUE(item);
    FrameInput down = FrameInput::at(item->center(), 0), up = FrameInput::at(item->center());
    // The pointer rests on the row first, then each press and each release gets a frame of its
    // own, all at one spot, so that ImGui sees two separate clicks close together.
    ui.frame(FrameInput::at(item->center()));
    for (int i = 0; i < 2; ++i) {
        ui.frame(down);
        ui.frame(up);
    }
    ui.frame();
    EXPECT_EQ(ui.app->settings.demod.mark, std::round(channels[2].mark));
    EXPECT_EQ(ui.app->logbook.qso.call, channels[2].call);
}

TEST(BandWindow, RowsFollowWhatTheChannelsHear) {
    UiApp ui;
    ui.app->settings.band_decoder = true;
    ui.app->band.window.open = true;
    ui.frame();
    const std::vector<Station> one = {{900, 0.2, 10, "CQ DE OK1RR OK1RR K\nQRZ DE OK1RR\n"}};
    const std::vector<float> s = band_samples(one, 12, 5);
    // The cut has to fall after the CQ line is heard and before any of the QRZ line, as the checks
    // between the two halves need.
    const std::size_t half = 6 * SAMPLE_RATE;
    hear(ui, std::vector<float>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(half)));
    ASSERT_TRUE(find_text("OK1RR", BAND_TITLE)) << drawn_text();
    EXPECT_TRUE(find_text("CQ", BAND_TITLE)) << drawn_text();
    EXPECT_FALSE(find_text("QRZ", BAND_TITLE));
    // Starts at the very sample where the first half ended, in the same application, so the signal
    // goes on with nothing lost or repeated.
    hear(ui, std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(half), s.end()));
    const auto tail = find_text("QRZ DE OK1RR", BAND_TITLE);
    ASSERT_TRUE(tail) << drawn_text();
    // The CQ line is no longer the last one.
    for (const DrawnText& t : drawn_texts()) {
        if (t.window.find(BAND_TITLE) != std::string::npos) {
            // Compares whole texts, so a longer text that merely contains CQ would pass.
            EXPECT_NE(t.text, "CQ");
        }
    }
}

TEST(BandWindow, TheSpotServerIsSwitchedOnTheRadioPage) {
    UiApp ui;
    ui.app->settings_window.open = true;
    ui.app->settings_window.tab = SettingsTab::Radio;
    ui.settle();
    ASSERT_TRUE(ui.click("server degli spot per i logger su 127.0.0.1 (con «Banda» accesa)")) << drawn_text();
    EXPECT_TRUE(ui.app->settings.spot_server);
    // The port was not touched here, so this is its default. Only the settings are checked, not a
    // connection.
    EXPECT_EQ(ui.app->settings.spot_port, 7300);
}

} // namespace
} // namespace zeb::test
