#include "cli/info_command.h"

#include "cli/command_options.h"
#include "cli/exit_status.h"
#include "cli/input_check.h"
#include "core/run_state.h"
#include "detail/extraction_request.h"

namespace varnex::cli {
namespace {

std::string InfoFooter() {
  return R"(
Prints the six Basic Information rows of a detail-billing file as
"Caption: value", or the message of what stopped Extract Data. Exit
status )" +
         std::to_string(kExitCompleted) + " for a detail-billing file, " +
         std::to_string(kExitFailed) + " otherwise, " + std::to_string(kExitUsage) +
         R"( for a command line
that cannot be used.

Example:
  varnex-cli info file0001.dat)";
}

}  // namespace

void AddInfoOptions(CLI::App& command, InfoArguments& arguments) {
  command.footer(InfoFooter);
  command.add_option("INPUT", arguments.input, "the detail-billing input file")->required();
}

void CheckInfoArguments(const InfoArguments& arguments) {
  RefuseStandardInput({arguments.input});
}

int RunInfo(const InfoArguments& arguments, CliPort& port) {
  if (RefuseUnconvertibleInput(arguments.input, port))
    return kExitFailed;
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  state.window.txtIPF = arguments.input;
  OnInputPathChanged(state, arguments.input);
  Modmain::ClickExtractData(state);
  const bool identified =
      state.window.basicInfoOpen && state.fileOk && state.reportType == kReportDetailBilling;
  CloseAllFiles(state);
  port.Attach(nullptr);
  return identified ? kExitCompleted : kExitFailed;
}

}  // namespace varnex::cli
