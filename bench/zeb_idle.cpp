// What the window costs when little happens: frames per second and the main
// thread's CPU over a stretch of time, on a silent sound card (a private
// PulseAudio's null sink, nothing playing) and on the demo, in a private Xvfb
// with its software renderer. Run by hand (command and figures in the
// README):
//   zeb-idle [--seconds 60] [--program path/to/zeb-tty]
// The frames are counted by a library preloaded into the program
// (frame_count_preload.c); the CPU is read from /proc.
#include "app/ui/ui_env.h"
#include "support/pulse_server.h"
#include "support/temp_data.h"
#include "support/xvfb.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string shell_out(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// utime + stime of one thread, in clock ticks.
long long thread_ticks(pid_t pid, pid_t tid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) { // fields 14 and 15 of stat(5)
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

std::uint64_t frames(const fs::path& counter) {
    std::uint64_t n = 0;
    std::ifstream f(counter, std::ios::binary);
    f.read(reinterpret_cast<char*>(&n), sizeof n);
    return n;
}

struct Figures {
    double fps = 0, main_cpu = 0;
};

Figures measure(const std::string& program, const std::string& display, const fs::path& home, bool demo,
                ImVec2 demo_button, int seconds) {
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path counter = home / "frames.count";
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    vars.push_back("DISPLAY=" + display);
    vars.push_back("XDG_DATA_HOME=" + (home / "data").string());
    vars.push_back("APPDATA=" + (home / "data").string());
    vars.push_back("LD_PRELOAD=" ZEB_FRAME_COUNT_LIB);
    vars.push_back("ZEB_FRAME_COUNT=" + counter.string());
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The first frames (fonts, shaders) are not what is measured.
    std::this_thread::sleep_for(8s);
    if (demo) {
        std::string w = shell_out("DISPLAY=" + display + " xdotool search --onlyvisible --name '^ZEB-TTY$'");
        w = w.substr(0, w.find('\n'));
        shell_out("DISPLAY=" + display + " xdotool mousemove --window " + w + " " +
                  std::to_string(static_cast<int>(demo_button.x)) + " " +
                  std::to_string(static_cast<int>(demo_button.y)) + " click 1 mousemove 1500 990");
        std::this_thread::sleep_for(3s);
    }
    const std::uint64_t f0 = frames(counter);
    const long long t0 = thread_ticks(pid, pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const std::uint64_t f1 = frames(counter);
    const long long t1 = thread_ticks(pid, pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    Figures r;
    r.fps = static_cast<double>(f1 - f0) / seconds;
    r.main_cpu = 100.0 * static_cast<double>(t1 - t0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    std::string program = ZEB_TTY_EXE;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atoi(argv[i + 1]);
        else if (a == "--program") program = argv[i + 1];
    }
    if (seconds <= 0) seconds = 60;
    ImVec2 demo_button;
    {
        zeb::test::UiApp layout;
        const auto item = zeb::test::find_item("▶ Demo");
        if (!item) {
            std::fprintf(stderr, "zeb-idle: the Demo button is not in the layout\n");
            return 1;
        }
        demo_button = item->center();
    }
    zeb::test::Xvfb x;
    if (x.display().empty()) {
        std::fprintf(stderr, "zeb-idle: Xvfb did not start\n");
        return 1;
    }
    zeb::test::PulseServer pulse; // the default source is its null sink's monitor: silence
    if (!pulse.ok()) {
        std::fprintf(stderr, "zeb-idle: %s\n", pulse.error().c_str());
        return 1;
    }
    zeb::test::TempDir tmp;
    std::printf("%d s each, %s\n", seconds, program.c_str());
    for (const bool demo : {false, true}) {
        const Figures f = measure(program, x.display(), tmp.path / "run", demo, demo_button, seconds);
        std::printf("%-22s %6.1f frames/s   main thread %5.1f %% CPU\n",
                    demo ? "demo" : "silent sound card", f.fps, f.main_cpu);
        std::fflush(stdout);
    }
    return 0;
}
