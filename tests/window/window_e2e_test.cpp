// The real window program under a private Xvfb server.
#include "support/image.h"
#include "support/screenshot_judge.h"
#include "support/temp_data.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zeb::test::TempDir;
using zeb::test::Xvfb;

namespace {

// The environment of this process with some variables replaced or removed
// (an empty value removes the variable).
std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        // Skips each variable named in the changes, whether it is to be replaced or removed; the
        // loop below adds back only those with a value.
        if (!changes.count(key)) env.push_back(kv);
    }
    for (const auto& [k, v] : changes)
        if (!v.empty()) env.push_back(k + "=" + v);
    return env;
}

// The pointers borrow the strings' own buffers, so `v` must outlive the result and stay
// unmodified. The closing null is the end mark execve looks for.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Reads everything from `fd` until EOF or the deadline.
void drain(int fd, std::string& out, Clock::time_point deadline) {
    char buf[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 50 ms lets the deadline be checked even when the program prints
        // nothing.
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means that every write end is closed, normally because the program has ended.
        if (n <= 0) return;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// The status also stays at -1 when the pipe cannot be made or the program dies from a signal.
struct Outcome {
    int status = -1; // exit status, or -1 when it had to be killed
    std::string err;
    double seconds = 0;
};

// Runs the program with `args` and environment `env`, at most `timeout`.
Outcome run(std::vector<std::string> args, std::vector<std::string> env, std::chrono::seconds timeout) {
    Outcome r;
    int errp[2];
    // With O_CLOEXEC both pipe ends close in the child at exec. The copy dup2 makes on stderr does
    // not carry the flag and stays open.
    if (pipe2(errp, O_CLOEXEC) != 0) return r;
    // Both arrays are built before the fork: another thread may be running, and the child of such
    // a process should not allocate memory before exec.
    auto argv = c_strings(args);
    auto envp = c_strings(env);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errp[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, which then shows as status 127. _exit keeps the child
        // from running the test process's exit handlers or flushing its buffers.
        _exit(127);
    }
    // While the parent held this end open, drain would see no EOF and would wait until the
    // deadline.
    close(errp[1]);
    // Reading comes before waiting for the exit, so a program that prints a lot cannot block on a
    // full pipe.
    drain(errp[0], r.err, t0 + timeout);
    close(errp[0]);
    int st = 0;
    // EOF on stderr does not prove that the process has ended, so the wait is polled against the
    // same deadline, counted from t0.
    for (;;) {
        const pid_t w = waitpid(pid, &st, WNOHANG);
        if (w == pid) break;
        if (Clock::now() > t0 + timeout) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or it would remain as a zombie.
            waitpid(pid, &st, 0);
            r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// What the X server knows about the program's window, read while it runs.
struct SeenWindow {
    bool found = false;
    // When the poll first saw the window viewable, so slightly later than the real mapping.
    Clock::time_point mapped{};
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
    std::string wm_class;
    bool below = false;
    long icon_w = 0, icon_h = 0;
};

// Gives the items of a 32-bit property, or an empty list when it is absent or has another type or
// format. The length limit counts 4-byte units, far more than the 2 + 128 * 128 items of a
// 128-pixel icon.
std::vector<unsigned long> long_property(Display* d, ::Window w, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actual, &format, &n,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* v = reinterpret_cast<const unsigned long*>(data); // Xlib hands 32-bit items as longs
        out.assign(v, v + n);
    }
    if (data) XFree(data);
    return out;
}

// Fills `seen` and returns true only for a viewable window with the exact title. A window that is
// created but not yet mapped is refused, and the caller's next round tries it again.
bool inspect(Display* d, ::Window w, SeenWindow& seen) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    const bool ours = std::strcmp(name, "ZEB-TTY") == 0;
    XFree(name);
    XWindowAttributes a{};
    if (!ours || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    seen.found = true;
    seen.mapped = Clock::now();
    seen.width = a.width;
    seen.height = a.height;
    XSizeHints hints{};
    long supplied = 0;
    // The minimum size means something only when its flag is set; otherwise both values stay 0 and
    // the test's comparison fails.
    if (XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize)) {
        seen.min_width = hints.min_width;
        seen.min_height = hints.min_height;
    }
    XClassHint cls{};
    if (XGetClassHint(d, w, &cls)) {
        seen.wm_class = cls.res_class ? cls.res_class : "";
        if (cls.res_name) XFree(cls.res_name);
        if (cls.res_class) XFree(cls.res_class);
    }
    const Atom below = XInternAtom(d, "_NET_WM_STATE_BELOW", False);
    for (unsigned long s : long_property(d, w, "_NET_WM_STATE", XA_ATOM))
        if (s == below) seen.below = true;
    // The icon property starts with width and height, followed by the pixels, so two items are
    // enough here.
    const auto icon = long_property(d, w, "_NET_WM_ICON", XA_CARDINAL);
    if (icon.size() >= 2) {
        seen.icon_w = static_cast<long>(icon[0]);
        seen.icon_h = static_cast<long>(icon[1]);
    }
    return true;
}

// Polls the server's top-level windows until ours is mapped or `stop` is set.
SeenWindow watch(const std::string& display, const std::atomic<bool>& stop) {
    SeenWindow seen;
    // The watcher opens a connection of its own, used by its thread alone.
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return seen;
    while (!stop && !seen.found) {
        ::Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        // Looks only at direct children of the root, which finds the window as long as no window
        // manager puts it inside a frame.
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n && !seen.found; ++i) inspect(d, kids[i], seen);
            if (kids) XFree(kids);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(d);
    return seen;
}

// Lists everything that is not a folder, as paths relative to `root`. Errors go to `ec` instead of
// being thrown, so a root that cannot be opened gives an empty list.
std::vector<std::string> files_under(const fs::path& root) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory()) found.push_back(fs::relative(it->path(), root).string());
    return found;
}

// The program's environment for a screenshot on `x`: data locations in an
// empty folder home/ of `dir`, caches (Mesa, fontconfig) in cache/.
std::vector<std::string> screenshot_environment(const Xvfb& x, const fs::path& dir) {
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "cache");
    return environment({{"DISPLAY", x.display()},
                        {"WAYLAND_DISPLAY", ""},
                        {"HOME", home.string()},
                        {"APPDATA", home.string()},
                        {"XDG_DATA_HOME", home.string()},
                        {"XDG_CONFIG_HOME", home.string()},
                        {"XDG_CACHE_HOME", (dir / "cache").string()}});
}

TEST(Window, ScreenshotModeWritesTheWindowAndNothingElse) {
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path home = tmp.path / "home";
    const fs::path shot = tmp.path / "out" / "nested" / "shot.png";
    auto env = screenshot_environment(x, tmp.path);
    std::atomic<bool> stop{false};
    SeenWindow seen;
    std::thread watcher([&] { seen = watch(x.display(), stop); });
    const Outcome r = run({ZEB_TTY_EXE, "--screenshot", shot.string()}, env, std::chrono::seconds(60));
    const auto ended = Clock::now();
    stop = true;
    watcher.join();
    ASSERT_EQ(r.status, 0) << r.err;

    // The window as created: size, limits, class, icon, kept below others.
    ASSERT_TRUE(seen.found) << "the window never appeared";
    EXPECT_EQ(seen.width, 1360);
    EXPECT_EQ(seen.height, 860);
    EXPECT_EQ(seen.min_width, 1000);
    EXPECT_EQ(seen.min_height, 640);
    EXPECT_EQ(seen.wm_class, "ZEB-TTY");
    EXPECT_TRUE(seen.below);
    EXPECT_EQ(seen.icon_w, 128);
    EXPECT_EQ(seen.icon_h, 128);
    // The capture comes 120 frames after the window is shown; with no vsync
    // (Xvfb) every frame still lasts at least 14 ms, so that is over 1.68 s.
    EXPECT_GT(std::chrono::duration<double>(ended - seen.mapped).count(), 1.6) << "frames are not paced";

    ASSERT_TRUE(fs::is_regular_file(shot));
    const auto img = zeb::test::load_image(shot);
    ASSERT_TRUE(img.has_value()) << "not a PNG";
    zeb::test::expect_demo_screenshot(*img);

    // Screenshot mode keeps away from the data folder.
    EXPECT_EQ(files_under(home), std::vector<std::string>{});
}

// A display that says 144 dots per inch (Xft.dpi, as desktops set it): the
// window's sizes are points at 1.5 pixels each, its first size and minimum
// too, and the capture has the window's pixels.
TEST(Window, XftDpi144ScalesTheWindowAndItsLimits) {
    Xvfb x("2400x1600");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Kept open until the end: the server resets, and forgets the property,
    // when its last client leaves.
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_TRUE(d);
    const char resources[] = "Xft.dpi:\t144\n";
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), static_cast<int>(std::strlen(resources)));
    XSync(d, False);
    TempDir tmp;
    const fs::path shot = tmp.path / "shot.png";
    auto env = screenshot_environment(x, tmp.path);
    std::atomic<bool> stop{false};
    SeenWindow seen;
    std::thread watcher([&] { seen = watch(x.display(), stop); });
    const Outcome r = run({ZEB_TTY_EXE, "--screenshot", shot.string()}, env, std::chrono::seconds(60));
    stop = true;
    watcher.join();
    XCloseDisplay(d);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(seen.found) << "the window never appeared";
    EXPECT_EQ(seen.width, 2040);
    EXPECT_EQ(seen.height, 1290);
    EXPECT_EQ(seen.min_width, 1500);
    EXPECT_EQ(seen.min_height, 960);
    const auto img = zeb::test::load_image(shot);
    ASSERT_TRUE(img.has_value()) << "not a PNG";
    EXPECT_EQ(img->width, 2040);
    EXPECT_EQ(img->height, 1290);
}

TEST(Window, WithoutADisplayItExitsWithTheToolkitError) {
    auto env = environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    const Outcome r = run({ZEB_TTY_EXE}, env, std::chrono::seconds(30));
    // Status 1 is the program's own exit: a failed exec would give 127, and a crash or timeout -1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
}

} // namespace
