/*
 * Draws the receive controls panel alone and checks it in both directions: clicks must change the
 * settings, and state placed in the receiver or the sources must show up as items, text or
 * coloured vertices. Lookups read the last drawn frame, so a change made directly needs a frame
 * before it is checked. Changes to the squelch or the decoder also need receiver.follow, which the
 * tests call themselves.
 */
#include "app/ui/panel_fixture.h"
#include "support/detector_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zeb {
namespace {

using test::PanelHarness;

class ControlsUi : public ::testing::Test {
protected:
    // The lambda is all that the harness draws of the app, which is why the tests bring the
    // receiver up to date by hand.
    PanelHarness h{[](RttyApp& a) { ui::receive_controls(a.receiver, a.settings, a.sources, a.messages); }, ImVec2(310, 1500), ImVec2(1360, 1500)};
    DemodSettings& d() { return h.app->settings.demod; }

    // Can be called again at any time: the reset button is visible only while the section is open,
    // so its presence tells whether a click is needed. Clicking blindly would close an open
    // section. The first frame gives the lookup something current, the last one draws the
    // contents.
    void open_demodulatore() {
        h.frame();
        if (!test::find_item("Ripristina valori originali")) {
            ASSERT_TRUE(h.click_item("Demodulatore"));
        }
        h.frame();
    }
    // Opens the combo box `combo` and picks the entry labelled `entry`.
    void pick(const char* combo, const char* entry) {
        ASSERT_TRUE(h.click_item(combo)) << combo;
        // The entries exist only once the opened list has been drawn, so this frame must come
        // before the second click.
        h.frame();
        ASSERT_TRUE(h.click_item(entry)) << entry;
        h.frame();
    }
};

TEST_F(ControlsUi, TogglesFlipTheirSetting) {
    struct Case {
        const char* label;
        // Returns a reference into the app's settings, so one accessor serves to read the value
        // before and after each click.
        bool& (*field)(RttyApp&);
    } cases[] = {
        {"AFC", [](RttyApp& a) -> bool& { return a.settings.demod.afc; }},
        {"ATC", [](RttyApp& a) -> bool& { return a.settings.demod.atc; }},
        {"REV", [](RttyApp& a) -> bool& { return a.settings.demod.reverse; }},
        {"BPF", [](RttyApp& a) -> bool& { return a.settings.demod.bpf; }},
        {"UOS", [](RttyApp& a) -> bool& { return a.settings.uos; }},
    };
    for (const Case& c : cases) {
        const bool before = c.field(*h.app);
        ASSERT_TRUE(h.click_item(c.label)) << c.label;
        EXPECT_EQ(c.field(*h.app), !before) << c.label;
        // The second click proves that the control toggles rather than just sets, and puts the
        // setting back.
        ASSERT_TRUE(h.click_item(c.label));
        EXPECT_EQ(c.field(*h.app), before) << c.label;
    }
}

TEST_F(ControlsUi, ResetRestoresTheWholeDemodRecord) {
    open_demodulatore();
    // A reference to the live record, so the comparisons below read what the button wrote.
    DemodSettings& s = d();
    s.mark = 915;
    s.shift = 850;
    s.baud = 300;
    s.bpf_taps = 99;
    s.afc_time = 1;
    s.atc_time = 2;
    s.squelch = 0;
    s.majority = false;
    s.stop_bits = 2;
    ASSERT_TRUE(h.click_item("Ripristina valori originali"));
    const DemodSettings def;
    EXPECT_EQ(s.mark, def.mark);
    EXPECT_EQ(s.shift, def.shift);
    EXPECT_EQ(s.baud, def.baud);
    EXPECT_EQ(s.bpf_taps, def.bpf_taps); // no control of its own, reset all the same
    EXPECT_EQ(s.afc_time, def.afc_time);
    EXPECT_EQ(s.atc_time, def.atc_time);
    EXPECT_EQ(s.squelch, def.squelch);
    EXPECT_EQ(s.majority, def.majority);
    EXPECT_EQ(s.stop_bits, def.stop_bits);
}

TEST_F(ControlsUi, RaisingShiftLowersTheMarkRangeWithoutMovingMark) {
    d().mark = 2600;
    d().shift = 170;
    pick("##shift", "425");
    EXPECT_EQ(d().shift, 425);
    EXPECT_EQ(d().mark, 2600) << "not moved until the operator drags it";
    // More frames with the mark out of range: merely drawing the slider must not clamp it.
    h.frames(2);
    EXPECT_EQ(d().mark, 2600);

    const auto drag = test::find_item("##mark");
    ASSERT_TRUE(drag);
    // At shift 425 the highest mark is 2700 - 425 = 2275, which keeps the upper tone within 2700.
    // A short drag from 2600 must land at or below that, yet above 2200, so near the top of the
    // new range.
    h.drag(drag->center(), ImVec2(drag->center().x - 30, drag->center().y));
    EXPECT_LE(d().mark, 2700 - 425);
    EXPECT_GT(d().mark, 2200);
}

TEST_F(ControlsUi, ListsShowTrimmedNumbersAndSet) {
    // The entry is the label exactly as listed, without trailing zeros ("100 baud", "22.5 Hz"),
    // and value is the number that choosing it must store.
    struct Case {
        const char* combo;
        const char* entry;
        double (*get)(const RttyApp&);
        double value;
        bool in_demodulatore;
    } cases[] = {
        {"##baud", "45.45 baud", [](const RttyApp& a) { return a.settings.demod.baud; }, 45.45, false},
        {"##baud", "100 baud", [](const RttyApp& a) { return a.settings.demod.baud; }, 100, false},
        {"##shift", "850", [](const RttyApp& a) { return a.settings.demod.shift; }, 850, false},
        {"##preset", "1275", [](const RttyApp& a) { return a.settings.demod.mark; }, 1275, false},
        {"##smooth", "22.5 Hz", [](const RttyApp& a) { return a.settings.demod.smooth_fc; }, 22.5, true},
        {"##iir", "150 Hz", [](const RttyApp& a) { return a.settings.demod.iir_bw; }, 150, true},
        {"##stop", "1.5", [](const RttyApp& a) { return a.settings.demod.stop_bits; }, 1.5, true},
        {"##stop", "2", [](const RttyApp& a) { return a.settings.demod.stop_bits; }, 2, true},
    };
    for (const Case& c : cases) {
        if (c.in_demodulatore) open_demodulatore();
        pick(c.combo, c.entry);
        EXPECT_EQ(c.get(*h.app), c.value) << c.entry;
    }
}

TEST_F(ControlsUi, DecoderChoiceSetsTheSetting) {
    const struct {
        const char* entry;
        Decoder value;
    } cases[] = {{"Alta sensibilità", Decoder::Sensitive}, {"Standard", Decoder::Standard}};
    open_demodulatore();
    ASSERT_TRUE(test::find_text("Decodificatore"));
    // Both entries are picked in turn, so at least one pick is a real change whatever the starting
    // value.
    for (const auto& c : cases) {
        pick("##decoder", c.entry);
        EXPECT_EQ(h.app->settings.decoder, c.value) << c.entry;
    }
    // Restoring the demodulator's values is about the demod record only.
    pick("##decoder", "Alta sensibilità");
    ASSERT_TRUE(h.click_item("Ripristina valori originali"));
    EXPECT_EQ(h.app->settings.decoder, Decoder::Sensitive);
}

// The scope, the bars and the counters read whichever decoder runs.
TEST_F(ControlsUi, ReadoutsComeFromTheSensitiveDecoder) {
    h.app->settings.decoder = Decoder::Sensitive;
    // Must run before the cast below: the receiver takes up the chosen decoder here, and casting a
    // reference to the wrong detector type throws std::bad_cast.
    h.app->receiver.follow(h.app->settings.demod, h.app->settings.codeset, h.app->settings.uos, h.app->settings.decoder);
    ASSERT_EQ(h.app->receiver.decoder(), Decoder::Sensitive);
    auto& d = dynamic_cast<SensitiveDemodulator&>(h.app->receiver.detector());
    DetectorProbe::char_count(d) = 12;
    DetectorProbe::frame_errors(d) = 3;
    SensitiveProbe::level(d) = 1200; // as clear as it gets: squelch open
    DetectorProbe::disc(d) = 0.5;
    h.frame();
    EXPECT_TRUE(test::find_text("car. 12  err. 3"));
    EXPECT_TRUE(test::find_text("Livello segnale: 1200"));
    EXPECT_TRUE(test::find_text("SEGNALE"));
    EXPECT_FALSE(test::vertices_of(IM_COL32(60, 200, 120, 255)).empty()) << "SQ bar, open";
    EXPECT_FALSE(test::vertices_of(IM_COL32(255, 170, 40, 255)).empty()) << "M/S bar towards Mark";
    // The sign of the discriminator picks the side: 0.5 leans to Mark, -0.5 to Space. Each side
    // has its own colour, so the Mark colour has to vanish.
    DetectorProbe::disc(d) = -0.5;
    h.frame();
    EXPECT_TRUE(test::vertices_of(IM_COL32(255, 170, 40, 255)).empty());
    EXPECT_FALSE(test::vertices_of(IM_COL32(80, 230, 140, 255)).empty()) << "towards Space";
}

TEST_F(ControlsUi, FindButtonTunesInTheSameFrame) {
    auto& p = h.app->receiver.spectrum.power;
    // A flat floor of 1 with two peaks of 50, each five bins wide, at 1000 and 1200 Hz. The search
    // must report the lower tone as mark and the distance, 200, as shift.
    p.fill(1.0f);
    for (double f : {1000.0, 1200.0}) {
        const auto k = static_cast<long>(std::lround(f / BIN_HZ));
        for (long i = k - 2; i <= k + 2; ++i) p[static_cast<std::size_t>(i)] = 50;
    }
    ASSERT_TRUE(h.click_item("🔍 Trova segnale automaticamente"));
    EXPECT_EQ(d().shift, 200);
    EXPECT_NEAR(d().mark, 1000, 15);
    // A search at position 0 that returns 0 means "starts with"; the measured frequency that
    // follows is left open.
    EXPECT_EQ(h.app->messages.latest().rfind("Segnale trovato: Mark ", 0), 0u);
    const auto b = test::find_item("🔍 Trova segnale automaticamente");
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->max.y - b->min.y, 26);
}

TEST_F(ControlsUi, SquelchThresholdLineAndLevelBar) {
    const ImVec2 p = ImGui::GetStyle().WindowPadding; // the scope starts here
    // Level 0 lies at the bottom and 1200 at the top, 140 points apart. A squelch of 600 falls
    // halfway, at p.y + (22 + 162) / 2 = p.y + 92.
    const float top = p.y + 22, bottom = p.y + 170 - 8;
    struct Case {
        double squelch;
        float y;
    } cases[] = {{1200, top}, {600, (top + bottom) / 2}, {0, bottom}};
    for (const Case& c : cases) {
        d().squelch = c.squelch;
        h.app->receiver.follow(h.app->settings.demod, h.app->settings.codeset, h.app->settings.uos, h.app->settings.decoder); // the line shows the threshold in force
        h.frame();
        const auto v = test::vertices_of(IM_COL32(255, 120, 60, 255));
        ASSERT_FALSE(v.empty()) << c.squelch;
        // (lines are drawn through pixel centres, half a point down)
        EXPECT_NEAR(test::mean_y(v), c.y + 0.5f, 0.01f) << c.squelch;
    }

    // Level at its cap: the bar fills its whole height, in the open colour.
    d().squelch = 600;
    h.app->receiver.follow(h.app->settings.demod, h.app->settings.codeset, h.app->settings.uos, h.app->settings.decoder);
    // Full quality gives the capped level of 1200, confirmed by the next assertion. That is above
    // the squelch of 600, so the bar takes the open colour.
    DemodulatorProbe::quality(dynamic_cast<Demodulator&>(h.app->receiver.detector())) = 1.0;
    ASSERT_EQ(h.app->receiver.detector().squelch_level(), 1200);
    h.frame();
    auto fill = test::vertices_of(IM_COL32(60, 200, 120, 255));
    ASSERT_FALSE(fill.empty());
    // Starting from opposite extremes makes the first vertex replace both limits.
    float lo = 1e9f, hi = -1e9f;
    for (const ImVec2& q : fill) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
    EXPECT_NEAR(lo, top, 0.01f);
    EXPECT_NEAR(hi, bottom, 0.01f);
    EXPECT_TRUE(test::vertices_of(IM_COL32(140, 140, 60, 255)).empty());
}

TEST_F(ControlsUi, ScopeTrailFadesAndNeedsTwoPoints) {
    // Segments differ in opacity only, so every alpha value is tried to count the trail whatever
    // its fade.
    auto trail_vertices = [] {
        std::size_t n = 0;
        for (int a = 0; a <= 255; ++a) n += test::vertices_of(IM_COL32(90, 255, 160, a)).size();
        return n;
    };
    h.frame();
    EXPECT_EQ(trail_vertices(), 0u) << "no audio: only the hair-lines";
    h.app->receiver.scope.push_back({0.05f, 0.0f});
    h.frame();
    EXPECT_EQ(trail_vertices(), 0u) << "one pair: no segment";
    h.app->receiver.scope.clear();
    // Eleven points make ten segments. The oldest has alpha 30 and the newest 30 + 171 = 201,
    // which is nine steps of 19 above it.
    for (int i = 0; i < 11; ++i) h.app->receiver.scope.push_back({0.01f * static_cast<float>(i), 0.0f});
    h.frame();
    EXPECT_FALSE(test::vertices_of(IM_COL32(90, 255, 160, 30)).empty()) << "oldest segment";
    EXPECT_FALSE(test::vertices_of(IM_COL32(90, 255, 160, 30 + 171)).empty()) << "newest of 10";
}

TEST_F(ControlsUi, SourceControlsInCascata) {
    h.app->sources.source = Source::SoundCard;
    h.frame();
    EXPECT_TRUE(test::find_item("contrasto"));
    EXPECT_FALSE(test::find_item("rumore demo"));
    EXPECT_FALSE(test::find_item("⏮ Da capo"));

    h.app->sources.source = Source::Demo;
    h.frame();
    EXPECT_TRUE(test::find_item("rumore demo"));

    h.app->sources.source = Source::File;
    h.frame();
    EXPECT_FALSE(test::find_item("⏮ Da capo")) << "no file loaded";

    h.app->sources.file_samples = FileAudio(std::vector<float>(1000, 0.0f));
    h.app->sources.file_name = "prova.wav";
    // A position other than zero, so that reading 0 after the click proves the rewind.
    h.app->sources.file_pos = 600;
    h.frame();
    ASSERT_TRUE(h.click_item("⏮ Da capo"));
    EXPECT_EQ(h.app->sources.file_pos, 0u);
    ASSERT_TRUE(h.click_item("Veloce ×8"));
    EXPECT_TRUE(h.app->sources.fast);
}

} // namespace
} // namespace zeb
