// The frame steps without drawing: time cap, demodulator settings,
// autosave, information lines, UTC formatting.
#include "app/app_env.h"

#include "app/model/word_rules.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <limits>

namespace zeb::test {
namespace {

// Every received sample passes through the recorder first, so its count is
// the number of samples the frame decoded.
void start_recording(RttyApp& app, const std::filesystem::path& path) {
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper, not
    // the test that called it.
    auto w = WavWriter::create(path);
    ASSERT_TRUE(w.ok()) << w.error();
    app.sources.recorder.emplace(std::move(w).value());
}

// The expected counts are elapsed time, capped at 0.5 s, times 11025 samples per second, with the
// fraction dropped: 0.5 s gives 5512.5, so 5512, and 0.25 s gives 2756. At x8 the factor applies
// before the fraction is dropped: 8 * 5512.5 is 44100, whereas 8 * 5512 would be 44096.
TEST(FrameTime, GeneratedAudioIsCappedAtHalfASecondButSoundCardAudioIsNot) {
    struct Case {
        const char* name;
        Source source;
        bool fast;
        double dt;
        std::size_t sound_card_pending;
        std::size_t expected;
    };
    const Case cases[] = {
        {"demo after a 2 s frame", Source::Demo, false, 2.0, 0, 5512},
        {"demo after a 0.25 s frame", Source::Demo, false, 0.25, 0, 2756},
        {"demo after exactly 0.5 s", Source::Demo, false, 0.5, 0, 5512},
        {"file at x8 after a 2 s frame", Source::File, true, 2.0, 0, 44100},
        {"sound card after a 2 s frame", Source::SoundCard, false, 2.0, 30000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDataDir dir;
        FakePlatform fp;
        RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
        ASSERT_NE(fp.audio.last_input, nullptr);
        // 100000 samples are more than the 44100 expected at x8, so the end of the file cannot be
        // what limits the count.
        app.sources.file_samples = FileAudio(std::vector<float>(100000, 0.0f));
        app.sources.fast = c.fast;
        app.set_source(c.source);
        start_recording(app, dir.root() / "count.wav");
        // 30000 samples are more than the cap allows and also more than the 22050 that fit in 2 s.
        // The count therefore shows that the frame takes whatever the card has pending, whatever
        // the elapsed time.
        fp.audio.last_input->pending.assign(c.sound_card_pending, 0.0f);

        fp.clock.advance(c.dt);
        app.frame_io();
        EXPECT_EQ(app.sources.recorder->samples(), c.expected);
        // The frame time moves to the present even when the step was capped. The time above 0.5 s
        // is dropped, not made up in later frames.
        EXPECT_EQ(app.last_frame, fp.clock.now());
    }
}

TEST(FrameTime, FramesWithoutElapsedTimeGenerateNothing) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    app.set_source(Source::Demo);
    start_recording(app, dir.root() / "count.wav");
    for (int i = 0; i < 5; ++i)
        app.frame_io();
    // The clock has not moved since the app was built, so five frames have zero elapsed time
    // between them and must produce no sample at all.
    EXPECT_EQ(app.sources.recorder->samples(), 0u);
    // Frames of 1/60 s add up to the elapsed time.
    for (int i = 0; i < 60; ++i) {
        fp.clock.advance(1.0 / 60.0);
        app.frame_io();
    }
    // One frame is worth 183.75 samples. Dropping the fraction in each of the 60 frames would give
    // 10980, 45 short of a second's 11025, so a tolerance of 60 accepts that loss but not a
    // missing frame.
    EXPECT_NEAR(static_cast<double>(app.sources.recorder->samples()), 11025.0, 60.0);
}

TEST(FrameDemod, SettingsReachTheDemodulatorInTheNextFrame) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    app.settings.demod.mark = 1800;
    app.settings.demod.shift = 425;
    app.settings.codeset = CodeSet::Ita2;
    app.settings.uos = false;
    // The settings were written straight into the struct, with no setter called. The frame step is
    // what carries them to the detector.
    app.frame_io();
    EXPECT_EQ(app.receiver.detector().settings().mark, 1800);
    EXPECT_EQ(app.receiver.detector().settings().shift, 425);
    // Comparing the whole struct also covers the demodulator fields this test leaves at their
    // defaults.
    EXPECT_TRUE(app.receiver.detector().settings() == app.settings.demod);
    EXPECT_EQ(app.receiver.detector().codeset(), CodeSet::Ita2);
    EXPECT_FALSE(app.receiver.detector().uos());

    // Code set and unshift-on-space are set every frame, changed or not.
    app.receiver.detector().set_code(CodeSet::Us, true);
    app.frame_io();
    EXPECT_EQ(app.receiver.detector().codeset(), CodeSet::Ita2);
    EXPECT_FALSE(app.receiver.detector().uos());
}

bool settings_file_exists(const ScopedDataDir& dir) {
    return std::filesystem::exists(dir.settings_file());
}

// The function returns a value, so it cannot use ASSERT. A file that does not parse fails the test
// through EXPECT, and the default settings let the caller carry on without touching an empty
// optional.
Settings settings_on_disk(const ScopedDataDir& dir) {
    auto s = settings_from_json(ScopedDataDir::read(dir.settings_file()));
    EXPECT_TRUE(s.has_value());
    return s.value_or(Settings{});
}

TEST(Autosave, WritesOnceJustOverThreeSecondsAfterAChange) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{});
    // Building the app must not write the settings file by itself, or the checks below could not
    // tell when the autosave wrote it.
    ASSERT_FALSE(settings_file_exists(dir));

    app.settings.my_call = "IK0XYZ";
    fp.clock.advance(3.0);
    app.frame_io();
    EXPECT_FALSE(settings_file_exists(dir)) << "3.0 s is not more than 3 s";

    // The clock now stands at 3.01 s, the first frame past the limit. The frame at exactly 3.0 s
    // wrote nothing because the comparison is strict.
    fp.clock.advance(0.01);
    app.frame_io();
    ASSERT_TRUE(settings_file_exists(dir));
    EXPECT_EQ(settings_on_disk(dir).my_call, "IK0XYZ");
    EXPECT_EQ(app.saved_json, settings_to_compact_json(app.settings));

    // Nothing changed: the next checks write nothing.
    std::filesystem::remove(dir.settings_file());
    // The file was just deleted, so a new write would bring it back. Each step of 3.5 s is over
    // the limit, which makes both frames due for a check.
    fp.clock.advance(3.5);
    app.frame_io();
    fp.clock.advance(3.5);
    app.frame_io();
    EXPECT_FALSE(settings_file_exists(dir));

    // A change just after a check waits for the next one.
    app.settings.my_name = "MARIO";
    // 2.0 s after the last check is too soon. The later 1.1 s brings the total to 3.1 s and the
    // change is written, so the frame in between does not restart the wait.
    fp.clock.advance(2.0);
    app.frame_io();
    EXPECT_FALSE(settings_file_exists(dir));
    fp.clock.advance(1.1);
    app.frame_io();
    ASSERT_TRUE(settings_file_exists(dir));
    EXPECT_EQ(settings_on_disk(dir).my_name, "MARIO");
}

// The program's exit keeps a change the autosave has not written yet, and
// writes nothing when nothing changed (nor in screenshot mode).
TEST(Autosave, TheExitWritesAChangeNotYetSaved) {
    struct Case {
        const char* what;
        bool screenshot;
        bool change;
        bool written;
    };
    const Case cases[] = {
        {"a change within the last 3 s", false, true, true},
        {"nothing changed", false, false, false},
        {"screenshot mode", true, true, false},
    };
    for (const Case& c : cases) {
        // The screenshot's path lies in a directory of its own, apart from the one searched for a
        // settings file.
        ScopedDataDir outer;
        ScopedDataDir dir;
        FakePlatform fp;
        RttyApp app(fp.platform(), c.screenshot ? screenshot_launch(outer.root() / "shot.png") : LaunchOptions{});
        if (c.change) app.settings.my_call = "IK0XYZ";
        // One second is short of the autosave's 3 s, so a file found afterwards can come from
        // finish() alone.
        fp.clock.advance(1.0);
        app.frame_io();
        app.finish();
        ASSERT_EQ(settings_file_exists(dir), c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(settings_on_disk(dir).my_call, "IK0XYZ") << c.what;
        }
    }
}

TEST(Autosave, NeverWritesInScreenshotMode) {
    ScopedDataDir outer;
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), screenshot_launch(outer.root() / "shot.png"));
    app.settings.my_call = "IK0XYZ";
    // Each step of 4 s is past the autosave limit, so three writes would be due in a normal
    // launch.
    for (int i = 0; i < 3; ++i) {
        fp.clock.advance(4.0);
        app.frame_io();
    }
    EXPECT_FALSE(settings_file_exists(dir));
    EXPECT_FALSE(std::filesystem::exists(dir.log_file()));
}

TEST(Autosave, ContestFromTheCommandLineIsWrittenOnlyWithAnotherChange) {
    ScopedDataDir dir;
    FakePlatform fp;
    LaunchOptions launch;
    launch.contest = true;
    RttyApp app(fp.platform(), launch);
    ASSERT_TRUE(app.settings.contest_mode);

    // The contest flag from the launch options is already in the settings, yet it does not count
    // as a change: a due check writes nothing.
    fp.clock.advance(4.0);
    app.frame_io();
    EXPECT_FALSE(settings_file_exists(dir));

    // A change to another field makes the next check write the settings as a whole, and the
    // contest flag goes to disk with it.
    app.settings.my_qth = "ROMA";
    fp.clock.advance(4.0);
    app.frame_io();
    ASSERT_TRUE(settings_file_exists(dir));
    const Settings disk = settings_on_disk(dir);
    EXPECT_TRUE(disk.contest_mode);
    EXPECT_EQ(disk.my_qth, "ROMA");
}

std::vector<Line> lines_of(std::size_t n, bool last_empty) {
    std::vector<Line> lines(n);
    for (std::size_t i = 0; i < n; ++i)
        lines[i].segments.push_back({Kind::Rx, "riga " + std::to_string(i)});
    // An empty last line is what text ending in a line break leaves behind. The test on n matters
    // because back() on an empty vector is undefined.
    if (last_empty && n > 0) lines.back().segments.clear();
    return lines;
}

// The message takes the last line if that is empty, otherwise a new one, and a fresh empty line
// follows. Above 3000 lines the oldest 500 go: 3000 with the last empty become 3001, then 2501;
// 3000 with text in the last become 3002, then 2502. 2999 with text reach 3001 and are cut as
// well.
TEST(InfoLines, MessageIsALineOfItsOwnWithinTheLineBound) {
    struct Case {
        const char* name;
        std::vector<Line> before;
        std::size_t size_after;
        std::size_t dropped; // oldest lines removed
    };
    const Case cases[] = {
        {"no lines at all", {}, 2, 0},
        {"one empty line", lines_of(1, true), 2, 0},
        {"decoded text without a line end", lines_of(1, false), 3, 0},
        {"after a finished line", lines_of(2, true), 3, 0},
        {"3000 lines, the last empty", lines_of(3000, true), 2501, 500},
        {"3000 lines, the last holding text", lines_of(3000, false), 2502, 500},
        {"2999 lines, the last holding text", lines_of(2999, false), 2501, 500},
    };
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.rx_text.lines = c.before;
        app.rx_text.info("File caricato");
        // This must stop the test on a wrong size, since the lines below index from size() - 2,
        // which would wrap around on fewer than two lines.
        ASSERT_EQ(app.rx_text.lines.size(), c.size_after);
        // The message sits alone on the last-but-one line, the last is empty.
        const Line& msg = app.rx_text.lines[app.rx_text.lines.size() - 2];
        ASSERT_EQ(msg.segments.size(), 1u);
        EXPECT_EQ(msg.segments[0].kind, Kind::Info);
        EXPECT_EQ(msg.segments[0].text, "File caricato");
        EXPECT_TRUE(app.rx_text.lines.back().empty());
        // Earlier text is kept as it was, minus the oldest lines.
        if (c.before.size() > c.dropped && !c.before[c.dropped].empty()) {
            EXPECT_EQ(app.rx_text.lines[0].text(), c.before[c.dropped].text());
        }

        // Decoded text after it starts on the fresh line.
        push_text(app.rx_text.lines, Kind::Rx, "CQ");
        EXPECT_EQ(app.rx_text.lines.back().text(), "CQ");
        EXPECT_EQ(app.rx_text.lines[app.rx_text.lines.size() - 2].text(), "File caricato");
    }
}

// The day boundary checks by hand: 1797638400 is exactly 20806 days of 86400 s, so one second less
// is 23:59:59. 1797585300 lies 53100 s before that midnight, which is 14 h 45 min, hence 09:15.
TEST(FormatUtc, StrftimeFormsInUtc) {
    using namespace std::chrono;
    struct Case {
        std::int64_t unix_seconds;
        const char* fmt;
        const char* expected;
    };
    const Case cases[] = {
        {1797585300, "%H:%M:%S UTC", "09:15:00 UTC"},
        {1797585300, "%Y%m%d-%H%M", "20261218-0915"},
        {0, "%Y-%m-%d %H:%M:%S", "1970-01-01 00:00:00"},
        {1797638399, "%H:%M:%S", "23:59:59"}, // last second of the day
        {1797585300, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(format_utc(system_clock::time_point(seconds(c.unix_seconds)), c.fmt), c.expected);
    }
}

} // namespace
} // namespace zeb::test

namespace zeb::test {
namespace {

// A save dialog left open for 5 s of frames: the demo goes on being decoded,
// and the export happens when the operator answers.
TEST(FileDialog, FramesGoOnWhileADialogIsOpen) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    app.logbook.log = some_log(1);
    app.set_source(Source::Demo);
    fp.dialogs.hold = true;
    // The answer is queued beforehand, but hold keeps the dialog from delivering it until the test
    // lets go.
    fp.dialogs.replies.push_back(dir.root() / "registro.adi");
    export_adif(app.logbook, app.settings, app.platform, app.messages);
    ASSERT_TRUE(fp.dialogs.busy());
    const std::size_t before = all_text(app.rx_text.lines).size();
    for (int i = 0; i < 5 * 60; ++i) {
        fp.clock.advance(1.0 / 60.0);
        app.frame_io();
    }
    // At 45 baud a character of 7.5 bits takes about a sixth of a second, so 5 s carry some 30
    // characters. Asking for more than 20 leaves room for the decoder to find its start.
    EXPECT_GT(all_text(app.rx_text.lines).size(), before + 20); // 5 s of 45-baud text
    EXPECT_FALSE(std::filesystem::exists(dir.root() / "registro.adi"));
    fp.dialogs.hold = false;
    fp.clock.advance(1.0 / 60.0);
    // Releasing the dialog is not enough: its answer is picked up by a frame, and that frame
    // writes the file and sets the message.
    app.frame_io();
    EXPECT_FALSE(fp.dialogs.busy());
    EXPECT_TRUE(std::filesystem::exists(dir.root() / "registro.adi"));
    EXPECT_EQ(app.messages.latest(), "Esportati 1 QSO in ADIF");
}

TEST(FileDialog, ADialogThatCannotOpenIsSaidInTheStatusLine) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    fp.dialogs.start_error = "Finestra di dialogo non disponibile: zenity non è installato";
    const std::function<void()> ops[] = {
        [&] { app.open_file(); },
        [&] { toggle_record(app.sources, app.platform, app.messages); },
        [&] { save_text(app.rx_text, app.platform, app.messages); },
        [&] { export_adif(app.logbook, app.settings, app.platform, app.messages); },
        [&] { export_cabrillo(app.logbook, app.settings, app.platform, app.messages); },
    };
    for (const auto& op : ops) {
        // The five operations report the same text, so without clearing first the message of one
        // would let the next pass in silence.
        app.messages.clear_all();
        op();
        EXPECT_EQ(app.messages.latest(), fp.dialogs.start_error);
    }
}

TEST(FileDialog, OnlyOneAtATime) {
    ScopedDataDir dir;
    FakePlatform fp;
    RttyApp app(fp.platform(), LaunchOptions{}, Settings{});
    // No reply is queued and the dialog is held, so the export's dialog is still open when
    // open_file() asks for another.
    fp.dialogs.hold = true;
    export_adif(app.logbook, app.settings, app.platform, app.messages);
    app.open_file();
    EXPECT_EQ(app.messages.latest(), "Una finestra di dialogo è già aperta");
    EXPECT_EQ(fp.dialogs.calls.size(), 2u); // asked, and refused by the open one
}

} // namespace
} // namespace zeb::test
