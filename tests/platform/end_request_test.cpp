// SIGTERM, SIGINT and SIGHUP, once caught, only ask the program to end; a
// second one ends it as it would have. Each case in a child process of its
// own: a caught signal stays caught for the process.
#include "platform/ports/end_request.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace zeb {
namespace {

// The child's exit status, or 128 + the signal that ended it.
int in_child(int sig, int times) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::catch_end_requests();
        const bool before = platform::end_requested();
        for (int i = 0; i < times; ++i) ::raise(sig);
        ::_exit(!before && platform::end_requested() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(EndRequest, TheFirstAsksTheSecondEnds) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EQ(in_child(sig, 1), 0) << "signal " << sig << ": noted, and the program goes on";
        EXPECT_EQ(in_child(sig, 2), 128 + sig) << "signal " << sig << ": the second one ends it";
    }
}

} // namespace
} // namespace zeb
