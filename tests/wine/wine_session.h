#pragma once
// A wine session of its own for a test that needs a display, or none.
//
//   test::Wine wine;
//   test::Xvfb x;
//   test::WineSession session(wine); // after the display, so it ends first
//
// Wine binds a session (its desktop process) to the display the session's
// first program finds, and keeps it a few seconds after the last program has
// ended: a program started meanwhile with another display gets no window.
// So the session of an earlier test is waited out first, and this one's at
// the end, while its display still lives; tests run side by side (ctest -j)
// take turns through a lock file in the prefix.
#include "wine/wine_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zeb::test {

class WineSession {
public:
    explicit WineSession(const Wine& wine) : wine_(wine) {
        if (!wine_.ok()) return;
        turn_ = open((wine_.prefix() / ".zeb-session.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (turn_ >= 0) flock(turn_, LOCK_EX);
        wait_out();
    }
    ~WineSession() {
        wait_out();
        if (turn_ >= 0) close(turn_); // the next test's turn
    }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

private:
    void wait_out() const {
        if (!wine_.ok()) return;
        Wine::run_native({Wine::server_of(wine_.program()), "-w"}, wine_.prefix(), {{"WINEPREFIX", wine_.prefix().string()}}, 60.0);
    }
    const Wine& wine_;
    int turn_ = -1;
};

} // namespace zeb::test
