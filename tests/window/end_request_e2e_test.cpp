// The window program asked to end (SIGTERM) while it transmits FSK with PTT
// on a serial port: it stops the transmission and leaves every line at rest
// before it ends, as its own close would. The port is a pseudo-terminal;
// the line changes are read from the log the line logger
// (support/ioctl_log.c, loaded into the program) keeps of its calls.
#include "settings/settings.h"
#include "support/line_log.h"
#include "support/data_env.h"
#include "support/window_program.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The first line xdotool answers (a window id).
std::string first_line(const std::string& out) { return out.substr(0, out.find('\n')); }

// The last level each line was left at.
std::map<char, int> last_levels(const std::vector<Seen>& seen) {
    std::map<char, int> last;
    for (const Seen& s : seen) {
        if (s.what != 'W') last[s.what] = s.value;
    }
    return last;
}

} // namespace

TEST(EndRequest, SigtermMidTransmissionLeavesTheLinesAtRest) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir tmp;
    const fs::path home = tmp.path / "home", log = tmp.path / "lines.log";
    fs::create_directories(home / "ZEB-TTY");
    fs::create_directories(tmp.path / "cache");
    // FSK only, by the software keyer on TxD, PTT on RTS: F1 keys both.
    Settings s;
    s.ptt_port = pty.slave();
    s.tx_port = TxPort::Com;
    s.my_call = "IK1ABC"; // macros refuse to send the default call
    spit(home / "ZEB-TTY" / "settings.json", settings_to_json(s));

    Program program({ZEB_TTY_EXE}, {{"DISPLAY", x.display()},
                             {"WAYLAND_DISPLAY", ""},
                             {"HOME", home.string()},
                             {"APPDATA", home.string()},
                             {"XDG_DATA_HOME", home.string()},
                             {"XDG_CONFIG_HOME", home.string()},
                             {"XDG_CACHE_HOME", (tmp.path / "cache").string()},
                             {"LD_PRELOAD", ZEB_IOCTL_SHIM},
                             {"ZEB_IOCTL_TTY", pty.slave()},
                             {"ZEB_IOCTL_LOG", log.string()}});
    const pid_t pid = program.pid();
    ASSERT_GT(pid, 0);
    std::string window;
    EXPECT_TRUE(wait_for([&] { return !(window = first_line(xdotool(x.display(), "search --onlyvisible --name '^ZEB-TTY$'"))).empty(); },
                         120s))
        << "the window never appeared";
    // Keyed and sending: RTS up and the break switched (F1 again until it
    // lands: the first frames may not take keys yet).
    const auto keyed = [&] {
        const auto last = last_levels(changes(read_log(log)));
        return last.count('R') && last.at('R') == 1 && last.count('B');
    };
    const auto level = [&](char line) {
        const auto last = last_levels(changes(read_log(log)));
        return last.count(line) ? last.at(line) : -1;
    };
    EXPECT_TRUE(wait_for(
        [&] {
            xdotool(x.display(), "windowfocus --sync " + window + " key F1");
            return wait_for(keyed, 2s);
        },
        30s))
        << "the transmission did not start";

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    const bool ended = wait_for([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    program.reaped();
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by the signal, status " << status;
    EXPECT_EQ(level('R'), 0) << "PTT left keyed";
    EXPECT_EQ(level('B'), 0) << "TxD left in the break condition";
}

} // namespace zeb::test
