// End to end with the real sound path: a macro's text transmitted through the
// headless application on the real PulseAudio host (a private server with a
// null sink) and a fake serial port for the PTT, recorded from the sink's
// monitor with parec, decoded by minimodem and by zeb-tty-cli.
#include "cli/cli_run.h"
#include "support/fake_keying.h"
#include "support/headless.h"
#include "support/pulse_server.h"

#include "app/model/rtty_app.h"
#include "app/ui/main_window.h"
#include "audio/audio.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace zeb::test {
namespace {

using namespace std::chrono_literals;

bool have(const std::string& program) { return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0; }

std::string with_cr(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// A program's standard output (the server's environment is the process's).
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// Zero-crossing frequency of x[from, to).
double frequency(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::vector<double> at;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) at.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (at.size() < 2) return 0.0;
    return static_cast<double>(at.size() - 1) * SAMPLE_RATE / (at.back() - at.front());
}

// How far back from `end` the tone `hz` lasts, in samples (10-sample steps,
// 40-sample windows).
std::size_t tone_run(const std::vector<float>& x, std::size_t end, double hz) {
    std::size_t i = end;
    while (i >= 40 && std::fabs(frequency(x, i - 40, i) - hz) < 40.0) i -= 10;
    return end - i;
}

TEST(TransmitE2e, MacroGoesOutAsAfskAndEndsRightAfterItsText) {
    if (!have("parec") || !have("minimodem")) GTEST_SKIP() << "parec or minimodem missing (scripts/setup)";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    ScopedDataDir dir;
    const auto wav = dir.root() / "sink.wav";

    SystemClock clock;
    HeadlessPlatform hp;
    FakeKeying keying(system_keyer_timing()); // the port logs on the monotonic clock
    {
        std::unique_ptr<AudioHost> host = make_portaudio_host();
        Headless h;
        Platform p = hp.platform();
        p.clock = &clock;
        p.audio = host.get();
        p.keying = &keying.env;
        Settings s;
        s.my_call = "IZ0ABC";
        s.ptt_port = "/dev/ttyUSB0";
        auto app = std::make_unique<RttyApp>(p, LaunchOptions{}, s);
        zeb::ui::setup(*app);
        const std::function<void()> draw = [&] { zeb::ui::frame(*app); };

        const pid_t rec = pulse.spawn({"parec", "--device=" + pulse.monitor(), "--rate=11025", "--channels=1",
                                       "--format=float32le", "--file-format=wav", wav.string()});
        ASSERT_GT(rec, 0);
        const auto frames_for = [&](std::chrono::milliseconds d) {
            const auto until = std::chrono::steady_clock::now() + d;
            while (std::chrono::steady_clock::now() < until) {
                h.frame(draw);
                std::this_thread::sleep_for(10ms);
            }
        };
        // parec has its stream on the monitor; then a little silence.
        const auto connect_limit = std::chrono::steady_clock::now() + 20s;
        while (output_of("pactl list short source-outputs").empty() && std::chrono::steady_clock::now() < connect_limit)
            frames_for(50ms);
        ASSERT_FALSE(output_of("pactl list short source-outputs").empty()) << "parec did not connect";
        frames_for(500ms);

        FrameInput f6;
        f6.keys = {keys::f(6)}; // "QRZ?": <TX>, the text, <RX>
        h.frame(draw, f6);
        ASSERT_TRUE(app->tx.transmitting) << app->messages.text(Topic::Output) << app->messages.latest();
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (app->tx.transmitting && std::chrono::steady_clock::now() < limit) {
            EXPECT_TRUE(keying.log->level(PortOp::Rts)) << "PTT keyed throughout";
            h.frame(draw);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(app->tx.transmitting) << "the transmission did not end after <RX>";
        EXPECT_FALSE(keying.log->level(PortOp::Rts)) << "PTT released at the end";
        const std::uint64_t text_samples = app->tx.text_end;
        frames_for(800ms);
        ::kill(rec, SIGINT);
        EXPECT_EQ(PulseServer::wait(rec, 10.0), 0);
        app.reset();

        const std::string text = "\nQRZ? DE IZ0ABC K\n";
        // The transmission, lead-in and text, to the end of the last stop element.
        Modulator m;
        m.start();
        m.queue_text(text);
        std::uint64_t expected = 0;
        do {
            m.next();
            ++expected;
        } while (!m.bits.empty() || m.level);
        EXPECT_EQ(text_samples, expected);

        // Both decoders read the recording exactly.
        const auto mm = run_program({"minimodem", "--rx", "rtty", "-M", "2125", "-S", "2295", "-q", "-f", wav.string()},
                                    "", dir.root());
        ASSERT_EQ(mm.status, 0) << mm.err;
        EXPECT_EQ(mm.out, with_cr(text));
        const auto ours = run_cli({"decode", wav.string()}, "", dir.root());
        ASSERT_EQ(ours.status, 0) << ours.err;
        EXPECT_EQ(ours.out, text);

        // The end of the recording: the line feed's stop element (1.5 bits of
        // mark) after its three space bits, whole, then silence. Idle LTRS
        // after the text would end in 6.5 bits of mark instead. (The start
        // may be short by some tens of milliseconds: the null sink's monitor
        // misses the first sound after an idle spell.)
        auto rec_samples = read_wav(wav);
        ASSERT_TRUE(rec_samples.ok()) << rec_samples.error();
        const std::vector<float>& x = rec_samples.value();
        const auto loud = [](float v) { return std::fabs(v) > 0.1f; };
        const auto first = std::find_if(x.begin(), x.end(), loud);
        ASSERT_NE(first, x.end()) << "nothing recorded";
        const auto last = static_cast<std::size_t>(x.rend() - std::find_if(x.rbegin(), x.rend(), loud)) - 1;
        const auto length = last + 1 - static_cast<std::size_t>(first - x.begin());
        EXPECT_LE(length, expected + 1819) << "more than a character time of idle signal after the text";
        EXPECT_GT(x.size() - last, 2000u) << "silence recorded after the end";
        const std::size_t mark_run = tone_run(x, last, 2125.0);
        const std::size_t edge = 40; // a window across the change of tone belongs to neither
        const std::size_t space_run = tone_run(x, last - mark_run - edge, 2295.0) + edge;
        const double bit = SAMPLE_RATE / 45.45;
        EXPECT_NEAR(static_cast<double>(mark_run), 1.5 * bit, 60.0) << "the last stop element";
        EXPECT_NEAR(static_cast<double>(space_run), 3 * bit, 60.0) << "the line feed's last three bits";

        // PTT keyed once, for at least as long as the signal lasted.
        std::vector<PortEvent> rts;
        for (const auto& e : keying.log->events(PortOp::Rts))
            if (rts.empty() || rts.back().value != e.value) rts.push_back(e);
        ASSERT_EQ(rts.size(), 3u);
        EXPECT_EQ(rts[0].value, 0);
        EXPECT_EQ(rts[1].value, 1);
        EXPECT_EQ(rts[2].value, 0);
        const double keyed = std::chrono::duration<double>(rts[2].at - rts[1].at).count();
        EXPECT_GE(keyed, static_cast<double>(expected) / SAMPLE_RATE) << "released before the text had been played";
    }
}

} // namespace
} // namespace zeb::test
