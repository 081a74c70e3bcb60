// The contest round end to end on the real window under a private Xvfb and
// PulseAudio: a station calling CQ is played into the sound card, contest
// mode fills its call from the decoded text, F3 sends the contest macro
// "TU+Log", and the logger's listener on a free localhost port receives the
// QSO as WSJT-X's QSO Logged and Logged ADIF datagrams.
#include "network/wsjtx_reader.h"
#include "platform/ports/socket.h"
#include "support/pulse_server.h"
#include "support/temp_data.h"
#include "support/test_os.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(LoggerRound, HeardCallLoggedByTheMacroReachesTheLogger) {
    for (const char* p : {"xdotool", "minimodem", "paplay"})
        if (!have(p)) GTEST_SKIP() << p << " is not installed";
    TempDir tmp;
    const fs::path home = tmp.path / "home", wav = tmp.path / "cq.wav";
    fs::create_directories(home / "ZEB-TTY");
    ASSERT_EQ(std::system(("printf 'RYRY CQ TEST QQ2ABC QQ2ABC TEST\\n' | minimodem --tx rtty -R 11025 -M 2125 "
                           "-S 2295 -f '" + wav.string() + "'")
                              .c_str()),
              0);

    auto net = make_system_sockets();
    auto rx = net->udp_receiver(0);
    ASSERT_TRUE(rx) << rx.error();
    UdpReceiver& logger = *rx.value();
    {
        std::ofstream s(home / "ZEB-TTY" / "settings.json");
        s << "{\"contest_mode\": true, \"my_call\": \"IK2XYZ\", \"udp_enabled\": true, \"udp_address\": "
             "\"127.0.0.1:"
          << logger.port() << "\"}";
    }

    PulseServer pulse; // the sound card, for the program started below
    ASSERT_TRUE(pulse.ok()) << pulse.error();
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    for (const auto& [k, v] : {std::pair<std::string, std::string>{"DISPLAY", x.display()}, {"APPDATA", home.string()},
                               {"XDG_CONFIG_HOME", home.string()}, {"XDG_DATA_HOME", home.string()}})
        set_env(k, v);
    const pid_t program = PulseServer::spawn({ZEB_TTY_EXE});
    ASSERT_GT(program, 0);
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    std::string window;
    for (int i = 0; i < 300 && window.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        FILE* p = popen((xdo + "search --onlyvisible --name '^ZEB-TTY$' 2>/dev/null").c_str(), "r");
        char buf[64] = {};
        if (p && fgets(buf, sizeof buf, p)) window = buf;
        if (p) pclose(p);
    }
    ASSERT_FALSE(window.empty()) << "the window never appeared";
    std::this_thread::sleep_for(2s); // the first frames lay the panels out

    const pid_t player = PulseServer::spawn({"paplay", "--device=" + pulse.sink(), wav.string()});
    EXPECT_EQ(PulseServer::wait(player, 60.0), 0);
    std::this_thread::sleep_for(2s); // the last characters through the receiver

    // F3 until the QSO goes out (a key lost on a loaded machine is pressed again).
    std::optional<std::vector<std::uint8_t>> logged, adif;
    for (int round = 0; round < 3 && !adif; ++round) {
        ASSERT_EQ(std::system((xdo + "mousemove 400 400 key F3 2>/dev/null").c_str()), 0);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!adif && std::chrono::steady_clock::now() < deadline) {
            auto d = logger.receive(200ms);
            if (!d) continue;
            WsjtxReader r(*d);
            std::string id;
            const std::uint32_t type = r.header(id);
            if (type == 5) logged = d;
            if (type == 12) adif = d;
        }
    }
    ::kill(program, SIGTERM);
    PulseServer::wait(program, 10.0);
    ASSERT_TRUE(logged && adif) << "no QSO reached the logger";
    WsjtxReader q(*logged);
    std::string id;
    q.header(id);
    EXPECT_EQ(id, "ZEB-TTY");
    q.date_time();
    EXPECT_EQ(q.text(), "QQ2ABC");
    WsjtxReader a(*adif);
    a.header(id);
    const std::string text = a.text();
    EXPECT_NE(text.find("<CALL:6>QQ2ABC "), std::string::npos) << text;
    EXPECT_NE(text.find("<STX_STRING:3>001 "), std::string::npos) << text;
    EXPECT_NE(text.find("<EOR>"), std::string::npos) << text;
}

} // namespace
} // namespace zeb::test
