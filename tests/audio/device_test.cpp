// Real streams through a private PulseAudio server: what AudioOutput plays
// into the null sink must come back through AudioInput on the sink's monitor.
#include "app/model/rtty_app.h"
#include "audio/portaudio.h"
#include "support/fake_keying.h"
#include "support/fakes.h"
#include "support/pulse_server.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zeb {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A phase-continuous tone at 11025 Hz, handed out in blocks.
class Tone {
public:
    Tone(double freq, float amp) : step_(2 * std::numbers::pi * freq / 11025.0), amp_(amp) {}
    std::vector<float> next(std::size_t n) {
        std::vector<float> out(n);
        for (float& v : out) {
            v = amp_ * static_cast<float>(std::sin(phase_));
            phase_ = std::fmod(phase_ + step_, 2 * std::numbers::pi);
        }
        return out;
    }

private:
    double step_;
    float amp_;
    double phase_ = 0.0;
};

// Keeps the playback queue near 0.35 s, as the transmit step does.
void top_up(PlaybackStream& out, Tone& tone) {
    while (out.queued() < 3858) out.push(tone.next(441));
}

// Frequency from rising zero crossings, interpolated between samples.
double crossing_frequency(const std::vector<float>& x) {
    std::vector<double> at;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) at.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (at.size() < 2) return 0.0;
    return static_cast<double>(at.size() - 1) * 11025.0 / (at.back() - at.front());
}

// The median of the frequencies of 20 windows of 50 ms: a dropout that a busy
// machine may cause in the sound server spoils one window, not the figure.
double median_frequency(const std::vector<float>& x) {
    constexpr std::size_t win = 551;
    std::vector<double> f;
    for (std::size_t at = 0; at + win <= x.size(); at += win)
        f.push_back(crossing_frequency(std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(at),
                                                          x.begin() + static_cast<std::ptrdiff_t>(at + win))));
    if (f.empty()) return 0.0;
    std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(f.size() / 2), f.end());
    return f[f.size() / 2];
}

double rms(const float* x, std::size_t n) {
    double e = 0.0;
    for (std::size_t i = 0; i < n; ++i) e += static_cast<double>(x[i]) * x[i];
    return n ? std::sqrt(e / static_cast<double>(n)) : 0.0;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(AudioDevices, ToneIsHeardBackAtItsFrequencyAndRate) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();

    // The system default and a device chosen by its listed name.
    for (const std::optional<std::string>& device :
         {std::optional<std::string>{}, std::optional<std::string>{"pulse"}}) {
        SCOPED_TRACE(device.value_or("(predefinito)"));
        if (device) {
            ASSERT_TRUE(contains(input_devices(), *device));
            ASSERT_TRUE(contains(output_devices(), *device));
        }
        auto out = AudioOutput::open(device);
        ASSERT_TRUE(out) << out.error();
        auto in = AudioInput::open(device);
        ASSERT_TRUE(in) << in.error();
        if (device) {
            EXPECT_EQ(out.value()->name(), *device);
            EXPECT_EQ(in.value()->name(), *device);
        }
        EXPECT_GT(in.value()->rate(), 0u);

        Tone tone(1000.0, 0.5f);
        std::vector<float> heard;
        std::vector<std::pair<double, std::size_t>> marks; // (time, samples taken so far)
        const auto t0 = Clock::now();
        while (seconds_since(t0) < 3.5) {
            top_up(*out.value(), tone);
            std::vector<float> got = in.value()->take();
            heard.insert(heard.end(), got.begin(), got.end());
            marks.emplace_back(seconds_since(t0), heard.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        auto onset = std::find_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.2f; });
        ASSERT_NE(onset, heard.end()) << "nothing came back from the sink's monitor";
        const std::size_t start = static_cast<std::size_t>(onset - heard.begin()) + 2205;
        ASSERT_GE(heard.size(), start + 11025) << "less than a second of tone captured";
        std::vector<float> second(heard.begin() + static_cast<std::ptrdiff_t>(start),
                                  heard.begin() + static_cast<std::ptrdiff_t>(start + 11025));
        EXPECT_NEAR(median_frequency(second), 1000.0, 1.5);
        // Level survives both conversions (0.5 peak: RMS 0.354).
        EXPECT_NEAR(rms(second.data(), second.size()), 0.354, 0.06);

        // Samples per second of wall time, measured after the start-up burst:
        // a stream left at the card's rate would give four times as many. The
        // server hands the samples over in fragments, so both ends of the
        // span are uncertain by one, and a loaded machine's are long.
        const auto flowing = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.second > 0; });
        ASSERT_NE(flowing, marks.end());
        const auto first = std::find_if(flowing, marks.end(),
                                        [&](const auto& m) { return m.first > flowing->first + 0.8; });
        ASSERT_NE(first, marks.end());
        const double rate = static_cast<double>(marks.back().second - first->second) /
                            (marks.back().first - first->first);
        EXPECT_NEAR(rate, 11025.0, 11025.0 * 0.15);

        // clear() empties the queue and the line falls silent, long before
        // the half minute pushed would have played.
        out.value()->push(tone.next(30 * 11025));
        out.value()->clear();
        EXPECT_EQ(out.value()->queued(), 0u);
        // What the server and the capture side still held comes back first,
        // however long a loaded machine takes; then a stretch of silence.
        std::vector<float> tail;
        const auto cleared = Clock::now();
        bool silent = false;
        while (!silent && seconds_since(cleared) < 15.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::vector<float> got = in.value()->take();
            tail.insert(tail.end(), got.begin(), got.end());
            if (tail.size() < 2205) continue;
            silent = rms(tail.data() + tail.size() - 2205, 2205) < 0.01;
            if (!silent && tail.size() > 4410) tail.erase(tail.begin(), tail.end() - 2205);
        }
        EXPECT_TRUE(silent) << "still playing after clear()";
    }
}

// played() follows what came out of the device: never ahead of what was
// handed over, never back; all of it once the queue has run dry for longer
// than the device's delay; what clear() drops counts as passed.
TEST(AudioDevices, PlayedCountsWhatCameOut) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    auto out = AudioOutput::open(std::nullopt);
    ASSERT_TRUE(out) << out.error();
    PlaybackStream& o = *out.value();
    EXPECT_EQ(o.played(), 0u);
    Tone tone(1000.0, 0.3f);
    o.push(tone.next(4410));
    std::uint64_t seen = 0;
    const auto until_played = [&](std::uint64_t n) {
        const auto t0 = Clock::now();
        while (seconds_since(t0) < 20.0) {
            const std::uint64_t p = o.played();
            EXPECT_GE(p, seen) << "never goes back";
            EXPECT_LE(p + o.queued(), n) << "never ahead of what was pushed";
            seen = p;
            if (p == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    EXPECT_TRUE(until_played(4410));
    o.push(tone.next(11025));
    o.clear();
    EXPECT_EQ(o.queued(), 0u);
    EXPECT_TRUE(until_played(4410 + 11025)) << "dropped samples count as passed";
}

TEST(AudioDevices, DeviceListsNameOpenableDevices) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    const auto ins = input_devices();
    const auto outs = output_devices();
    // ALSA's pulse plugin appears as "default" and "pulse".
    EXPECT_TRUE(contains(ins, "default") && contains(ins, "pulse")) << ins.size();
    EXPECT_TRUE(contains(outs, "default") && contains(outs, "pulse")) << outs.size();
    for (const auto& name : outs) {
        auto out = AudioOutput::open(name);
        ASSERT_TRUE(out) << name << ": " << out.error();
        EXPECT_EQ(out.value()->name(), name);
    }
    // The host object answers with the same lists.
    auto host = make_portaudio_host();
    EXPECT_EQ(host->input_devices(), ins);
    EXPECT_EQ(host->output_devices(), outs);
}

// A host API chosen by name: the default one (listed first) gives what no
// name gives; an unknown one is named in the error.
TEST(AudioDevices, HostApiChosenByName) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    const auto hosts = host_apis();
    ASSERT_FALSE(hosts.empty());
    EXPECT_EQ(input_devices(hosts.front()), input_devices());
    EXPECT_EQ(output_devices(hosts.front()), output_devices());
    auto out = AudioOutput::open(std::string("pulse"), hosts.front());
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out.value()->name(), "pulse");

    const std::string none = "Nessun sistema";
    EXPECT_TRUE(input_devices(none).empty());
    EXPECT_TRUE(output_devices(none).empty());
    auto in = AudioInput::open(std::nullopt, none);
    ASSERT_FALSE(in);
    EXPECT_EQ(in.error(), "sistema audio 'Nessun sistema' non trovato");
    auto named = AudioOutput::open(std::string("pulse"), none);
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error(), "sistema audio 'Nessun sistema' non trovato");
}

TEST(AudioDevices, MissingDeviceIsNamedInTheError) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    for (const std::string name : {"Nessuna scheda", "pulse ", "PULSE", ""}) {
        auto in = AudioInput::open(name);
        ASSERT_FALSE(in) << "'" << name << "'";
        EXPECT_EQ(in.error(), "dispositivo '" + name + "' non trovato");
        auto out = AudioOutput::open(name);
        ASSERT_FALSE(out) << "'" << name << "'";
        EXPECT_EQ(out.error(), "dispositivo '" + name + "' non trovato");
    }
}

TEST(AudioDevices, OpenInputOnTheRealHost) {
    test::ScopedDataDir data; // first: APPDATA keeps naming it under the server's HOME
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    auto host = make_portaudio_host();
    test::FakeClock clock;
    Settings s;
    s.input_device = "Scheda assente";
    RttyApp app(Platform{&clock, nullptr, nullptr, host.get(), nullptr}, LaunchOptions{}, s);

    EXPECT_EQ(app.messages.text(Topic::Input), "Scheda audio non disponibile: dispositivo 'Scheda assente' non trovato");
    EXPECT_EQ(app.sources.input, nullptr);

    app.messages.set(Topic::Action, "prima");
    app.settings.input_device.reset(); // "Predefinito"
    app.open_input();
    ASSERT_NE(app.sources.input, nullptr) << app.messages.text(Topic::Input);
    EXPECT_EQ(app.messages.text(Topic::Input).rfind("Ingresso: ", 0), 0u);
    EXPECT_EQ(app.messages.latest(), "Ingresso: " + app.sources.input->name() + " (" + std::to_string(app.sources.input->rate()) + " Hz)");
    EXPECT_TRUE(contains(host->input_devices(), app.sources.input->name()));
}

// ---- the server goes away under running streams ----

// Runs in a fresh process (the death test re-executes the test program):
// libpulse refuses to work in a forked copy of a process that already used
// it. Streams as the program does, kills the server once audio flows, keeps
// the frame loop going, then closes the streams. The exit code tells what
// went wrong; the reports land on standard error, which the parent checks.
int stream_and_lose_server() {
    alarm(30); // a hang ends this process instead of the whole run
    test::PulseServer pulse;
    if (!pulse.ok()) {
        std::fprintf(stderr, "server: %s\n", pulse.error().c_str());
        return 10;
    }
    auto out = AudioOutput::open(std::nullopt);
    auto in = AudioInput::open(std::nullopt);
    if (!out || !in) {
        std::fprintf(stderr, "open: %s / %s\n", out ? "" : out.error().c_str(), in ? "" : in.error().c_str());
        return 2;
    }
    Tone tone(1000.0, 0.5f);
    std::size_t got = 0;
    const auto t0 = Clock::now();
    while (got < 4000 && seconds_since(t0) < 10.0) {
        top_up(*out.value(), tone);
        got += in.value()->take().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (got < 4000) {
        std::fprintf(stderr, "no audio before the kill\n");
        return 3;
    }

    pulse.kill();
    std::size_t late = 0;
    const auto t1 = Clock::now();
    while (seconds_since(t1) < 3.5) {
        if (out.value()->queued() < 3858) out.value()->push(tone.next(441));
        std::size_t n = in.value()->take().size();
        if (seconds_since(t1) > 1.5) late += n;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (late != 0) {
        std::fprintf(stderr, "%zu samples arrived after the server died\n", late);
        return 4;
    }
    out.value().reset(); // must not hang on the dead server
    in.value().reset();
    return 0;
}

// Standard error carries only stream errors: the sound libraries' own
// chatter while PortAudio probes devices must not reach it.
int stream_quietly() {
    alarm(30);
    test::PulseServer pulse;
    if (!pulse.ok()) return 10;
    {
        auto host = make_portaudio_host();
        (void)host->input_devices();
        (void)host->output_devices();
        (void)host->open_input(std::string("Nessuna scheda"));
        auto out = host->open_output(std::nullopt);
        auto in = host->open_input(std::nullopt);
        if (!out || !in) return 2;
        Tone tone(1000.0, 0.5f);
        const auto t0 = Clock::now();
        while (seconds_since(t0) < 0.5) {
            top_up(*out.value(), tone);
            (void)in.value()->take();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return 0;
}

// The sound server killed under a transmission with PTT on a serial port,
// then started again: the transmission ends with PTT released and the
// messages say why; the capture device comes back by itself and the next
// transmission opens the playback device anew.
TEST(AudioDevices, ALostServerEndsTheTransmissionAndTheDevicesComeBack) {
    const test::HangGuard guard(120);
    test::ScopedDataDir data;
    auto pulse = std::make_unique<test::PulseServer>();
    ASSERT_TRUE(pulse->ok()) << pulse->error();
    auto host = make_portaudio_host();
    test::FakePlatform fp;
    test::FakeKeying keying;
    Platform p = fp.platform();
    p.audio = host.get();
    p.keying = &keying.env;
    Settings s;
    s.ptt_port = "/dev/ttyUSB0";
    auto app = std::make_unique<RttyApp>(p, LaunchOptions{}, s);
    ASSERT_NE(app->sources.input, nullptr) << app->messages.text(Topic::Input);
    // Real time for the streams, the same on the program's clock.
    const auto frames_until = [&](const std::function<bool()>& done, double limit_s) {
        const auto t0 = Clock::now();
        while (!done() && seconds_since(t0) < limit_s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            fp.clock.advance(0.02);
            app->frame_io();
        }
        return done();
    };
    app->start_tx();
    ASSERT_TRUE(app->tx.transmitting) << app->messages.text(Topic::Output);
    ASSERT_TRUE(app->tx.queue_text(std::string(400, 'R')));
    ASSERT_TRUE(frames_until([&] { return app->tx.output->played() > 11025; }, 10.0)) << "nothing was played";

    pulse->kill();
    EXPECT_TRUE(frames_until([&] { return !app->tx.transmitting; }, 15.0)) << "still transmitting";
    EXPECT_EQ(app->messages.text(Topic::Output).rfind("Uscita audio interrotta: ", 0), 0u)
        << app->messages.text(Topic::Output);
    EXPECT_FALSE(keying.log->level(test::PortOp::Rts)) << "PTT released";
    EXPECT_TRUE(frames_until([&] { return app->sources.input == nullptr; }, 15.0)) << "the dead input kept";
    EXPECT_EQ(app->messages.text(Topic::Input).rfind("Scheda audio non disponibile: ", 0), 0u)
        << app->messages.text(Topic::Input);

    pulse.reset();
    pulse = std::make_unique<test::PulseServer>();
    ASSERT_TRUE(pulse->ok()) << pulse->error();
    EXPECT_TRUE(frames_until([&] { return app->sources.input != nullptr; }, 20.0)) << "the input did not come back";
    EXPECT_EQ(app->messages.text(Topic::Input).rfind("Ingresso: ", 0), 0u) << app->messages.text(Topic::Input);
    app->start_tx();
    EXPECT_TRUE(app->tx.transmitting) << app->messages.text(Topic::Output);
    app->stop_tx();
    app.reset(); // the streams before their server
}

TEST(AudioDevicesDeathTest, NothingOnStandardErrorWhileAllIsWell) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // JACK's client library (in PortAudio) keeps a Berkeley DB in /dev/shm
    // that its first users after boot create; processes that start together
    // (tests in parallel) race on it, and Berkeley DB then prints "BDB0126
    // mmap: Invalid argument" on standard error, past any reporter we can
    // set. One session here, before the child starts, leaves the database
    // made, so the child's standard error holds only what the program writes.
    { PaSession jack_database; }
    EXPECT_EXIT(std::exit(stream_quietly()), testing::ExitedWithCode(0), "^$");
}

TEST(AudioDevicesDeathTest, ServerDeathIsReportedWithoutCrashOrHang) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One report per stream, each "errore audio: " with a text and a line end.
    EXPECT_EXIT(std::exit(stream_and_lose_server()), testing::ExitedWithCode(0),
                "errore audio: [^\n]+\n(.|\n)*errore audio: [^\n]+\n");
}

} // namespace
} // namespace zeb
