// The signals that end a run of varnex-cli: an interrupt (SIGINT), a termination (SIGTERM) or a
// hang-up (SIGHUP) stops the run at its next record through the core's stop request, so its
// files are closed and the run says what it left; a closed pipe (SIGPIPE) or a file over its size
// limit (SIGXFSZ) no longer ends the program, the write fails and is reported with its reason.
// On Windows the console's Ctrl+C and Ctrl+Break stop a run as SIGINT does, and a closed console
// as SIGHUP does.
#pragma once

namespace varnex::cli {

void HandleStopSignals();

}  // namespace varnex::cli
