#pragma once
// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP; on
// Windows a console's Ctrl+C, Ctrl+Break and close, the user's logoff and
// the system's shutdown. Caught, they end it through its normal exit (the
// transmission stopped, every line at rest, the settings saved) instead of
// where it stands, with a radio still keyed.
namespace zeb::platform {

// From now on, for the whole process. A second request while the exit
// runs ends the program at once, as an uncaught one would.
void catch_end_requests();
// Whether a request came.
bool end_requested();
// The normal exit has run. On Windows the system ends the process as soon
// as the handler of a close, logoff or shutdown returns: it waits for this.
void end_done();

} // namespace zeb::platform
