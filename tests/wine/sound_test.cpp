// The Windows build's sound under wine, through a private PulseAudio server
// (wine's winepulse driver follows PULSE_SERVER): what it plays is recorded
// from the null sink's monitor with parec; what paplay plays into the sink
// reaches its capture path and is decoded there.
#include "dsp/modulator.h"
#include "support/pulse_server.h"
#include "support/temp_data.h"
#include "wav/wav.h"
#include "wine/wine_run.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double RATE = 11025.0; // what parec is asked for
// The sink's name as Windows shows it: not ASCII, and beyond the ANSI code
// page (the arrow), so only UTF-8 names match it.
const std::string SINK_NAME = "Radio è → TX";
const std::string MONITOR_NAME = "Monitor of " + SINK_NAME;
const std::string MME = "MME", DSOUND = "Windows DirectSound";

bool have(const std::string& program) {
    return test::PulseServer::run({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

std::string file_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A null sink of the test's own, named SINK_NAME (its monitor: MONITOR_NAME)
// and made the default for playback and capture.
const std::string SINK = "zeb_radio", MONITOR = SINK + ".monitor";

bool add_named_sink() {
    using test::PulseServer;
    return PulseServer::run({"pactl", "load-module", "module-null-sink", "sink_name=" + SINK, "rate=48000",
                             "channels=2", "sink_properties=\"device.description='" + SINK_NAME + "'\""}) == 0 &&
           PulseServer::run({"pactl", "set-default-sink", SINK}) == 0 &&
           PulseServer::run({"pactl", "set-default-source", MONITOR}) == 0;
}

// parec on the sink's monitor, mono 16-bit at RATE, into a file. Ready once
// samples arrive: parec may take a second to start when wine starts beside it.
class MonitorRecording {
public:
    explicit MonitorRecording(fs::path file) : file_(std::move(file)) {
        std::error_code ec;
        fs::remove(file_, ec); // an earlier recording is not this one's start
        pid_ = test::PulseServer::spawn({"parec", "--device=" + MONITOR, "--format=s16le", "--rate=11025",
                                         "--channels=1", "--raw", "--latency-msec=50", file_.string()});
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline && !(fs::exists(file_, ec) && fs::file_size(file_, ec) > 0))
            std::this_thread::sleep_for(10ms);
        ready_ = fs::exists(file_, ec) && fs::file_size(file_, ec) > 0;
    }
    ~MonitorRecording() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        test::PulseServer::wait(pid_, 5.0);
    }
    bool ready() const { return ready_; }

    // Ends the recording once another second of sound has come in, so that
    // what the sink played before the call is in the file even when a busy
    // machine holds parec back.
    std::vector<float> finish() {
        if (pid_ > 0) {
            std::error_code ec;
            const auto until = fs::file_size(file_, ec) + static_cast<std::uintmax_t>(2 * RATE);
            const auto deadline = std::chrono::steady_clock::now() + 15s;
            while (fs::file_size(file_, ec) < until && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(20ms);
            ::kill(pid_, SIGTERM);
            test::PulseServer::wait(pid_, 5.0);
            pid_ = -1;
        }
        const std::string bytes = file_text(file_);
        std::vector<float> x(bytes.size() / 2);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 * i]), hi = static_cast<unsigned char>(bytes[2 * i + 1]);
            x[i] = static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8))) / 32768.0f;
        }
        return x;
    }

private:
    fs::path file_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// ---- judging a tone ----

constexpr std::size_t WIN = 551;  // 50 ms, for the frequency
constexpr std::size_t TICK = 22;  // 2 ms, for the length

bool loud(const std::vector<float>& x, std::size_t at, std::size_t n) {
    float peak = 0.0f;
    for (std::size_t i = at; i < at + n; ++i) peak = std::max(peak, std::abs(x[i]));
    return peak > 0.25f; // played at 0.5
}

// Frequency from rising zero crossings, interpolated between samples.
double crossing_frequency(const float* x, std::size_t n) {
    std::vector<double> at;
    for (std::size_t i = 1; i < n; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            at.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (at.size() < 2) return 0.0;
    return static_cast<double>(at.size() - 1) * RATE / (at.back() - at.front());
}

struct Heard {
    double seconds = 0.0;     // of tone, to 2 ms
    double frequency = 0.0;   // median over 50 ms windows
    double first = 0.0, last = 0.0, recorded = 0.0; // where, for failure messages
};

// Windows cut by the tone's start or end, or by a dropout of a busy sound
// server, are a few; the median goes by the many whole ones. A dropout
// delays the tone but loses none of it, so the length counts what came.
Heard judge(const std::vector<float>& x) {
    Heard h;
    h.recorded = static_cast<double>(x.size()) / RATE;
    std::size_t ticks = 0;
    for (std::size_t at = 0; at + TICK <= x.size(); at += TICK) {
        if (!loud(x, at, TICK)) continue;
        if (ticks++ == 0) h.first = static_cast<double>(at) / RATE;
        h.last = static_cast<double>(at + TICK) / RATE;
    }
    h.seconds = static_cast<double>(ticks * TICK) / RATE;
    std::vector<double> f;
    for (std::size_t at = 0; at + WIN <= x.size(); at += WIN)
        if (loud(x, at, WIN)) f.push_back(crossing_frequency(x.data() + at, WIN));
    if (f.empty()) return h;
    std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(f.size() / 2), f.end());
    h.frequency = f[f.size() / 2];
    return h;
}

struct Listing {
    std::vector<std::string> hosts;
    std::vector<std::pair<std::string, std::string>> in, out; // (host, device)
};

Listing parse_devices(const std::string& text) {
    Listing l;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
        if (f.size() == 2 && f[0] == "host") l.hosts.push_back(f[1]);
        if (f.size() == 3 && f[0] == "in") l.in.emplace_back(f[1], f[2]);
        if (f.size() == 3 && f[0] == "out") l.out.emplace_back(f[1], f[2]);
    }
    return l;
}

template <class T> bool has(const std::vector<T>& v, const T& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

class WineSound : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wine.ok()) << wine.error();
        if (!have("parec") || !have("paplay")) GTEST_SKIP() << "parec or paplay missing (pulseaudio-utils)";
        ASSERT_TRUE(pulse.ok()) << pulse.error();
        ASSERT_TRUE(add_named_sink());
    }

    std::vector<std::string> probe(std::vector<std::string> args) const {
        args.insert(args.begin(), wine.exe("tests/wine/probe_sound.exe").string());
        return args;
    }

    test::Wine wine;
    test::TempDir tmp;
    test::PulseServer pulse; // sets HOME and PULSE_SERVER for wine too; WINEPREFIX is explicit
};

// Both host APIs are there, and the sink's non-ASCII name arrives as UTF-8.
TEST_F(WineSound, HostApisListTheSinkByItsName) {
    const auto r = wine.run(probe({"devices"}), tmp.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const Listing l = parse_devices(r.out);
    ASSERT_FALSE(l.hosts.empty()) << r.out;
    EXPECT_EQ(l.hosts.front(), MME) << "the program's host is MME";
    EXPECT_TRUE(has(l.hosts, DSOUND)) << r.out;
    for (const std::string& host : {MME, DSOUND}) {
        EXPECT_TRUE(has(l.out, {host, SINK_NAME})) << host << "\n" << r.out;
        EXPECT_TRUE(has(l.in, {host, MONITOR_NAME})) << host << "\n" << r.out;
    }
}

// What the program plays comes out at its frequency and whole: played()
// must not run ahead of what the sound system has really played, so a
// stream closed the moment it reports all played has lost nothing.
TEST_F(WineSound, ToneComesOutWholeAtItsFrequency) {
    struct Case {
        std::optional<std::string> host, device;
        double hz;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1000.0}, // the program's own choice: default host and device
        {MME, SINK_NAME, 1300.0},
        {DSOUND, std::nullopt, 700.0},
        {DSOUND, SINK_NAME, 1900.0},
    };
    constexpr double SECONDS = 1.5;
    const std::string seconds = "1.5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.value_or("(predefinito)") + " / " + c.device.value_or("(predefinito)"));
        std::vector<std::string> args{"play", std::to_string(static_cast<int>(c.hz)), seconds};
        if (c.host) args.insert(args.end(), {"--host", *c.host});
        if (c.device) args.insert(args.end(), {"--device", *c.device});
        MonitorRecording rec(tmp.path / "monitor.raw");
        ASSERT_TRUE(rec.ready()) << "parec recorded nothing";
        const auto r = wine.run(probe(args), tmp.path, {}, 60.0);
        const Heard h = judge(rec.finish());
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.device) {
            EXPECT_EQ(r.out, "out\t" + *c.device + "\n");
        }
        // A wrong rate anywhere on the way is off by percents.
        EXPECT_NEAR(h.frequency, c.hz, 3.0);
        // To 2 ms at each end; a cut end is tens of milliseconds.
        EXPECT_GE(h.seconds, SECONDS - 0.03) << "the end of the tone was cut: tone from " << h.first << " to "
                                              << h.last << " s of " << h.recorded << " s recorded";
        EXPECT_LE(h.seconds, SECONDS + 0.03);
    }
}

// Text as the program sends it: steady Mark, the text, one idle character.
std::vector<float> rtty(const std::string& text) {
    Modulator m;
    m.diddle = false;
    std::vector<float> out;
    for (int i = 0; i < 2205; ++i) out.push_back(static_cast<float>(0.5 * m.next()));
    m.diddle = true;
    m.start();
    m.queue_text(text);
    while (!m.bits.empty() || m.level) out.push_back(static_cast<float>(0.5 * m.next()));
    for (int i = 0; i < 1820; ++i) out.push_back(static_cast<float>(0.5 * m.next()));
    return out;
}

// paplay plays a recording into the sink while the program captures from
// its monitor (MME: wine's DirectSound captures only silence) and decodes
// it with default settings.
TEST_F(WineSound, PlayedRecordingIsDecodedByTheCapturePath) {
    const std::string text = "CQ DE IK2ABC 599 K\n";
    const fs::path wav = tmp.path / "cq.wav";
    const std::vector<float> signal = rtty(text);
    {
        auto w = WavWriter::create(wav);
        ASSERT_TRUE(w) << w.error();
        w.value().write(signal);
        w.value().finish();
    }
    // Two seconds more than the recording, for paplay to start.
    const std::string seconds = std::to_string(static_cast<int>(static_cast<double>(signal.size()) / RATE + 2.0));
    for (const std::optional<std::string>& device : {std::optional<std::string>{}, std::optional{MONITOR_NAME}}) {
        SCOPED_TRACE(device.value_or("(predefinito)"));
        std::vector<std::string> args{"capture", seconds, "--host", MME};
        if (device) args.insert(args.end(), {"--device", *device});
        const fs::path capturing = tmp.path / "capturing";
        fs::remove(capturing);
        test::WineRan r;
        std::thread probe_thread([&] { r = wine.run(probe(args), tmp.path, {}, 60.0); });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!fs::exists(capturing) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        const bool started = fs::exists(capturing);
        const int played = started ? test::PulseServer::run({"paplay", "--device=" + SINK, wav.string()}, 30.0)
                                   : -1;
        probe_thread.join();
        ASSERT_TRUE(started) << "the probe never captured: " << r.err;
        EXPECT_EQ(played, 0);
        ASSERT_EQ(r.status, 0) << r.err;
        if (device) {
            EXPECT_NE(r.err.find("in\t" + *device + "\n"), std::string::npos) << r.err;
        }
        // The start of playback may reach the receiver as a click, read as
        // a stray character before the text.
        EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
        EXPECT_LE(r.out.size(), text.size() + 1) << r.out;
    }
}

} // namespace
} // namespace zeb
