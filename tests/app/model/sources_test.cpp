// Receive sources, the demo generator and its noise, WAV playback and recording.
#include "app/model/rx_support.h"
#include "wav/wav_fixture.h"
#include "support/test_os.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include <sys/stat.h>

namespace zeb {
// Puts a recorder near the size limit without writing gigabytes.
struct WavWriterTestAccess {
    // Moves the sample counter and nothing else: the bytes already on disk stay, so the count and
    // the file's real length differ from here on.
    static void set_samples(WavWriter& w, std::uint32_t n) { w.samples_ = n; }
};
} // namespace zeb

namespace zeb::test {
namespace {

// At 11025 samples a second one frame is 183.75 samples, which a step cuts to 183; many counts
// below build on that.
constexpr double FRAME = 1.0 / 60.0;

// Advances the state in place and returns that same new state, so the last output and the state
// are equal. A state of 0 stays 0.
std::uint64_t xorshift(std::uint64_t& x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// An app recording into `home`, so the recorder counts what reached the pipeline.
void start_recording(RttyApp& app, FakePlatform& fp, const std::filesystem::path& path) {
    // The reply has to be waiting before toggle_record opens its dialog. With a recorder already
    // running the same call would stop it instead.
    fp.dialogs.replies.push_back(path);
    toggle_record(app.sources, app.platform, app.messages);
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(app.sources.recorder.has_value());
}

// Finishes the file before handing back its path, so that a reader finds a complete header. EXPECT
// is used because ASSERT cannot leave a function that returns a value.
std::filesystem::path write_wav(const std::filesystem::path& path, const std::vector<float>& s) {
    auto w = WavWriter::create(path);
    EXPECT_TRUE(w.ok());
    w.value().write(s);
    w.value().finish();
    return path;
}

// ---------------------------------------------------------------- noise

TEST(Noise, XorshiftBoxMullerFromTheSharedState) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    ASSERT_EQ(app->sources.noise_rng, 12345u);
    std::uint64_t x = 12345;
    for (int i = 0; i < 5; ++i) {
        // Each Gaussian value uses up two generator outputs, and their order matters: the first
        // sets the radius, the second the angle.
        const std::uint64_t x1 = xorshift(x), x2 = xorshift(x);
        // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly; divided by 2^53
        // they give a value from 0 up to, but not including, 1.
        const double u1 = std::max(static_cast<double>(x1 >> 11) / 9007199254740992.0, 1e-12);
        const double u2 = static_cast<double>(x2 >> 11) / 9007199254740992.0;
        const double want = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
        EXPECT_DOUBLE_EQ(app->sources.gaussian(), want);
        EXPECT_EQ(app->sources.noise_rng, x) << "the state keeps the second output";
    }
}

TEST(Noise, IsStandardNormal) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    const int n = 200000;
    double sum = 0, sq = 0;
    int beyond3 = 0;
    for (int i = 0; i < n; ++i) {
        const double g = app->sources.gaussian();
        sum += g;
        sq += g * g;
        beyond3 += std::abs(g) > 3;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(sq / n, 1.0, 0.02);
    EXPECT_NEAR(beyond3 / static_cast<double>(n), 0.0027, 0.0008);
}

TEST(Noise, ZeroStateStillGivesFiniteValues) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->sources.noise_rng = 0; // u1 is raised to 1e-12 instead of taking log(0)
    // The zero state never changes, so each call sees u1 = 1e-12 and u2 = 0 and yields sqrt(-2 ln
    // 1e-12), about 7.43: large, but finite.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(app->sources.gaussian()));
}

// ---------------------------------------------------------------- demo

TEST(Demo, StartsWithRyThenTheCall) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->set_source(Source::Demo);
    // Two characters of 7 queue entries each. They are there before any step has run, so switching
    // the source starts the modulator by itself.
    EXPECT_EQ(app->sources.demo_mod.bits.size(), 14u) << "two LTRS from start";
    EXPECT_EQ(app->sources.demo_mod.mark, 2131);
    EXPECT_EQ(app->sources.demo_index, 0u);
    // 660 steps of 183 samples are 120780 samples, nearly 11 s of signal: enough for the two texts
    // looked for below.
    for (int i = 0; i < 60 * 11; ++i) app->receive_step(FRAME);
    const std::string text = all_text(*app);
    EXPECT_NE(text.find("RYRYRYRYRYRY\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CQ CQ CQ DE Q0DEMO Q0DEMO Q0DEMO PSE K\n"), std::string::npos) << text;
    EXPECT_LT(text.find("RYRYRYRYRYRY"), text.find("CQ CQ CQ"));
    // The call goes out three times in the CQ text but is listed once.
    EXPECT_EQ(app->rx_text.calls, std::vector<std::string>{"Q0DEMO"});
}

TEST(Demo, ContestTableFollowsContestMode) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->settings.contest_mode = true;
    app->set_source(Source::Demo);
    for (int i = 0; i < 60 * 14; ++i) app->receive_step(FRAME);
    const std::string text = all_text(*app);
    EXPECT_NE(text.find("CQ TEST Q0DEMO Q0DEMO CQ\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Q9TEST 599 012 012 Q9TEST"), std::string::npos) << text;
}

TEST(Demo, TextsContinueAcrossSwitchesWhileTheGeneratorRestarts) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->settings.demo_noise = 0;
    // Without noise the decoded text depends on the generator alone.
    app->set_source(Source::Demo);
    // RYRY... is sent and the CQ text queued, then the operator leaves.
    while (app->sources.demo_index < 2) app->receive_step(FRAME);
    // One more second sends just the first few characters of the CQ text, so its closing "PSE K"
    // cannot have been decoded before the switch.
    for (int i = 0; i < 60; ++i) app->receive_step(FRAME);
    app->set_source(Source::SoundCard);
    // A value the restart must overwrite; left as it was, the phase check below could pass by
    // chance.
    app->sources.demo_mod.phase = 1.0; // whatever the old state was
    app->set_source(Source::Demo);
    // The index survives the switch and already points past the interrupted text, so the third
    // text comes next, after two fresh LTRS.
    EXPECT_EQ(app->sources.demo_index, 2u);
    EXPECT_EQ(app->sources.demo_mod.bits.size(), 14u);
    EXPECT_EQ(app->sources.demo_mod.phase, 0.0);
    EXPECT_FALSE(app->sources.demo_mod.level.has_value());

    for (int i = 0; i < 60 * 9; ++i) app->receive_step(FRAME);
    const std::string text = all_text(*app);
    EXPECT_EQ(text.find("PSE K"), std::string::npos) << "the interrupted text is not resumed";
    EXPECT_NE(text.find("Q9TEST DE Q0DEMO GM ES TNX FER CALL\n"), std::string::npos) << text;
}

TEST(Demo, NoiseLevelSetsTheSpread) {
    struct Case {
        float noise;
        double sigma;
    };
    // The expected sigma is 0.35 times the noise setting: 0.25 gives 0.0875 and 1.5 gives 0.525.
    for (Case c : {Case{0.0f, 0.0}, Case{0.25f, 0.0875}, Case{1.5f, 0.525}}) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        app->settings.demo_noise = c.noise;
        app->set_source(Source::Demo);
        // The copy has to be taken before demo() runs, because generating samples advances the
        // modulator; from the same state it yields the same tones.
        Modulator clean = app->sources.demo_mod; // replayed: the clean part of the signal
        // A block of exactly FFT_SIZE samples fills the ring once and brings its position back to
        // 0, so ring[i] is sample i of the block.
        app->receive_block(app->sources.demo(FFT_SIZE, app->settings));
        // The spectrum's ring now holds exactly the samples the receiver got.
        ASSERT_EQ(app->receiver.spectrum.pos, 0u);
        bool queued = false;
        double sq = 0;
        for (std::size_t i = 0; i < FFT_SIZE; ++i) {
            // The replay must queue the text at the same sample as the generator does, when fewer
            // than 7 bits are left; a different moment would shift the tones and show up as noise.
            if (clean.bits.size() < 7 && !queued) clean.queue_text("RYRYRYRYRYRY\n"), queued = true;
            // 0.35 is the amplitude of the demo's clean signal; what remains after subtracting it
            // is the added noise.
            const double d = app->receiver.spectrum.ring[i] - 0.35 * clean.next();
            sq += d * d;
        }
        // The 1e-6 allows for float rounding when the noise is 0, where a purely relative
        // tolerance would be 0 too.
        EXPECT_NEAR(std::sqrt(sq / FFT_SIZE), c.sigma, 1e-6 + c.sigma * 0.05) << c.noise;
    }
}

TEST(Demo, ScreenshotStartUpDecodesNineSeconds) {
    FakePlatform fp;
    // No step is run in this test: with a screenshot asked for, the constructor itself sends the
    // demo through the receiver, and the text is there when make_app returns.
    auto app = make_app(fp, Settings{}, screenshot_to("/tmp/zeb-rx-unused.png"));
    EXPECT_EQ(app->sources.source, Source::Demo);
    EXPECT_EQ(fp.audio.input_opens, 0);
    const std::string text = all_text(*app);
    EXPECT_NE(text.find("RYRYRYRYRYRY\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CQ CQ CQ DE Q0DEMO"), std::string::npos) << text;
    // All 99225 samples went through the receiver.
    EXPECT_EQ(app->receiver.spectrum.pos, 99225u % FFT_SIZE);
    EXPECT_EQ(app->logbook.qso.call, "Q0DEMO");
    EXPECT_FALSE(std::filesystem::exists("/tmp/zeb-rx-unused.png"));
}

// ---------------------------------------------------------------- frame steps

TEST(Sources, CatchUpIsCappedAtHalfASecond) {
    struct Case {
        Source source;
        bool fast;
        double dt;
        std::uint32_t samples;
    };
    // Half a second is 5512.5 samples, cut to 5512. Fast play multiplies by 8 before cutting: 8 ×
    // 5512.5 = 44100 and 8 × 183.75 = 1470, where multiplying the cut values would give 44096 and
    // 1464. A negative time counts as none.
    const std::vector<Case> cases = {
        {Source::Demo, false, 2.0, 5512},   {Source::Demo, false, FRAME, 183},
        {Source::Demo, false, 0.0, 0},      {Source::File, false, 2.0, 5512},
        {Source::File, true, 2.0, 44100},   {Source::File, true, FRAME, 1470},
        {Source::File, false, FRAME, 183},  {Source::File, false, -1.0, 0},
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        // Longer than the largest step of 44100, so the end of the file never shortens a case.
        app->sources.file_samples = FileAudio(std::vector<float>(100000, 0.1f));
        app->sources.fast = c.fast;
        app->set_source(c.source);
        // Started after the source is chosen and just before the single step, so the recorder's
        // count is that step's samples.
        start_recording(*app, fp, home.root() / "r.wav");
        app->receive_step(c.dt);
        EXPECT_EQ(app->sources.recorder->samples(), c.samples) << static_cast<int>(c.source) << " dt " << c.dt;
        if (c.source == Source::File) {
            EXPECT_EQ(app->sources.file_pos, c.samples);
        }
    }
}

TEST(Sources, SoundCardHandsOverEverythingCaptured) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    if (!app->sources.input) app->open_input();
    ASSERT_NE(fp.audio.last_input, nullptr);
    fp.audio.last_input->pending.assign(30000, 0.2f); // more than the 0.5 s cap
    start_recording(*app, fp, home.root() / "r.wav");
    // The time passed here would allow just 183 samples. For the sound card the amount captured
    // decides instead, or the backlog would grow whenever a frame is late.
    app->receive_step(FRAME);
    EXPECT_EQ(app->sources.recorder->samples(), 30000u);
    EXPECT_TRUE(fp.audio.last_input->pending.empty());
}

TEST(Sources, TransmittingWithoutLoopTestDiscardsTheInput) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    if (!app->sources.input) app->open_input();
    start_recording(*app, fp, home.root() / "r.wav");
    app->tx.transmitting = true;
    fp.audio.last_input->pending.assign(5000, 0.2f);
    const std::vector<float> sent(183, 0.5f);
    app->receive_step(FRAME, TxStep{sent, false, {}, false, {}});
    EXPECT_EQ(app->sources.recorder->samples(), 0u);
    // The captured samples are dropped, not left waiting; otherwise the own signal would be
    // decoded as soon as the transmission ends.
    EXPECT_TRUE(fp.audio.last_input->pending.empty());
    // Afterwards decoding resumes with what is captured from then on, once
    // the tail of the own transmission has passed.
    app->tx.transmitting = false;
    // The first TX_TAIL_HOLD samples after transmitting are held back, so 700 get through. The
    // hold is then used up, and the next 300 pass whole, making 1000.
    fp.audio.last_input->pending.assign(TX_TAIL_HOLD + 700, 0.2f);
    app->receive_step(FRAME);
    EXPECT_EQ(app->sources.recorder->samples(), 700u);
    fp.audio.last_input->pending.assign(300, 0.2f);
    app->receive_step(FRAME);
    EXPECT_EQ(app->sources.recorder->samples(), 1000u);
}

TEST(Sources, LoopTestDecodesTheOwnSignalWithALittleNoise) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    start_recording(*app, fp, home.root() / "r.wav");
    app->tx.transmitting = true;
    app->tx.loop_test = true;
    const std::vector<float> sent(4000, 0.5f);
    app->receive_step(FRAME, TxStep{sent, true, {}, false, {}}); // the loop test's source
    // The second call stops the recording and completes the file, which must happen before it is
    // read.
    toggle_record(app->sources, app->platform, app->messages);
    auto r = read_wav(home.root() / "r.wav");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().size(), 4000u);
    double sum = 0, sq = 0;
    for (float v : r.value()) sum += v, sq += (v - 0.4) * (v - 0.4);
    // A constant 0.5 arrives as 0.4 on average, so the loop scales the signal by 0.8; the noise
    // around that has a sigma of 0.02.
    EXPECT_NEAR(sum / 4000, 0.4, 0.002);
    EXPECT_NEAR(std::sqrt(sq / 4000), 0.02, 0.002);
}

TEST(Sources, FilePlaysToItsEndAndStops) {
    struct Case {
        bool fast;
        int frames;
    };
    // 10 s: 110250 / 183 and 110250 / 1470 frames.
    for (Case c : {Case{false, 603}, Case{true, 75}}) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        app->sources.file_samples = FileAudio(std::vector<float>(110250, 0.0f));
        app->sources.fast = c.fast;
        app->set_source(Source::File);
        int frames = 0;
        // The frame limit turns a position that stops advancing into a failed check instead of an
        // endless loop.
        while (app->sources.file_pos < app->sources.file_samples.size() && frames < 10000) {
            app->receive_step(FRAME);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        // A step at the end neither moves the position nor changes the source, which is what lets
        // a rewind play the file again.
        app->receive_step(FRAME);
        EXPECT_EQ(app->sources.file_pos, 110250u);
        EXPECT_EQ(app->sources.source, Source::File);
        app->sources.file_pos = 0; // "Da capo"
        app->receive_step(FRAME);
        EXPECT_EQ(app->sources.file_pos, c.fast ? 1470u : 183u);
    }
}

TEST(Sources, FileDecodesLikeTheSignalItHolds) {
    TempHome home;
    std::vector<float> s = quiet(0.3);
    append(s, rtty("CQ DE Q9TEST K\n"));
    const auto path = write_wav(home.root() / "cq.wav", s);
    FakePlatform fp;
    auto app = make_app(fp);
    // Unlike the test above, which sets the samples directly, this one goes through the dialog,
    // the file on disk and its reader.
    fp.dialogs.replies.push_back(path);
    app->open_file();
    while (app->sources.file_pos < app->sources.file_samples.size()) app->receive_step(FRAME);
    EXPECT_NE(all_text(*app).find("CQ DE Q9TEST K\n"), std::string::npos) << all_text(*app);
}

// The file source reads the file as it plays: what reaches the receiver (and
// so the recording) is the file's audio in order, through "Veloce ×8" and
// "Da capo", as if the whole file had been read first.
TEST(Sources, FilePlaysFromDiskExactlyWithFastAndDaCapo) {
    TempHome home;
    test::Bytes pcm;
    std::uint64_t x = 99;
    // The shift keeps the top 14 bits, so the samples run from 0 to 16383, well inside the 16-bit
    // range. Left and right values alternate, hence the factor 2.
    for (int i = 0; i < 2 * 44100 * 3; ++i) test::put_le(pcm, (x = xorshift(x)) >> 50, 2); // 3 s of stereo noise
    const auto path = home.root() / "rumore.wav";
    const test::Bytes bytes = test::riff({test::fmt(1, 2, 44100, 16), test::data(pcm)});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Reading the whole file at once gives the reference. 132300 stereo frames at 44100 Hz become
    // 33075 samples at a quarter of that rate.
    const auto whole = read_wav(path).value();
    ASSERT_EQ(whole.size(), 33075u);

    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    ASSERT_EQ(app->sources.file_samples.size(), whole.size());
    start_recording(*app, fp, home.root() / "r.wav");
    for (int i = 0; i < 10; ++i) app->receive_step(FRAME);
    app->sources.fast = true;
    for (int i = 0; i < 3; ++i) app->receive_step(FRAME);
    // Ten normal steps and three fast ones: 1830 + 4410 = 6240 samples played before the rewind.
    const std::size_t first = app->sources.file_pos;
    ASSERT_EQ(first, 10 * 183u + 3 * 1470u);
    app->sources.file_pos = 0; // "Da capo"
    // Fast play is still on and the same recording keeps running, so the complete file is added
    // after the 6240 samples.
    for (int frames = 0; app->sources.file_pos < whole.size() && frames < 1000; ++frames) app->receive_step(FRAME);
    toggle_record(app->sources, app->platform, app->messages);

    // The expected recording is the start of the file up to the rewind, followed by the file from
    // its beginning.
    std::vector<float> played(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(first));
    played.insert(played.end(), whole.begin(), whole.end());
    const auto recorded = read_wav(home.root() / "r.wav").value();
    ASSERT_EQ(recorded.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_NEAR(recorded[i], played[i], 1.01 / 32768) << i; // the recording's 16 bits
}

// Read whole and converted, a gigabyte of 8-bit audio at 1 kHz would need
// some 44 GB; read as it plays it opens at once and plays.
TEST(Sources, HugeFileOpensAndPlays) {
    TempHome home;
    const auto path = home.root() / "lungo.wav";
    // The data chunk claims nearly 4 GB, more than the file will hold; the length expected below
    // follows from the file's real size.
    const test::Bytes head = test::riff({test::fmt(1, 1, 1000, 8), {"data", {}, 0xFFFFFFF0u, false}});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    std::filesystem::resize_file(path, 1'000'000'000); // a hole: no disk used
    FakePlatform fp;
    auto app = make_app(fp);
    app->messages.clear_all();
    fp.dialogs.replies.push_back(path);
    app->open_file();
    EXPECT_EQ(app->messages.latest(), "");
    ASSERT_EQ(app->sources.source, Source::File);
    // 999999956 one-byte samples at 1 kHz become about 11 thousand million at 11025 Hz, beyond 32
    // bits, so the count needs 64.
    EXPECT_EQ(app->sources.file_samples.size(), (std::uint64_t{1'000'000'000} - 44) * 11025 / 1000);
    app->sources.fast = true;
    for (int i = 0; i < 5; ++i) app->receive_step(FRAME);
    EXPECT_EQ(app->sources.file_pos, 5 * 1470u);
}

// A file cut short on disk while it plays ends where it now ends.
TEST(Sources, FileCutShortWhilePlayingEndsThere) {
    TempHome home;
    const auto path = write_wav(home.root() / "corto.wav", std::vector<float>(20000, 0.25f));
    FakePlatform fp;
    auto app = make_app(fp);
    app->messages.clear_all();
    fp.dialogs.replies.push_back(path);
    app->open_file();
    app->receive_step(FRAME);
    // Leaves the 44-byte header and 5000 two-byte samples. The 183 samples already played lie
    // before the cut.
    std::filesystem::resize_file(path, 44 + 2 * 5000);
    // 100 steps could play 18300 samples, so the new end is certainly reached.
    for (int i = 0; i < 100; ++i) app->receive_step(FRAME);
    EXPECT_EQ(app->sources.file_pos, 5000u);
    // The size shrinks to what was really there, so that position and size agree and the file
    // counts as finished.
    EXPECT_EQ(app->sources.file_samples.size(), 5000u);
    EXPECT_EQ(app->messages.latest(), "Fine del file corto.wav"); // an end, not a read error
}

// The file's end reads as the end: the signal indicator at rest and a
// status line, though its last block was a strong signal.
TEST(Sources, FileEndBringsTheLevelToRestAndSaysSo) {
    TempHome home;
    std::vector<float> s = quiet(0.3);
    append(s, rtty("RYRYRYRYRYRYRYRYRYRYRYRY"));
    const auto path = write_wav(home.root() / "ry.wav", s);
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    bool open_before_end = false;
    while (app->sources.file_pos < app->sources.file_samples.size()) {
        // Read before each step, so after the loop it holds the squelch state from just before the
        // step that reached the end.
        open_before_end = app->receiver.detector().squelch_open();
        app->receive_step(FRAME);
    }
    EXPECT_TRUE(open_before_end) << "the fixture's signal never opened the squelch";
    EXPECT_FALSE(app->receiver.detector().squelch_open());
    // Exactly 0 means the level was reset at the end; a level merely fading out would still be
    // above it.
    EXPECT_EQ(app->receiver.detector().squelch_level(), 0.0);
    EXPECT_EQ(app->messages.latest(), "Fine del file ry.wav");
    app->messages.clear_all();
    app->receive_step(FRAME); // said once
    EXPECT_EQ(app->messages.latest(), "");
}

TEST(Sources, SwitchEffects) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    if (!app->sources.input) app->open_input();
    // Start-up may already have opened the input, so later checks compare with this count and not
    // with a fixed number.
    const int opens = fp.audio.input_opens;

    // Leaving the sound card throws away what was captured so far.
    fp.audio.last_input->pending.assign(1000, 0.1f);
    app->set_source(Source::Demo);
    EXPECT_TRUE(fp.audio.last_input->pending.empty());

    // Back to the sound card with the input open: no reopening, and the
    // backlog captured meanwhile reaches the receiver in the next frame.
    fp.audio.last_input->pending.assign(800, 0.1f);
    app->set_source(Source::SoundCard);
    EXPECT_EQ(fp.audio.input_opens, opens);
    EXPECT_EQ(fp.audio.last_input->pending.size(), 800u);
    app->receive_step(FRAME);
    EXPECT_TRUE(fp.audio.last_input->pending.empty());

    // Back to the sound card without an input: it is opened.
    app->set_source(Source::File);
    // Dropped while another source is active, so that the switch back finds no input and has to
    // open one.
    app->sources.input.reset();
    app->set_source(Source::SoundCard);
    EXPECT_EQ(fp.audio.input_opens, opens + 1);
    EXPECT_TRUE(app->sources.input != nullptr);

    // Choosing the current source again changes nothing.
    app->set_source(Source::Demo);
    // A marker: restarting the generator would set the phase back to 0.
    app->sources.demo_mod.phase = 1.0;
    app->set_source(Source::Demo);
    EXPECT_EQ(app->sources.demo_mod.phase, 1.0);
}

// ---------------------------------------------------------------- open_file

TEST(OpenFile, LoadsAndAnnounces) {
    TempHome home;
    const auto path = write_wav(home.root() / "prova 1.wav", std::vector<float>(5000, 0.25f));
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    ASSERT_EQ(fp.dialogs.calls.size(), 1u);
    EXPECT_FALSE(fp.dialogs.calls[0].save);
    EXPECT_EQ(fp.dialogs.calls[0].filter.name, "Registrazione WAV");
    EXPECT_EQ(fp.dialogs.calls[0].filter.extensions, std::vector<std::string>{"wav"});
    EXPECT_EQ(app->sources.source, Source::File);
    EXPECT_EQ(app->sources.file_name, "prova 1.wav");
    EXPECT_EQ(app->sources.file_samples.size(), 5000u);
    EXPECT_EQ(app->sources.file_pos, 0u);
    const auto info = segments_of(*app, Kind::Info);
    EXPECT_EQ(info.back(), "Riproduzione del file prova 1.wav");
    // The information line has been closed, so received text starts on a line of its own.
    EXPECT_TRUE(app->rx_text.lines.back().empty());
}

TEST(OpenFile, NamesOutsideAsciiAreShownWhole) {
    TempHome home;
    // The literal is UTF-8, and utf8_path turns it into a path without relying on the system's
    // narrow character set.
    const auto path = write_wav(home.root() / utf8_path("città ü.wav"), std::vector<float>(10, 0.0f));
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    EXPECT_EQ(app->sources.file_name, "città ü.wav");
}

#ifndef _WIN32 // Windows names are UTF-16 and cannot hold invalid bytes
TEST(OpenFile, InvalidNameBytesAreReplaced) {
    TempHome home;
    // The byte FF cannot occur in valid UTF-8. It should come out as U+FFFD, whose UTF-8 form is
    // the three bytes EF BF BD.
    const auto path = write_wav(home.root() / "a\xff.wav", std::vector<float>(10, 0.0f));
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    EXPECT_EQ(app->sources.file_name, "a\xEF\xBF\xBD.wav");
}
#endif

TEST(OpenFile, EmptyWavLoadsAndYieldsNothing) {
    TempHome home;
    const auto path = write_wav(home.root() / "vuoto.wav", {});
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(path);
    app->open_file();
    EXPECT_EQ(app->sources.source, Source::File);
    EXPECT_TRUE(app->sources.file_samples.empty());
    EXPECT_EQ(segments_of(*app, Kind::Info).back(), "Riproduzione del file vuoto.wav");
    start_recording(*app, fp, home.root() / "r.wav");
    // Steps of half a second ask for the largest amount a step allows, and still nothing may come
    // out of a file whose end is its start.
    for (int i = 0; i < 10; ++i) app->receive_step(0.5);
    EXPECT_EQ(app->sources.recorder->samples(), 0u);
    EXPECT_EQ(app->sources.file_pos, 0u);
}

TEST(OpenFile, CancelAndFailureKeepTheState) {
    TempHome home;
    const auto good = write_wav(home.root() / "buono.wav", std::vector<float>(20000, 0.1f));
    const auto bad = home.root() / "rotto.wav";
    std::ofstream(bad) << "questo non e un file audio";
    struct Case {
        std::optional<std::filesystem::path> reply;
        std::string status;
    };
    // An empty status stands for a cancelled dialog. For the missing file just the prefix is
    // given, as the reason after it comes from the system; the last check makes sure there is one.
    std::vector<Case> cases = {
        {std::nullopt, ""},
        {bad, "Impossibile aprire il file: non è un file WAV"},
        {home.root() / "manca.wav", "Impossibile aprire il file: "},
    };
    // Neither waited on nor read until the memory runs out.
    for (const auto& p : test::special_files(home.root())) {
        cases.push_back({p, "Impossibile aprire il file: non è un file regolare"});
    }
    for (const auto& c : cases) {
        FakePlatform fp;
        auto app = make_app(fp);
        app->messages.clear_all();
        fp.dialogs.replies.push_back(good);
        app->open_file();
        // One step moves the position to 183, so a failed opening that rewound or replaced the
        // good file would be noticed.
        app->receive_step(FRAME);
        app->set_source(Source::Demo);
        // Counted after the switch to the demo. No step follows, so a further line could come from
        // open_file alone.
        const auto lines = app->rx_text.lines.size();
        fp.dialogs.replies.push_back(c.reply);
        app->open_file();
        EXPECT_EQ(app->sources.source, Source::Demo);
        EXPECT_EQ(app->sources.file_name, "buono.wav");
        EXPECT_EQ(app->sources.file_samples.size(), 20000u);
        EXPECT_EQ(app->sources.file_pos, 183u);
        EXPECT_EQ(app->rx_text.lines.size(), lines) << "no information line";
        if (c.status.empty()) {
            EXPECT_EQ(app->messages.latest(), "");
        } else {
            EXPECT_EQ(app->messages.latest().rfind(c.status, 0), 0u) << app->messages.latest();
        }
        if (c.reply && !c.status.empty()) {
            EXPECT_GT(app->messages.latest().size(), std::string("Impossibile aprire il file: ").size());
        }
    }
}

// ---------------------------------------------------------------- recording

TEST(Recording, TwentySecondsOfDemoThroughTheFrameLoop) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->set_source(Source::Demo);
    fp.dialogs.replies.push_back(home.root() / "demo.wav");
    toggle_record(app->sources, app->platform, app->messages);
    ASSERT_EQ(fp.dialogs.calls.size(), 1u);
    EXPECT_TRUE(fp.dialogs.calls[0].save);
    EXPECT_EQ(fp.dialogs.calls[0].filter.name, "WAV");
    EXPECT_EQ(fp.dialogs.calls[0].filter.extensions, std::vector<std::string>{"wav"});
    EXPECT_EQ(fp.dialogs.calls[0].proposed, "rtty-20261218-0915.wav");
    ASSERT_TRUE(app->sources.recorder.has_value());
    // 1200 turns of 1/60 s make 20 s. The clock has to move before frame_io, which takes the time
    // passed from it.
    for (int i = 0; i < 1200; ++i) {
        fp.clock.advance(FRAME);
        app->frame_io();
    }
    toggle_record(app->sources, app->platform, app->messages);
    EXPECT_FALSE(app->sources.recorder.has_value());
    EXPECT_EQ(app->messages.latest(), "Registrazione salvata (20 s)");
    auto r = read_wav(home.root() / "demo.wav");
    ASSERT_TRUE(r.ok());
    // Each turn cuts 183.75 samples to 183, so the recording comes out near 19.9 s; the tolerance
    // of 0.2 s covers this.
    EXPECT_NEAR(static_cast<double>(r.value().size()) / SAMPLE_RATE, 20.0, 0.2);

    // The recording holds what the receiver decoded: played back, it reads the same.
    FakePlatform fp2;
    // A second app with its own platform has no text yet, so what it shows can come from the
    // recording alone.
    auto again = make_app(fp2);
    feed(*again, r.value());
    EXPECT_NE(all_text(*again).find("RYRYRYRYRYRY"), std::string::npos);
}

TEST(Recording, CancelAndCreateFailure) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->messages.clear_all(); // the input's name from start-up
    fp.dialogs.replies.push_back(std::nullopt);
    toggle_record(app->sources, app->platform, app->messages);
    EXPECT_FALSE(app->sources.recorder.has_value());
    EXPECT_EQ(app->messages.latest(), "");

    // The folder does not exist, so creating the file fails after the dialog has been answered.
    fp.dialogs.replies.push_back(home.root() / "manca" / "r.wav");
    toggle_record(app->sources, app->platform, app->messages);
    EXPECT_FALSE(app->sources.recorder.has_value());
    EXPECT_EQ(app->messages.latest().rfind("Impossibile registrare: ", 0), 0u) << app->messages.latest();
    EXPECT_GT(app->messages.latest().size(), std::string("Impossibile registrare: ").size());
}

TEST(Recording, FinishedAtTheSizeLimit) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    const std::string why = "raggiunta la dimensione massima di un file WAV";
    EXPECT_EQ(app->sources.finish_recording(why), "") << "nothing running: nothing happens";
    start_recording(*app, fp, home.root() / "r.wav");
    feed(*app, std::vector<float>(22050, 0.1f));
    EXPECT_EQ(app->sources.finish_recording(why),
              "Registrazione salvata (2 s): raggiunta la dimensione massima di un file WAV");
    EXPECT_FALSE(app->sources.recorder.has_value());
    auto r = read_wav(home.root() / "r.wav");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().size(), 22050u);
}

TEST(Recording, BlockCrossingTheSizeLimitFinishesIt) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    app->messages.clear_all();
    start_recording(*app, fp, home.root() / "full.wav");
    // Leaves room for 3000 samples: the first block of 2048 fits with 952 to spare, and the second
    // has to be split.
    WavWriterTestAccess::set_samples(*app->sources.recorder, WavWriter::MAX_SAMPLES - 3000);
    feed(*app, std::vector<float>(2048, 0.1f));
    ASSERT_TRUE(app->sources.recorder.has_value());
    EXPECT_EQ(app->messages.latest(), "");
    feed(*app, std::vector<float>(2048, 0.1f)); // 952 fit, then the file is full
    EXPECT_FALSE(app->sources.recorder.has_value());
    EXPECT_EQ(app->messages.latest(), "Registrazione salvata (194783 s): raggiunta la dimensione massima di un file WAV");
    // The header was completed with the full count, and only 3000 samples of data follow.
    EXPECT_EQ(std::filesystem::file_size(home.root() / "full.wav"), 44u + 2u * 3000u);
    std::ifstream f(home.root() / "full.wav", std::ios::binary);
    std::array<unsigned char, 44> h{};
    f.read(reinterpret_cast<char*>(h.data()), 44);
    // The header's last four bytes hold the data size, lowest byte first. The top byte is widened
    // to unsigned before the shift, since shifting it as an int could reach the sign bit.
    const std::uint32_t data = h[40] | h[41] << 8 | h[42] << 16 | static_cast<std::uint32_t>(h[43]) << 24;
    EXPECT_EQ(data, 2u * WavWriter::MAX_SAMPLES);
    // Reception goes on without a recorder.
    feed(*app, rtty("CQ\n"));
    EXPECT_FALSE(app->sources.recorder.has_value());
    EXPECT_NE(all_text(*app).find("CQ"), std::string::npos);
}

TEST(Recording, StillRunningAtExitIsFinished) {
    TempHome home;
    {
        FakePlatform fp;
        // Declared after the platform, the app is destroyed first, while the fakes it uses still
        // exist; its destruction completes the recording.
        auto app = make_app(fp);
        app->set_source(Source::Demo);
        start_recording(*app, fp, home.root() / "exit.wav");
        for (int i = 0; i < 120; ++i) app->receive_step(FRAME);
    }
    auto r = read_wav(home.root() / "exit.wav");
    ASSERT_TRUE(r.ok()) << r.error();
    // 120 steps of 183 samples, 21960 in all: nothing may be lost when the app goes away.
    EXPECT_EQ(r.value().size(), 120u * 183u);
}

} // namespace
} // namespace zeb::test
