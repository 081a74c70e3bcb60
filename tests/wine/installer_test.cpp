// The installer that make windows writes (dist/zeb-tty-setup-{version}.exe),
// each case in a fresh wine prefix: silently for the current user, then the
// Start-menu shortcut starts the installed program, then the silent
// uninstaller removes the program and leaves the data folder alone; and
// interactively, driven by keys under Xvfb, for all users with the desktop
// shortcut, then uninstalled.
#include "support/temp_data.h"
#include "support/xvfb.h"
#include "wine/fresh_prefix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace zeb;

namespace {

const std::string VERSION = ZEB_PROJECT_VERSION;

fs::path installer() {
    const char* dist = std::getenv("ZEB_DIST_DIR");
    return fs::path(dist && *dist ? dist : ZEB_DEFAULT_DIST_DIR) / ("zeb-tty-setup-" + VERSION + ".exe");
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The values of one key in a registry file of the prefix (user.reg: HKCU,
// system.reg: HKLM), as written there: "name" -> "\"text\"" or "dword:...".
std::map<std::string, std::string> reg_values(const fs::path& reg_file, const std::string& key) {
    std::map<std::string, std::string> values;
    std::istringstream in(slurp(reg_file));
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inside = line.rfind("[" + key + "]", 0) == 0;
            continue;
        }
        const auto eq = line.find("\"=");
        if (inside && line.size() > 1 && line[0] == '"' && eq != std::string::npos)
            values[line.substr(1, eq - 1)] = line.substr(eq + 2);
    }
    return values;
}

const std::string UNINSTALL_KEY = R"(Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEB-TTY)";

// Where an installation for one scope puts things, inside the prefix.
struct Scope {
    fs::path program, start_menu, desktop, reg_file;
};

Scope current_user(const test::Wine& wine) {
    const fs::path u = wine.user_dir();
    return {u / "AppData/Local/Programs/ZEB-TTY", u / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZEB-TTY.lnk",
            u / "Desktop/ZEB-TTY.lnk", wine.prefix() / "user.reg"};
}

Scope all_users(const test::Wine& wine) {
    const fs::path c = wine.prefix() / "drive_c";
    return {c / "Program Files/ZEB-TTY", c / "ProgramData/Microsoft/Windows/Start Menu/Programs/ZEB-TTY.lnk",
            c / "users/Public/Desktop/ZEB-TTY.lnk", wine.prefix() / "system.reg"};
}

void expect_installed(const Scope& s, const std::string& windows_dir) {
    for (const char* f : {"zeb-tty.exe", "zeb-tty-cli.exe", "LEGGIMI.txt", "Disinstalla.exe", "fonts/DejaVuSans.ttf",
                          "fonts/DejaVuSansMono.ttf", "fonts/Symbola_hint.ttf", "fonts/LICENZA-DejaVu.txt"})
        EXPECT_TRUE(fs::is_regular_file(s.program / f)) << s.program / f;
    EXPECT_TRUE(fs::is_regular_file(s.start_menu)) << s.start_menu;
    const auto reg = reg_values(s.reg_file, UNINSTALL_KEY);
    EXPECT_EQ(reg.count("DisplayName") ? reg.at("DisplayName") : "", "\"ZEB-TTY\"");
    EXPECT_EQ(reg.count("DisplayVersion") ? reg.at("DisplayVersion") : "", "\"" + VERSION + "\"");
    EXPECT_EQ(reg.count("InstallLocation") ? reg.at("InstallLocation") : "", "\"" + windows_dir + "\"");
    EXPECT_EQ(reg.count("QuietUninstallString") ? reg.at("QuietUninstallString") : "",
              "\"\\\"" + windows_dir + "\\\\Disinstalla.exe\\\" /S\"");
}

void expect_removed(const Scope& s) {
    EXPECT_FALSE(fs::exists(s.program)) << s.program;
    EXPECT_FALSE(fs::exists(s.start_menu));
    EXPECT_FALSE(fs::exists(s.desktop));
    EXPECT_TRUE(reg_values(s.reg_file, UNINSTALL_KEY).empty()) << "the Uninstall key is left";
}

// A program of the prefix whose command line names `exe`, if one runs.
bool running(const std::string& exe) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string cmd = slurp(entry.path() / "cmdline");
        if (cmd.find(exe) != std::string::npos) return true;
    }
    return false;
}

std::string xdotool(const std::string& display, const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::Wine::run_native(argv, dir, {{"DISPLAY", display}}, 30.0).out;
}

// Polls until `ready` holds, for at most `seconds`.
template <class F> bool wait_until(F ready, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return ready();
}

TEST(WineInstaller, SilentForTheUserShortcutStartsUninstallKeepsTheData) {
    ASSERT_TRUE(fs::is_regular_file(installer())) << installer() << " missing (make windows)";
    test::FreshPrefix fresh;
    const test::Wine& wine = fresh.wine();
    ASSERT_TRUE(wine.ok()) << wine.error();
    const Scope s = current_user(wine);
    const std::string windows_dir = "C:\\\\users\\\\" + wine.user_dir().filename().string() +
                                    "\\\\AppData\\\\Local\\\\Programs\\\\ZEB-TTY";

    const auto r = fresh.run({installer().string(), "/S"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_installed(s, windows_dir);
    EXPECT_FALSE(fs::exists(s.desktop)) << "the desktop shortcut is asked for, not given";
    EXPECT_FALSE(fs::exists(all_users(wine).program));

    // The operator's data, there before the first start.
    const fs::path data = wine.appdata() / "ZEB-TTY";
    fs::create_directories(data);
    const std::string log = "{\"qso\":[]}\n", received = "CQ CQ DE IK2ZEB\n";
    std::ofstream(data / "log.json", std::ios::binary) << log;
    std::ofstream(data / "ricevuto-2026-01-04.txt", std::ios::binary) << received;

    {
        test::Xvfb x;
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        fresh.launch({"start", "/unix", s.start_menu.string()}, {{"DISPLAY", x.display()}}, 60.0);
        const bool shown = wait_until(
            [&] { return !xdotool(x.display(), {"search", "--name", "^ZEB-TTY$"}, fresh.dir()).empty(); }, 90.0);
        EXPECT_TRUE(shown) << "no ZEB-TTY window after starting the shortcut";
        EXPECT_TRUE(running("Programs\\ZEB-TTY\\zeb-tty.exe")) << "the window is not the installed program's";
        fresh.end_all();
    }

    const auto u = fresh.run({(s.program / "Disinstalla.exe").string(), "/S"});
    EXPECT_EQ(u.status, 0) << u.err;
    expect_removed(s);
    EXPECT_EQ(slurp(data / "log.json"), log);
    EXPECT_EQ(slurp(data / "ricevuto-2026-01-04.txt"), received);
}

// The names of the windows shown, for a round that got stuck.
std::string on_screen(const std::string& display, const fs::path& dir) {
    std::string names;
    std::istringstream ids(xdotool(display, {"search", "--onlyvisible", "--name", "."}, dir));
    for (std::string id; std::getline(ids, id);)
        if (!id.empty()) {
            std::string name = xdotool(display, {"getwindowname", id}, dir);
            names += "«" + name.substr(0, name.find('\n')) + "» ";
        }
    return names.empty() ? "none" : names;
}

TEST(WineInstaller, InteractiveForAllUsersWithTheDesktopShortcut) {
    ASSERT_TRUE(fs::is_regular_file(installer())) << installer() << " missing (make windows)";
    test::FreshPrefix fresh;
    const test::Wine& wine = fresh.wine();
    ASSERT_TRUE(wine.ok()) << wine.error();
    const Scope s = all_users(wine);
    test::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";

    test::WineRan r;
    std::string seen; // the windows on the screen where the round got stuck
    std::thread setup([&] { r = fresh.run({installer().string()}, {{"DISPLAY", x.display()}}, 180.0); });
    const std::string title = "Installazione di ZEB-TTY " + VERSION;
    std::string window;
    wait_until(
        [&] {
            // Mapped, not only made: keys sent before it shows reach nothing.
            window = xdotool(x.display(), {"search", "--onlyvisible", "--name", "^" + title + "$"}, fresh.dir());
            return !window.empty();
        },
        90.0);
    if (!window.empty()) {
        window = window.substr(0, window.find('\n'));
        xdotool(x.display(), {"windowfocus", "--sync", window}, fresh.dir());
        // Welcome: Avanti. Scope: "Per tutti gli utenti", Avanti. Components:
        // the desktop shortcut ticked, Avanti. Folder: Installa.
        for (const char* key : {"Return", "alt+t", "Return", "Down", "space", "Return", "Return"})
            xdotool(x.display(), {"key", key}, fresh.dir());
        // Then the finish page: Chiudi, once the last section (the desktop
        // shortcut) is in. That page's caption ends in a space.
        if (!wait_until([&] { return fs::exists(s.desktop); }, 90.0))
            seen = "after the keys: " + on_screen(x.display(), fresh.dir());
        const auto shown = [&] {
            return !xdotool(x.display(), {"search", "--name", "^" + title + " ?$"}, fresh.dir()).empty();
        };
        for (int tries = 0; tries < 20 && shown(); ++tries) {
            xdotool(x.display(), {"key", "Return"}, fresh.dir());
            wait_until([&] { return !shown(); }, 3.0);
        }
        if (shown()) seen += " at the end: " + on_screen(x.display(), fresh.dir());
    }
    setup.join();
    ASSERT_FALSE(window.empty()) << "no installer window";
    EXPECT_EQ(r.status, 0) << r.err << seen;
    expect_installed(s, "C:\\\\Program Files\\\\ZEB-TTY");
    EXPECT_TRUE(fs::is_regular_file(s.desktop)) << s.desktop;
    EXPECT_FALSE(fs::exists(current_user(wine).program));

    const auto u = fresh.run({(s.program / "Disinstalla.exe").string(), "/S"});
    EXPECT_EQ(u.status, 0) << u.err;
    expect_removed(s);
}

} // namespace
