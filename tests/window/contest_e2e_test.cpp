// A station heard through the sound card in contest mode, end to end: its
// RTTY played into a private PulseAudio server fills the call, and the
// country file's label appears after the call box. Once drawn headless on the
// real receive path (what is drawn is read back), once in the real window
// under Xvfb, where the QSO is then saved with a click that only lands on
// "Salva QSO" if the label has taken its place in the row.
#include "app/ui/ui_env.h"
#include "audio/audio.h"
#include "support/pulse_server.h"
#include "support/window_program.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const cty = "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL;\n"
                        "United States: 05: 08: NA: 37.53: 91.67: 5.0: K:\n    K,N,W;\n";
const char* const heard = "RYRYRYRY CQ TEST DL1ABC DL1ABC TEST\nCQ TEST DL1ABC\n";

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

// The station's signal as our own encoder makes it, at the default tones.
fs::path station_wav(const fs::path& dir) {
    const fs::path wav = dir / "station.wav";
    FILE* p = ::popen((std::string("'") + ZEB_CLI_EXE + "' encode '" + wav.string() + "'").c_str(), "w");
    if (!p) return {};
    std::fputs(heard, p);
    return ::pclose(p) == 0 ? wav : fs::path();
}

TEST(ContestE2e, StationHeardThroughTheSoundCardFillsTheCallAndItsCountryShows) {
    if (!have("paplay") || !have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "paplay, Xvfb or xdotool missing";
    TempDir tmp;
    const fs::path wav = station_wav(tmp.path);
    ASSERT_FALSE(wav.empty()) << "the encoder did not write the station";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ok()) << pulse.error();

    // 1. Headless, with the real sound-card source and the real clock.
    Settings contest;
    contest.contest_mode = true;
    ImVec2 save;
    {
        ScopedDataDir dir;
        ScopedDataDir::write(dir.data() / "cty.dat", cty);
        HeadlessPlatform hp;
        SystemClock clock;
        auto host = make_portaudio_host();
        Platform p = hp.platform();
        p.clock = &clock;
        p.audio = host.get();
        Headless h;
        if (!Headless::fonts_loaded()) GTEST_SKIP() << "the program's fonts are not installed";
        auto app = std::make_unique<RttyApp>(p, LaunchOptions{}, contest);
        ui::setup(*app);
        ASSERT_TRUE(app->sources.input != nullptr) << app->messages.text(Topic::Input);
        const auto draw = [&] { ui::frame(*app); };
        const pid_t player = pulse.spawn({"paplay", "--device=" + pulse.sink(), wav.string()});
        ASSERT_GT(player, 0);
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until &&
               !(app->logbook.qso.call == "DL1ABC" && find_text("Fed. Rep. of Germany"))) {
            h.frame(draw);
            std::this_thread::sleep_for(16ms);
        }
        PulseServer::wait(player, 30.0);
        EXPECT_EQ(app->logbook.qso.call, "DL1ABC");
        const auto label = find_text("Fed. Rep. of Germany");
        ASSERT_TRUE(label) << "no country label";
        EXPECT_GT(label->pos.x, find_item("##call")->max.x);
        save = find_item("💾 Salva QSO")->center(); // where the button is with the label in the row
        app.reset(); // streams go before the host, the host before the server
        host.reset();
    }

    // 2. The real window under Xvfb, the same station played again.
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const fs::path home = tmp.path / "home", data = home / "ZEB-TTY";
    ScopedDataDir::write(data / "cty.dat", cty);
    fs::create_directories(tmp.path / "cache");
    const Frames frames{tmp.path / "frames.count"};
    std::map<std::string, std::string> env = frames.env(ZEB_FRAME_COUNT_LIB);
    env.insert({{"DISPLAY", x.display()},
                {"HOME", home.string()},
                {"APPDATA", home.string()},
                {"XDG_DATA_HOME", home.string()},
                {"XDG_CACHE_HOME", (tmp.path / "cache").string()}});
    Program program({ZEB_TTY_EXE, "--contest"}, env);
    std::string window;
    ASSERT_TRUE(wait_for(
        [&] {
            window = xdotool(x.display(), "search --onlyvisible --name '^ZEB-TTY$'");
            window = window.substr(0, window.find('\n'));
            return !window.empty();
        },
        120s))
        << "the window never appeared";
    // The first frames lay the panels out (auto-sized ones take a few).
    ASSERT_TRUE(wait_for([&] { return frames.count() >= 4; }, 60s)) << "the window drew no frames";
    const pid_t player = pulse.spawn({"paplay", "--device=" + pulse.sink(), wav.string()});
    ASSERT_GT(player, 0);
    EXPECT_EQ(PulseServer::wait(player, 60.0), 0);
    // The last words may still be on their way through the server and the
    // receiver: the button saves nothing until the call is filled, so it is
    // pressed until the log holds the QSO. Each press is seen whole (hovered,
    // then clicked) before the next.
    const auto logged = [&] { return ScopedDataDir::read(data / "log.json").find("\"DL1ABC\"") != std::string::npos; };
    const std::string at = std::to_string(static_cast<int>(save.x)) + " " + std::to_string(static_cast<int>(save.y));
    EXPECT_TRUE(wait_for(
        [&] {
            xdotool(x.display(), "mousemove --window " + window + " " + at);
            EXPECT_TRUE(frames.settle()) << "the window stopped drawing";
            xdotool(x.display(), "click 1");
            EXPECT_TRUE(frames.settle()) << "the window stopped drawing";
            return wait_for(logged, 2s);
        },
        60s))
        << "log.json: " << ScopedDataDir::read(data / "log.json");
}

} // namespace
} // namespace zeb::test
