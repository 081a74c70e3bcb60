// Building and releasing RttyApp: what each launch reads, opens and sets up.
#include "app/app_env.h"

#include "wav/wav.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeb::test {
namespace {

// Compared character for character with the first line of the received text.
const char* const READY = "ZEB-TTY pronto. Sintonizza un segnale RTTY o premi «Demo» per provare.";

Settings stored_settings() {
    Settings s;
    s.my_call = "IK0ABC";
    s.demod.mark = 1500;
    s.codeset = CodeSet::Ita2;
    s.uos = false;
    s.dark = false;
    return s;
}

// settings.json and log.json that differ from the defaults.
void write_user_files(const ScopedDataDir& dir) {
    // Both files have to be in place before RttyApp is built, because its constructor reads them.
    ScopedDataDir::write(dir.settings_file(), settings_to_json(stored_settings()));
    ScopedDataDir::write(dir.log_file(), log_to_json(some_log(3)));
}

// Follows the stored values from the files into the settings, the log, the sound input and the
// demodulator, so a value that is loaded but not passed on is noticed.
TEST(Construct, NormalStartLoadsTheFilesAndOpensTheInput) {
    ScopedDataDir dir;
    write_user_files(dir);
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{});

    EXPECT_EQ(app.settings.my_call, "IK0ABC");
    EXPECT_EQ(app.logbook.log.size(), 3u);
    EXPECT_EQ(fp.audio.input_opens, 1);
    EXPECT_NE(app.sources.input, nullptr);
    EXPECT_EQ(app.messages.text(Topic::Input), "Ingresso: Finto ingresso (48000 Hz)");
    EXPECT_EQ(app.sources.source, Source::SoundCard);
    // The reference text is the compact form of the settings in use, not the text that was put in
    // the file.
    EXPECT_EQ(app.saved_json, settings_to_compact_json(app.settings));

    // The demodulator is built from the loaded settings, code set and
    // unshift-on-space included.
    EXPECT_EQ(app.receiver.detector().settings().mark, 1500);
    EXPECT_TRUE(app.receiver.detector().settings() == app.settings.demod);
    EXPECT_EQ(app.receiver.detector().codeset(), CodeSet::Ita2);
    EXPECT_FALSE(app.receiver.detector().uos());

    // The ready message is a line of its own, and later text starts below it.
    ASSERT_EQ(app.rx_text.lines.size(), 2u);
    ASSERT_EQ(app.rx_text.lines[0].segments.size(), 1u);
    EXPECT_EQ(app.rx_text.lines[0].segments[0].kind, Kind::Info);
    EXPECT_EQ(app.rx_text.lines[0].segments[0].text, READY);
    EXPECT_TRUE(app.rx_text.lines[1].empty());
}

TEST(Construct, InitialValuesOfTheWorkingObjects) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{});

    // Four bytes for each pixel: red, green, blue and opacity.
    ASSERT_EQ(app.receiver.wf_image.size(), static_cast<std::size_t>(WF_WIDTH) * WF_HEIGHT * 4);
    // The whole image starts as one opaque dark blue. ASSERT ends the test at the first wrong
    // byte, where EXPECT would report a failure for each pixel.
    for (std::size_t i = 0; i < app.receiver.wf_image.size(); i += 4) {
        ASSERT_EQ(app.receiver.wf_image[i], 8);
        ASSERT_EQ(app.receiver.wf_image[i + 1], 10);
        ASSERT_EQ(app.receiver.wf_image[i + 2], 30);
        ASSERT_EQ(app.receiver.wf_image[i + 3], 255);
    }
    // The demo signal sits 6 Hz above the transmitter's Mark of 2125 checked below, so the two
    // modulators do not start from one shared value.
    EXPECT_EQ(app.sources.demo_mod.mark, 2131);
    EXPECT_EQ(app.sources.demo_mod.shift, 170);
    EXPECT_EQ(app.sources.demo_mod.baud, 45.45);
    EXPECT_EQ(app.sources.demo_mod.stop_bits, 1.5);
    EXPECT_TRUE(app.sources.demo_mod.diddle);
    EXPECT_EQ(app.tx.tx_mod.mark, 2125);
    EXPECT_EQ(app.logbook.qso, QsoEntry{});
    EXPECT_EQ(app.logbook.qso.rst_sent, "599");
    // Both times start at the platform clock's present value, so the first interval measured from
    // them does not begin at zero time.
    EXPECT_EQ(app.settings_check_time, fp.clock.now());
    EXPECT_EQ(app.last_frame, fp.clock.now());
}

// The user's files are written first on purpose: defaults and an empty log then prove that this
// mode ignored them, and not merely that there was nothing to load.
TEST(Construct, ScreenshotModeUsesDefaultsAndPreRunsTheDemo) {
    ScopedDataDir dir;
    write_user_files(dir);
    FakePlatform fp;
    RttyApp app(fp.platform(), screenshot_launch(dir.root() / "shot.png"));

    EXPECT_EQ(app.settings.my_call, Settings{}.my_call);
    EXPECT_TRUE(app.settings.dark);
    EXPECT_TRUE(app.logbook.log.empty());
    EXPECT_EQ(fp.audio.input_opens, 0);
    EXPECT_EQ(app.sources.input, nullptr);
    EXPECT_EQ(app.sources.source, Source::Demo);
    EXPECT_FALSE(app.files.writes);

    // Nine seconds of demo signal decoded: text and a call sign to show.
    EXPECT_GT(app.sources.demo_index, 0u);
    // One non-empty received segment is enough. The kind is checked because the ready message is
    // also a segment, of kind Info, and would otherwise count as decoded text.
    const bool decoded = std::any_of(app.rx_text.lines.begin(), app.rx_text.lines.end(), [](const Line& l) {
        return std::any_of(l.segments.begin(), l.segments.end(),
                           [](const Segment& s) { return s.kind == Kind::Rx && !s.text.empty(); });
    });
    EXPECT_TRUE(decoded);
    ASSERT_FALSE(app.rx_text.calls.empty());
    // The QSO takes the latest call heard; the assertion above keeps back() from being used on an
    // empty list.
    EXPECT_EQ(app.logbook.qso.call, app.rx_text.calls.back());
}

TEST(Construct, LaunchOptions) {
    struct Case {
        bool contest, show_macros;
    };
    // All four combinations, to show that the two options do not affect each other.
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "contest " << c.contest << " show_macros " << c.show_macros);
        // A fresh folder and platform for each case, so nothing one case saves can reach the next.
        ScopedDataDir dir;
        FakePlatform fp;
        LaunchOptions launch;
        launch.contest = c.contest;
        launch.show_macros = c.show_macros;
        RttyApp app(fp.platform(), launch);
        EXPECT_EQ(app.settings.contest_mode, c.contest);
        EXPECT_EQ(app.settings_window.open, c.show_macros);
        // Asking for the macros both opens the settings window and selects their tab; without it
        // the window stays closed, with the station tab selected.
        EXPECT_EQ(app.settings_window.tab, c.show_macros ? SettingsTab::Macros : SettingsTab::Station);
        EXPECT_FALSE(app.log_window.open);
        EXPECT_FALSE(app.guide_window.open);
    }
}

// The files hold IK0ABC and three QSOs. The preset's call wins over the stored one, while the log
// is still read from disk.
TEST(Construct, PresetSettingsReplaceOnlyTheSettingsFile) {
    ScopedDataDir dir;
    write_user_files(dir);
    FakePlatform fp;
    LaunchOptions launch;
    launch.contest = true;

    Settings preset;
    preset.my_call = "IZ9PRE";
    RttyApp app(fp.platform(), launch, preset);
    EXPECT_EQ(app.settings.my_call, "IZ9PRE");
    EXPECT_TRUE(app.settings.contest_mode); // --contest still applies
    EXPECT_EQ(app.logbook.log.size(), 3u);
}

TEST(Construct, UnavailableInputIsReportedAndStartUpGoesOn) {
    ScopedDataDir dir;
    FakePlatform fp;
    // Set before the app is built, because the constructor is what opens the input.
    fp.audio.input_error = "nessun dispositivo";
    RttyApp app(fp.platform(), LaunchOptions{});
    EXPECT_EQ(app.sources.input, nullptr);
        EXPECT_NE(app.messages.text(Topic::Input).find("nessun dispositivo"), std::string::npos);
    // The ready message still appears, so start-up ran on past the failed input.
    EXPECT_EQ(app.rx_text.lines[0].segments.at(0).text, READY);
}

TEST(Destruct, RunningRecordingIsFinishedSoTheFilePlays) {
    ScopedDataDir dir;
    const auto path = dir.root() / "rec.wav";
    std::size_t written = 0;
    {
        // The app lives only in this inner block, so its destructor has finished the recording
        // before the file is read back below.
        FakePlatform fp;
        RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
        auto w = WavWriter::create(path);
        ASSERT_TRUE(w.ok()) << w.error();
        // The writer is moved into the app, which from here on owns the open file and has to close
        // it.
        app.sources.recorder.emplace(std::move(w).value());
        app.set_source(Source::Demo);
        // The demo is paced by the clock: without moving it, the frame would have no elapsed time
        // to fill with samples.
        fp.clock.advance(0.4);
        app.frame_io();
        // Noted while the app still exists, since the recorder goes away with it.
        written = app.sources.recorder->samples();
        ASSERT_GT(written, 0u);
    }
    auto back = read_wav(path);
    ASSERT_TRUE(back.ok()) << back.error();
    // The same count as before the release: the header covers all samples and none were lost on
    // closing.
    EXPECT_EQ(back.value().size(), written);
}

} // namespace
} // namespace zeb::test
