// End to end, against material we did not make: minimodem's recordings
// decoded by zeb-tty-cli, a recording played into a PulseAudio null sink and
// decoded by the program's sound-card source, and the window program's
// screenshot under Xvfb.
#include "app/model/rx_support.h"
#include "dsp/dsp_helpers.h" // edit_distance
#include "dsp/sensitive_demodulator.h"
#include "spectrum/afc.h"
#include "support/image.h"
#include "support/pulse_server.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string TEXT = "CQ CQ CQ DE IK2ABC IK2ABC PSE K\n"
                         "UR RST 599 599 NAME ORSO QTH ROMA 73\n"
                         "RYRYRYRY THE QUICK BROWN FOX 0123456789 ?/-.,\n";

struct Outcome {
    int status = -1; // exit status; -1 when it could not run or was killed
    std::string out;
};

// Runs `argv` with `input` on its standard input, at most `timeout`.
Outcome run(const std::vector<std::string>& argv, const std::string& input = {},
        std::chrono::seconds timeout = 60s) {
    Outcome r;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return r;
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) { /* reported by the status */ }
    close(in[1]);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) break;
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int st = 0;
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool have(const std::string& program) { return run({"sh", "-c", "command -v " + program}).status == 0; }

// A recording of `text` made by minimodem with the given tones.
fs::path minimodem_wav(const fs::path& dir, int mark, int space, const std::string& text = TEXT) {
    const fs::path f = dir / ("mm-" + std::to_string(mark) + ".wav");
    const Outcome r = run({"minimodem", "--tx", "rtty", "-R", "11025", "-M", std::to_string(mark), "-S",
                           std::to_string(space), "-f", f.string()},
                          text);
    EXPECT_EQ(r.status, 0);
    return f;
}

std::string printable(std::u32string s) {
    std::string out;
    for (char32_t c : s)
        if (c != 7 && c != 13) append_utf8(out, c);
    return out;
}

// ---------------------------------------------------------------- 1. files

TEST(E2eMinimodem, RecordingsDecodeExactlyThroughTheCommandLine) {
    if (!have("minimodem")) GTEST_SKIP() << "minimodem missing";
    TempHome home;
    struct Case {
        int mark, space;
    };
    for (Case c : {Case{2125, 2295}, Case{2140, 2310}}) {
        const fs::path f = minimodem_wav(home.root(), c.mark, c.space);
        const Outcome r = run({ZEB_CLI_EXE, "decode", f.string()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, TEXT) << "Mark " << c.mark;
    }
}

// The tool prints what the pipeline produces, not the text view's bounded
// lines: a recording of more than 3000 lines comes out whole.
TEST(E2eCli, LongRecordingDecodesInFull) {
    TempHome home;
    std::string text = "PRIMA RIGA\n" + std::string(3050, '\n') + "ULTIMA RIGA\n";
    const fs::path f = home.root() / "long.wav";
    ASSERT_EQ(run({ZEB_CLI_EXE, "encode", f.string()}, text).status, 0);
    const Outcome r = run({ZEB_CLI_EXE, "decode", f.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text);
}

// The same decode as the command-line tool, in process, to see where AFC
// leaves the Mark: a signal 15 Hz above the default is pulled in.
TEST(E2eMinimodem, AfcPullsTheMarkIn) {
    if (!have("minimodem")) GTEST_SKIP() << "minimodem missing";
    TempHome home;
    struct Case {
        int mark;
        bool afc;
        double end;
    };
    for (Case c : {Case{2140, true, 2140}, Case{2125, true, 2125}, Case{2140, false, 2125}}) {
        auto wav = read_wav(minimodem_wav(home.root(), c.mark, c.mark + 170));
        ASSERT_TRUE(wav.ok());
        FakePlatform fp;
        Settings s;
        s.demod.afc = c.afc;
        auto app = make_app(fp, s);
        app->sources.file_samples = FileAudio(std::move(wav).value());
        app->set_source(Source::File);
        CollectSink sink;
        app->receiver.sink = &sink;
        const std::u32string& got = sink.got;
        while (app->sources.file_pos < app->sources.file_samples.size()) {
            fp.clock.advance(1.0 / 60);
            app->frame_io();
        }
        EXPECT_EQ(printable(got), TEXT);
        EXPECT_NEAR(app->settings.demod.mark, c.end, 2.0) << c.mark << " afc " << c.afc;
    }
}

// The sensitive detector on minimodem's recordings, with the receive path's
// AFC loop (spectrum rows, AFC step, apply): exact, and a signal 15 Hz above
// the Mark is pulled in; with white noise at -6 dB added it makes clearly
// fewer errors than the standard detector.
template <class D>
std::pair<std::u32string, double> afc_receive(const std::vector<float>& samples, double squelch) {
    DemodSettings s;
    s.squelch = squelch;
    D d(s);
    Spectrum sp;
    AfcState st;
    std::vector<char32_t> out;
    for (float x : samples) {
        d.process(static_cast<double>(x), out);
        if (!sp.push(x)) continue;
        const AfcStep r = afc_step(st, sp.best_pair(s.mark - s.afc_sweep, s.mark + s.afc_sweep, s.shift),
                                   s.mark, s.shift, s.afc_time);
        st = r.state;
        if (r.mark) {
            s.mark = *r.mark;
            d.apply(s);
        }
    }
    return {{out.begin(), out.end()}, s.mark};
}

TEST(E2eMinimodem, SensitiveDetectorCopiesAndFollowsWithAfc) {
    if (!have("minimodem")) GTEST_SKIP() << "minimodem missing";
    TempHome home;
    for (int mark : {2125, 2140}) {
        auto wav = read_wav(minimodem_wav(home.root(), mark, mark + 170));
        ASSERT_TRUE(wav.ok());
        std::vector<float> sig(SAMPLE_RATE / 2, 0.0f); // listening before the station keys up
        sig.insert(sig.end(), wav.value().begin(), wav.value().end());
        const auto [text, end] = afc_receive<SensitiveDemodulator>(sig, DemodSettings{}.squelch);
        EXPECT_EQ(printable(text), TEXT) << mark;
        EXPECT_NEAR(end, mark, 2.0) << mark;

        // Four times the text at -6 dB in 2500 Hz, from the first sample
        // minimodem wrote (noise before it would print at squelch 0).
        const std::string four = TEXT + TEXT + TEXT + TEXT;
        auto noisy = read_wav(minimodem_wav(home.root(), mark, mark + 170, four));
        ASSERT_TRUE(noisy.ok());
        std::vector<float> n = std::move(noisy).value();
        float peak = 0;
        for (float x : n) peak = std::max(peak, std::abs(x));
        const double sigma = peak / std::sqrt(2.0) / std::sqrt(std::pow(10.0, -0.6) * 2500.0 / (SAMPLE_RATE / 2.0));
        std::mt19937_64 rng(static_cast<unsigned>(mark));
        std::normal_distribution<double> g(0.0, sigma);
        for (float& x : n) x = static_cast<float>(x + g(rng));
        std::u32string want;
        for (char c : four) want += c == '\n' ? U"\r\n" : std::u32string(1, static_cast<char32_t>(c));
        const auto sens = afc_receive<SensitiveDemodulator>(n, 0);
        const auto stan = afc_receive<Demodulator>(n, 0);
        const std::size_t e_sens = edit_distance(want, sens.first), e_stan = edit_distance(want, stan.first);
        // A third fewer errors at least (figures-heavy text: 17 against 30).
        EXPECT_LT(3 * e_sens, 2 * e_stan) << mark << ": sensitive " << e_sens << ", standard " << e_stan;
        EXPECT_NEAR(sens.second, mark, 2.0) << mark;
    }
}

// ---------------------------------------------------------------- 2. sound card

TEST(E2ePulse, PlayedRecordingIsDecodedByTheSoundCardSource) {
    if (!have("minimodem") || !have("paplay")) GTEST_SKIP() << "minimodem or paplay missing";
    TempHome home;
    const std::string text = "CQ CQ DE IK2ABC IK2ABC K\nUR RST 599 599 0123456789 ?/-.,\n";
    const fs::path f = minimodem_wav(home.root(), 2125, 2295, text);
    PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    auto host = make_portaudio_host();
    SystemClock clock;
    Platform platform{&clock, nullptr, nullptr, host.get(), nullptr};
    auto app = std::make_unique<RttyApp>(platform, LaunchOptions{}, Settings{});
    ASSERT_TRUE(app->sources.input != nullptr) << app->messages.text(Topic::Input);
    ASSERT_EQ(app->sources.source, Source::SoundCard);
    CollectSink sink;
    app->receiver.sink = &sink;
    const std::u32string& got = sink.got;

    const pid_t player = pulse.spawn({"paplay", "--device=" + pulse.sink(), f.string()});
    ASSERT_GT(player, 0);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> ended;
    // Until the whole text came (the server's and the device's buffers may
    // hold the end of it a while after paplay ended), then half a second
    // more for anything after it.
    const auto whole = [&] {
        const std::string d = printable(got);
        return d.size() >= text.size() && d.ends_with(text);
    };
    std::optional<std::chrono::steady_clock::time_point> complete;
    while (std::chrono::steady_clock::now() - start < 90s) {
        app->frame_io();
        std::this_thread::sleep_for(16ms);
        int st = 0;
        if (!ended && waitpid(player, &st, WNOHANG) == player) ended = std::chrono::steady_clock::now();
        if (ended && !complete && whole()) complete = std::chrono::steady_clock::now();
        if (complete && std::chrono::steady_clock::now() - *complete > 500ms) break;
    }
    ASSERT_TRUE(ended.has_value()) << "paplay did not finish";
    app.reset(); // streams go before the server
    host.reset();
    // Every character of the recording, in order, and nothing after it. The
    // start of playback may reach the receiver as a click on a busy machine,
    // which the receiver may read as one stray character before the text.
    const std::string decoded = printable(got);
    ASSERT_GE(decoded.size(), text.size()) << decoded;
    EXPECT_EQ(decoded.substr(decoded.size() - text.size()), text) << decoded;
    EXPECT_LE(decoded.size() - text.size(), 1u) << decoded;
}

// ---------------------------------------------------------------- 3. window

#ifdef ZEB_TTY_EXE
TEST(E2eWindow, ScreenshotShowsTheDecodedDemo) {
    if (!have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    TempHome home;
    Xvfb x;
    ASSERT_FALSE(x.display().empty());
    const fs::path shot = home.root() / "out" / "shot.png";
    const Outcome r = run({"env", "DISPLAY=" + x.display(), ZEB_TTY_EXE, "--screenshot", shot.string()}, {}, 90s);
    ASSERT_EQ(r.status, 0);
    const auto img = load_image(shot);
    ASSERT_TRUE(img.has_value());
    EXPECT_GE(img->width, 1000);
    EXPECT_GE(img->height, 640);
    // Filled waterfall and text: many different colours, not a blank window.
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < img->pixels(); i += 97) {
        std::uint32_t v;
        std::memcpy(&v, img->pixel(i), 4);
        seen.push_back(v);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 50);
    if (const char* keep = std::getenv("ZEB_KEEP_SHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

    // The same start-up headless: the text view holds the decoded demo.
    FakePlatform fp;
    auto app = make_app(fp, Settings{}, screenshot_to(shot));
    const std::string text = all_text(*app);
    EXPECT_NE(text.find("RYRYRYRYRYRY\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CQ CQ CQ DE Q0DEMO"), std::string::npos) << text;
}
#endif

} // namespace
} // namespace zeb::test
