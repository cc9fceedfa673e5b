// The exit statuses of varnex-cli. A run's own (0, 1 and 3) follow from how its commands ended
// (cli/batch.h); 2 is the front end's, for a command line it cannot use; 128 + a signal that of
// an interrupt or of a standard output whose reader went away (cli/standard_streams.h).
#pragma once

namespace varnex::cli {

inline constexpr int kExitUsage = 2;

// The paragraph of the help texts that states them.
inline constexpr const char* kExitStatusHelp = R"(Exit status:
  0    the command ran to its end
  1    it stopped on an error message, or an input failed, or standard
       output could not be written (said on standard error)
  2    the command line cannot be used
  3    it ran to its end, then warned that the input may be incomplete
       (no end-of-data record, no end marker) or is a copy of another
  130  interrupted: 128 + the signal (143 for kill, 129 for a closed
       terminal), the output of the input being converted incomplete
  141  the reader of standard output went away (as | head does): the run
       stopped quietly, its files closed
A batch exits with the worst status of its inputs: 1 over 3 over 0.)";

}  // namespace varnex::cli
