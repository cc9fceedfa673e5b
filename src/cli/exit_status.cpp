#include "cli/exit_status.h"

#include <csignal>

#include "core/field_codecs.h"
#include "core/stop_request.h"

namespace varnex::cli {

int ExitStatusOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed:
      return kExitCompleted;
    case Outcome::Warned:
      return kExitWarned;
    case Outcome::Stopped:
    case Outcome::Failed:
      break;
    case Outcome::Interrupted:
      return SignalExitStatus(StopSignal());
  }
  return kExitFailed;
}

namespace {

std::string MakeExitStatusHelp() {
  // A status and its meaning, the lines of the meaning after the first under its start.
  const auto row = [](int status, const std::string& meaning) {
    const std::string number = DecimalText(status);
    return "  " + number + std::string(5 - number.size(), ' ') + meaning + "\n";
  };
  const auto text = [](int status) { return DecimalText(status); };
  return "Exit status:\n" + row(kExitCompleted, "the command ran to its end") +
         row(kExitFailed,
             "it stopped on an error message, or an input failed, or standard\n"
             "       output could not be written (said on standard error)") +
         row(kExitUsage, "the command line cannot be used") +
         row(kExitWarned,
             "it ran to its end, then warned that the input may be incomplete\n"
             "       (no end-of-data record, no end marker) or is a copy of another") +
         row(SignalExitStatus(SIGINT), "interrupted: 128 + the signal (" +
                                           text(SignalExitStatus(SIGTERM)) + " for kill, " +
                                           text(SignalExitStatus(kHangUpSignal)) +
                                           " for a closed\n"
                                           "       terminal), the output of the input being "
                                           "converted incomplete") +
         row(SignalExitStatus(kBrokenPipeSignal),
             "the reader of standard output went away (as | head does): the run\n"
             "       stopped quietly, its files closed") +
         "A batch exits with the worst status of its inputs: " + text(kExitFailed) + " over " +
         text(kExitWarned) + " over " + text(kExitCompleted) + ".";
}

}  // namespace

const std::string& ExitStatusHelp() {
  static const std::string kHelp = MakeExitStatusHelp();  // in three help texts
  return kHelp;
}

}  // namespace varnex::cli
