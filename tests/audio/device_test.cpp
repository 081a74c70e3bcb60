// Real streams through a private PulseAudio server: what AudioOutput plays
// into the null sink must come back through AudioInput on the sink's monitor.
#include "app/rtty_app.h"
#include "audio/portaudio.h"
#include "support/fakes.h"
#include "support/pulse_server.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
        EXPECT_NEAR(crossing_frequency(second), 1000.0, 3.0);
        // Level survives both conversions (0.5 peak: RMS 0.354).
        EXPECT_NEAR(rms(second.data(), second.size()), 0.354, 0.06);

        // Samples per second of wall time, measured after the start-up burst.
        const auto flowing = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.second > 0; });
        ASSERT_NE(flowing, marks.end());
        const auto first = std::find_if(flowing, marks.end(),
                                        [&](const auto& m) { return m.first > flowing->first + 0.8; });
        ASSERT_NE(first, marks.end());
        const double rate = static_cast<double>(marks.back().second - first->second) /
                            (marks.back().first - first->first);
        EXPECT_NEAR(rate, 11025.0, 11025.0 * 0.05);

        // clear() empties the queue and the line falls silent.
        out.value()->clear();
        EXPECT_EQ(out.value()->queued(), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        (void)in.value()->take();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<float> tail = in.value()->take();
        ASSERT_GT(tail.size(), 1000u);
        EXPECT_LT(rms(tail.data(), tail.size()), 0.01) << "still playing after clear()";
    }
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
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    auto host = make_portaudio_host();
    test::FakeClock clock;
    Settings s;
    s.input_device = "Scheda assente";
    LaunchOptions launch;
    launch.no_files = true;
    RttyApp app(Platform{&clock, nullptr, nullptr, host.get(), nullptr}, launch, s);

    EXPECT_EQ(app.audio_error, "Scheda audio non disponibile: dispositivo 'Scheda assente' non trovato");
    EXPECT_EQ(app.input, nullptr);

    app.status = "prima";
    app.settings.input_device.reset(); // "Predefinito"
    app.open_input();
    ASSERT_NE(app.input, nullptr) << app.audio_error.value_or("");
    EXPECT_EQ(app.audio_error, std::nullopt);
    EXPECT_EQ(app.status, "Ingresso: " + app.input->name() + " (" + std::to_string(app.input->rate()) + " Hz)");
    EXPECT_TRUE(contains(host->input_devices(), app.input->name()));
}

// ---- the server goes away under running streams ----

// Child side: streams as the program runs them. Reports "ready" once audio
// flows, then keeps the frame loop going and reports how much audio arrived
// well after the parent killed the server. Plain writes only: no gtest here.
[[noreturn]] void stream_until_server_dies(int out_fd) {
    auto say = [out_fd](const std::string& s) { (void)!write(out_fd, s.data(), s.size()); };
    {
        auto out = AudioOutput::open(std::nullopt);
        auto in = AudioInput::open(std::nullopt);
        if (!out || !in) {
            say("open failed: " + (out ? std::string() : out.error()) + " / " + (in ? std::string() : in.error()) + "\n");
            _exit(2);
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
            say("no audio\n");
            _exit(3);
        }
        say("ready\n");
        std::size_t late = 0;
        const auto t1 = Clock::now();
        while (seconds_since(t1) < 3.5) {
            if (out.value()->queued() < 3858) out.value()->push(tone.next(441));
            std::size_t n = in.value()->take().size();
            if (seconds_since(t1) > 1.5) late += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        say("late " + std::to_string(late) + "\n");
    } // streams destroyed here: must not hang on the dead server
    say("closed\n");
    _exit(0);
}

TEST(AudioDevices, ServerDeathIsReportedWithoutCrashOrHang) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();

    int out_pipe[2], err_pipe[2];
    ASSERT_EQ(pipe(out_pipe), 0);
    ASSERT_EQ(pipe(err_pipe), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        stream_until_server_dies(out_pipe[1]);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);

    std::string out, err;
    bool killed_server = false;
    const auto t0 = Clock::now();
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0 && seconds_since(t0) < 30.0) {
        if (poll(fds, 2, 100) < 0) break;
        for (pollfd& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(f.fd, buf, sizeof buf);
            if (n <= 0) {
                close(f.fd);
                f.fd = -1;
                --open_fds;
                continue;
            }
            (f.fd == out_pipe[0] ? out : err).append(buf, static_cast<std::size_t>(n));
        }
        if (!killed_server && out.find("ready\n") != std::string::npos) {
            pulse.kill();
            killed_server = true;
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    const int status = test::PulseServer::wait(child, 5.0);

    EXPECT_TRUE(killed_server) << "child output: " << out << "\nstderr: " << err;
    EXPECT_EQ(status, 0) << "crashed or hung (-1); output: " << out << "\nstderr: " << err;
    EXPECT_NE(out.find("late 0\n"), std::string::npos) << "audio after the server died? " << out;
    EXPECT_NE(out.find("closed\n"), std::string::npos) << out;

    // One line per stream, each "errore audio: " and a text.
    std::size_t reports = 0;
    for (std::size_t pos = err.find("errore audio: "); pos != std::string::npos;
         pos = err.find("errore audio: ", pos + 1)) {
        ASSERT_TRUE(pos == 0 || err[pos - 1] == '\n') << err;
        const std::size_t eol = err.find('\n', pos);
        ASSERT_NE(eol, std::string::npos) << "report without a line end: " << err;
        EXPECT_GT(eol, pos + 14) << "report without a text: " << err;
        ++reports;
    }
    EXPECT_EQ(reports, 2u) << err;
}

} // namespace
} // namespace zeb
