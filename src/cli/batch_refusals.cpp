#include "cli/batch_refusals.h"

#include <optional>

#include "cli/input_check.h"
#include "core/paths.h"
#include "detail/output_policies.h"

namespace varnex::cli {
namespace {

// "INPUT is the same file as EARLIER": an input given twice, by one name or two.
std::string RepeatedInputText(const std::string& input, const std::string& earlier) {
  if (input == earlier)
    return input + " is given twice";
  return input + " is the same file as " + earlier;
}

// An input that an earlier input of the batch wrote is refused naming it: converting it would
// read a file of this batch's own output.
bool RefuseOwnOutput(const std::string& input, CliPort& port, const Batch& batch) {
  if (!batch.Wrote(input))
    return false;
  port.ShowMessage(input + " is an output of an earlier input; it is not converted", "ERROR",
                   MessageIcon::Critical);
  return true;
}

// An input given before by another name (the same file) is refused naming that name: its
// records would be converted twice.
bool RefuseRepeatedInput(const std::string& input, CliPort& port, Batch& batch) {
  const std::optional<std::string> earlier = batch.NoteInput(input);
  if (!earlier)
    return false;
  port.ShowMessage(RepeatedInputText(input, *earlier) + "; it is not converted", "ERROR",
                   MessageIcon::Critical);
  return true;
}

}  // namespace

bool RefusedInTurn(const std::string& input, CliPort& port, Batch& batch, InputTurn& turn) {
  if (RefuseRepeatedInput(input, port, batch))
    return true;
  if (batch.MayBeWrittenByEarlier(input))
    turn.WaitForEarlier();
  return RefuseOwnOutput(input, port, batch) || RefuseUnconvertibleInput(input, port);
}

bool TakeOutputFolder(RunState& state, Batch& batch) {
  if (!state.fileOk || !state.options.multiFile)
    return true;
  const std::string folder = Modmain::OutputDirectoryName(state);
  if (batch.Take(PlaceKey(folder)))
    return true;
  state.ui.ShowMessage(
      folder + " holds the output of an earlier input; " + state.inputPath + " is not converted",
      "ERROR", MessageIcon::Critical);
  return false;
}

std::string ReportRefusal(const std::vector<std::string>& inputs, std::size_t current,
                          const std::string& report, Batch& batch) {
  const std::string& input = inputs[current];
  const std::string place = PlaceKey(report);
  const std::optional<port::FileIdentity> identity = FileIdentityOf(report);
  for (std::size_t other = 0; other < inputs.size(); ++other) {
    const std::string& path = inputs[other];
    if (other != current && (PlaceKey(path) == place || NamesFile(path, identity))) {
      return report + " is another input; " + input + " is not converted";
    }
  }
  if (!batch.Take(place))
    return report + " is the report of an earlier input; " + input + " is not converted";
  return "";
}

bool InputsMayBeMerged(const std::vector<std::string>& inputs, CliPort& port) {
  Batch given(inputs.size());
  for (const std::string& input : inputs) {
    if (RefuseUnconvertibleInput(input, port))
      return false;
    if (const std::optional<std::string> earlier = given.NoteInput(input)) {
      port.ShowMessage(RepeatedInputText(input, *earlier) + "; nothing is merged", "ERROR",
                       MessageIcon::Critical);
      return false;
    }
  }
  return true;
}

}  // namespace varnex::cli
