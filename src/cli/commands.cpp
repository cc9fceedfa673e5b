#include "cli/commands.h"

#include <iostream>
#include <sstream>

#include "core/clock.h"
#include "core/run_state.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "taxil/taxil_body.h"
#include "taxil/taxil_report.h"

namespace varnex::cli {
namespace {

constexpr const char* kDefaultFields = "4,5,6,8,12,13,14,15";
constexpr const char* kDefaultColumns =
    "DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,COUNTER_4,EXTRA_INFO";

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) items.push_back(item);
  if (list.back() == ',') items.emplace_back();
  return items;
}

bool IsDigits(const std::string& text) {
  if (text.empty() || text.size() > 3) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The 0-based positions in `names` of the items of LIST, each an index (1-based, when
// `allowIndices`) or a name.
std::vector<int> ParseList(const std::string& option, const std::string& list,
                           const char* const* names, int count, int firstName) {
  std::vector<int> chosen;
  for (const std::string& item : SplitList(list)) {
    int found = -1;
    if (firstName == 1 && IsDigits(item)) {
      const int index = std::stoi(item);
      if (index >= 1 && index <= count) found = index;
    } else {
      for (int i = firstName; i < firstName + count; ++i) {
        if (item == names[i]) found = i;
      }
    }
    if (found < 0) throw CLI::ValidationError(option, "unknown field or column \"" + item + "\"");
    chosen.push_back(found);
  }
  return chosen;
}

}  // namespace

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments) {
  command.add_option("INPUT", arguments.inputs, "the detail-billing input file")
      ->required()
      ->expected(1);
  CLI::Option* single =
      command.add_option("--single", arguments.single, "Single File into FILE (default: Multi File)")
          ->type_name("FILE");
  command
      .add_option("--records", arguments.records,
                  "No of Records: N record lines per file (default: Datewise)")
      ->type_name("N")
      ->excludes(single);
  command.add_flag("--delimited", arguments.delimited, "Delimited lines (default: Fixed Width)");
  command.add_option("--delimiter", arguments.delimiter, "the delimiter box text (default: Comma)")
      ->type_name("TEXT");
  command.add_option("--calling", arguments.calling, "Selected, calling-number filter")
      ->type_name("DIGITS");
  command.add_option("--called", arguments.called, "Selected, called-number filter")
      ->type_name("DIGITS");
  command.add_flag("--selected", arguments.selected,
                   "Selected with whatever filters are given (none: nothing is selected)");
  command
      .add_option("--fields", arguments.fields,
                  std::string("ticked Data Options: indices 1-18 or column names, "
                              "comma-separated (default: ") +
                      kDefaultFields + ")")
      ->type_name("LIST");
}

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments) {
  command.add_option("INPUT REPORT", arguments.paths, "the TAXIL input file and the report file")
      ->required()
      ->expected(2);
  command
      .add_option("--columns", arguments.columns,
                  std::string("columns by name, comma-separated (default: ") + kDefaultColumns +
                      ")")
      ->type_name("LIST");
}

void CheckExtractArguments(ExtractArguments& arguments) {
  if (arguments.records &&
      (arguments.records->empty() || !IsRecordsText(*arguments.records))) {
    throw CLI::ValidationError("--records", "N must be a whole number from 0 to 2147483647");
  }
  arguments.fieldIndices = ParseList("--fields", arguments.fields.value_or(kDefaultFields),
                                     Modmain::kColumnNames.data(), kFieldCount, 1);
}

void CheckTaxilArguments(TaxilArguments& arguments) {
  arguments.columnIndices = ParseList("--columns", arguments.columns.value_or(kDefaultColumns),
                                      ModTaxil::kTaxilColumnNames, kTaxilColumnCount, 0);
}

int RunInfo(const InfoArguments& arguments, CliPort& port) {
  SystemClock clock;
  RunState state(port, clock);
  port.Attach(&state);
  LoadMainWindow(state);
  state.window.txtIPF = arguments.input;
  OnInputPathChanged(state, arguments.input);
  Modmain::ClickExtractData(state);
  const bool identified = state.window.basicInfoOpen && state.fileOk &&
                          state.reportType == kReportDetailBilling;
  CloseAllFiles(state);
  return identified ? 0 : 1;
}

int RunExtract(const ExtractArguments& arguments, CliPort& port) {
  SystemClock clock;
  RunState state(port, clock);
  port.Attach(&state);
  LoadMainWindow(state);
  WindowValues& window = state.window;
  const std::string& input = arguments.inputs.front();
  window.txtIPF = input;
  OnInputPathChanged(state, input);
  if (arguments.single) {
    SelectOption(window, kRadSingleFile);
    window.txtSingFile = *arguments.single;
  }
  if (arguments.records) {
    SelectOption(window, kRadByCount);
    window.txtRec = *arguments.records;
    OnRecordsTextChanged(state);
  }
  if (arguments.delimited) SelectOption(window, kRadDelimited);
  if (arguments.delimiter) window.combo1 = *arguments.delimiter;
  if (arguments.selected || arguments.calling || arguments.called) {
    SelectOption(window, kRadSelectedOnly);
  }
  window.txtCgID = arguments.calling.value_or("");
  window.txtCdID = arguments.called.value_or("");
  for (int i = 1; i <= kFieldCount; ++i) window.optData[i] = CheckState::Unchecked;
  for (const int index : arguments.fieldIndices) window.optData[index] = CheckState::Checked;

  Modmain::ClickExtractData(state);
  if (window.basicInfoOpen) Modmain::RunExtraction(state);
  CloseAllFiles(state);
  port.EndProgress();
  for (const std::string* caption : {&window.lbldir, &window.lblRpt}) {
    if (!caption->empty()) std::cout << *caption << "\n";
  }
  return port.Showed("Data Extraction Completed") ? 0 : 1;
}

int RunTaxil(const TaxilArguments& arguments, CliPort& port) {
  SystemClock clock;
  RunState state(port, clock);
  port.Attach(&state);
  LoadMainWindow(state);
  WindowValues& window = state.window;
  window.txtIPF1 = arguments.paths[0];
  OnInputPathChanged(state, arguments.paths[0]);
  window.txtOPF1 = arguments.paths[1];
  OnReportPathChanged(state, arguments.paths[1]);
  for (auto& column : window.taxilColumns) column = CheckState::Unchecked;
  for (const int index : arguments.columnIndices) window.taxilColumns[index] = CheckState::Checked;

  ModTaxil::RunTaxilReport(state);
  CloseAllFiles(state);
  if (!window.lblRpt1.empty()) std::cout << window.lblRpt1 << "\n";
  return port.Showed("DONE") ? 0 : 1;
}

}  // namespace varnex::cli
