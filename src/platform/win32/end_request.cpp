#include "platform/ports/end_request.h"

#include <atomic>

#include <windows.h>

namespace zeb::platform {

namespace {

// The console's handler runs on a thread of the system's: it reaches the
// program through these two, which live as long as the process.
std::atomic<bool> requested{false};
HANDLE done_event = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    if (requested.exchange(true)) return FALSE; // the second: the default, the end
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return TRUE; // the frame loop ends the program
    default:
        // Close, logoff, shutdown: the process ends when this returns, and
        // the system allows some five seconds.
        if (done_event) WaitForSingleObject(done_event, 4500);
        return TRUE;
    }
}

} // namespace

void catch_end_requests() {
    if (!done_event) done_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool end_requested() { return requested.load(); }

void end_done() {
    if (done_event) SetEvent(done_event);
}

} // namespace zeb::platform
