// The operator's round on the real window under a private Xvfb server,
// driven with xdotool: a QSO typed and saved, the log exported as ADIF
// through a stand-in zenity, the call sign set in the settings. Where to
// click comes from the same layout drawn headless at the window's size.
#include "app/ui/ui_env.h"
#include "support/window_program.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(const fs::path& p) {
    return ScopedDataDir::read(p);
}

// Runs a shell-free command line of our own making and gives its output.
std::string capture(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int st = ::pclose(p);
    if (status) *status = st;
    return out;
}

struct Xdo {
    std::string display;
    std::string window;
    const Frames* frames = nullptr;
    std::string run(const std::string& args) { return xdotool(display, args); }
    // A round trip to the server first: on a loaded machine Xvfb may not
    // have turned the last command into events yet, and frames counted
    // before it has would let a click and the next key reach the window in
    // one frame (where the key reaches no widget).
    void settle() {
        run("getmouselocation");
        EXPECT_TRUE(frames->settle()) << "the window stopped drawing";
    }
    void click(ImVec2 at) {
        run("mousemove --window " + window + " " + std::to_string(static_cast<int>(at.x)) + " " +
            std::to_string(static_cast<int>(at.y)) + " click 1");
        settle();
    }
    void type(const std::string& text) {
        run("type --delay 60 '" + text + "'");
        settle();
    }
    // A click and, at once, a chord pressed and released quicker than a
    // frame, as a quick hand or a loaded machine delivers them: the window
    // must show the chord to the field the click activated.
    void click_and_key(ImVec2 at, const std::string& k) {
        run("mousemove --window " + window + " " + std::to_string(static_cast<int>(at.x)) + " " +
            std::to_string(static_cast<int>(at.y)) + " click 1 key " + k);
        settle();
    }
};

TEST(OperatorRound, QsoSavedLogExportedAndCallSignWritten) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const fs::path modules = fs::path(ZEB_SOURCE_DIR) / ".cache/node/node_modules";
    const bool tcadif =
        std::system("command -v node >/dev/null 2>&1") == 0 && fs::exists(modules / "tcadif");

    // Where things are: the same layout, headless, at the window's size, in
    // the states the round goes through.
    UiApp layout;
    if (!Headless::fonts_loaded()) GTEST_SKIP() << "the program's fonts are not installed";
    const ImVec2 call = find_item("##call")->center();
    const ImVec2 save = find_item("💾 Salva QSO")->center();
    layout.app->logbook.log = some_log(1);
    layout.settle();
    const ImVec2 log_button = find_item("📒 Registro (1)")->center();
    layout.app->log_window.open = true;
    layout.settle();
    const ImVec2 export_adif = find_item("📤 Esporta ADIF…", "📒 Registro QSO")->center();
    const ImVec2 settings_button = find_item("⚙ Impostazioni")->center();
    layout.app->settings_window.open = true;
    layout.settle();
    const ImVec2 my_call = find_item("##my_call", "⚙ Impostazioni")->center();

    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    TempDir tmp;
    const fs::path home = tmp.path / "home", bin = tmp.path / "bin",
                   adi = tmp.path / "out" / "registro.adi";
    fs::create_directories(home);
    fs::create_directories(bin);
    fs::create_directories(adi.parent_path());
    fs::create_directories(tmp.path / "cache");
    // The stand-in zenity answers every dialog with the export's path.
    {
        std::ofstream z(bin / "zenity");
        z << "#!/bin/sh\nprintf '%s\\n' '" << adi.string() << "'\n";
    }
    ::chmod((bin / "zenity").c_str(), 0755);
    const char* path = std::getenv("PATH");
    const Frames frames{tmp.path / "frames.count"};
    std::map<std::string, std::string> env = frames.env(ZEB_FRAME_COUNT_LIB);
    env.insert({{"DISPLAY", x.display()},
                {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")},
                {"HOME", home.string()},
                {"APPDATA", home.string()},
                {"XDG_DATA_HOME", home.string()},
                {"XDG_CONFIG_HOME", home.string()},
                {"XDG_CACHE_HOME", (tmp.path / "cache").string()}});
    Program program({ZEB_TTY_EXE}, env);

    Xdo xdo{x.display(), {}, &frames};
    ASSERT_TRUE(wait_for(
        [&] {
            xdo.window = xdo.run("search --onlyvisible --name '^ZEB-TTY$'");
            xdo.window = xdo.window.substr(0, xdo.window.find('\n'));
            return !xdo.window.empty();
        },
        120s))
        << "the window never appeared";
    // The first frames lay the panels out (auto-sized ones take a few).
    ASSERT_TRUE(wait_for([&] { return frames.count() >= 4; }, 60s)) << "the window drew no frames";

    const fs::path data = home / "ZEB-TTY";
    xdo.click(call);
    xdo.type("ik2abc");
    xdo.click(save);
    ASSERT_TRUE(wait_for(
        [&] { return read_all(data / "log.json").find("\"IK2ABC\"") != std::string::npos; }, 30s))
        << "log.json: " << read_all(data / "log.json");

    xdo.click(log_button);
    xdo.click(export_adif);
    ASSERT_TRUE(wait_for([&] { return read_all(adi).find("<EOR>") != std::string::npos; }, 30s))
        << "no ADIF export";
    EXPECT_NE(read_all(adi).find("<CALL:6>IK2ABC"), std::string::npos);
    if (tcadif) {
        int status = 0;
        capture("NODE_PATH='" + modules.string() + "' node '" + ZEB_SOURCE_DIR +
                    "/tests/log/tcadif_check.js' '" + adi.string() + "'",
                &status);
        EXPECT_EQ(status, 0) << "tcadif rejected the export";
    }

    xdo.click(settings_button);
    // The field takes no keys in the frame that activates it: the chord
    // that comes with the click must wait for the next one, or the call
    // sign typed is appended to N0CALL.
    xdo.click_and_key(my_call, "ctrl+a");
    xdo.type("IZ9XYZ");
    // The autosave writes within about three seconds of the change.
    EXPECT_TRUE(wait_for(
        [&] { return read_all(data / "settings.json").find("\"my_call\": \"IZ9XYZ\"") != std::string::npos; },
        30s))
        << "settings.json: " << read_all(data / "settings.json");
}

} // namespace
} // namespace zeb::test
