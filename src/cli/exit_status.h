// The exit statuses of varnex-cli, named once. How an input's command ended (its Outcome) gives
// its status (ExitStatusOf), and a batch exits with the worst of its inputs' (cli/batch.h); the
// usage error is the front end's own, and 128 + a signal the status of an interrupt and of a
// standard output whose reader went away (cli/standard_streams.h). ExitStatusHelp states them
// in the help texts.
#pragma once

#include <string>

#include "core/outcome.h"

namespace varnex::cli {

enum ExitStatus : int {
  kExitCompleted = 0,  // the command ran to its end
  // It stopped on an error message, an input failed, or standard output could not be written.
  kExitFailed = 1,
  kExitUsage = 2,   // the command line cannot be used
  kExitWarned = 3,  // it ran to its end, then warned
};

// The status of a command that a signal stopped, or a stop asked for with the signal's number.
constexpr int SignalExitStatus(int signal) {
  return 128 + signal;
}

// The status of a command that ended with `outcome`; an interrupt's is that of the stop's signal.
int ExitStatusOf(Outcome outcome);

// The paragraph of the help texts that states the statuses.
const std::string& ExitStatusHelp();

}  // namespace varnex::cli
