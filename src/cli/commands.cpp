#include "cli/commands.h"

#include <sstream>

#include "cli/batch.h"
#include "core/run_state.h"
#include "core/same_file.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_files.h"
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
  if (list.empty())
    return items;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ','))
    items.push_back(item);
  if (list.back() == ',')
    items.emplace_back();
  return items;
}

bool IsDigits(const std::string& text) {
  if (text.empty() || text.size() > 3)
    return false;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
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
      if (index >= 1 && index <= count)
        found = index;
    } else {
      for (int i = firstName; i < firstName + count; ++i) {
        if (item == names[i])
          found = i;
      }
    }
    if (found < 0)
      throw CLI::ValidationError(option, "unknown field or column \"" + item + "\"");
    chosen.push_back(found);
  }
  return chosen;
}

// "1 HEAD_FN, 2 HEAD_ENTY, ..." for the help text of --fields.
std::string FieldNamesText() {
  std::string text;
  for (int i = 1; i <= kFieldCount; ++i) {
    if (i > 1)
      text += ", ";
    text += std::to_string(i) + " " + Modmain::kColumnNames[i];
  }
  return text;
}

std::string ColumnNamesText() {
  std::string text;
  for (int i = 0; i < kTaxilColumnCount; ++i) {
    if (i > 0)
      text += ",";
    text += ModTaxil::kTaxilColumnNames[i];
  }
  return text;
}

constexpr const char* kExtractFooter = R"(
Each INPUT runs as Extract Data then Proceed would in the window: the Basic Information
rows, every message as "TITLE: TEXT", then the output location and the status line. With
several inputs, one that fails does not stop the others, an input whose output folder an
earlier one took (same folder, same header date) is refused, and a last line gives the
totals. Exit status: 0 when every input was converted, 1 when one failed, 2 for a command
line that cannot be used.

Examples:
  varnex-cli extract file0001.dat
      one Det_YY-M-D.txt per call date in the folder D-M-YY_FDTIL beside the input
  varnex-cli extract --records 1000 --delimited --delimiter Tab file0001.dat
      file1.txt, file2.txt, ... of 1000 tab-separated lines each
  varnex-cli extract --single calls.txt --calling 2345 --fields DATE,TIME,DURATION file0001.dat
      the calls from numbers starting 2345 into calls.txt
  varnex-cli extract --summary file0001.dat file0002.dat file0003.dat
      three files, each with its reconciliation line, and the totals)";

constexpr const char* kTaxilFooter = R"(
Runs as Generate Report would in the window: every message as "TITLE: TEXT", then the
status line. With --report-dir, each INPUT gets its report in DIR, named after the input
with its extension replaced by .txt (taxil0001.dat gives DIR/taxil0001.txt); one that fails
does not stop the others, two inputs that would write the same report are refused, and with
several inputs a last line gives the totals. Exit status: 0 when every report was written,
1 when one failed, 2 for a command line that cannot be used.

Examples:
  varnex-cli taxil taxil0001.dat report.txt
  varnex-cli taxil taxil0001.dat report.txt --columns HEAD_FN,DATE,COUNTER_1
  varnex-cli taxil --report-dir reports --summary taxil0001.dat taxil0002.dat)";

// Sets the window values of the detail-billing tab from the command line, for `input`.
void SetExtractWindow(RunState& state, const ExtractArguments& arguments,
                      const std::string& input) {
  WindowValues& window = state.window;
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
  if (arguments.delimited)
    SelectOption(window, kRadDelimited);
  if (arguments.delimiter)
    window.combo1 = *arguments.delimiter;
  if (arguments.selected || arguments.calling || arguments.called) {
    SelectOption(window, kRadSelectedOnly);
  }
  window.txtCgID = arguments.calling.value_or("");
  window.txtCdID = arguments.called.value_or("");
  for (int i = 1; i <= kFieldCount; ++i)
    window.optData[i] = CheckState::Unchecked;
  for (const int index : arguments.fieldIndices)
    window.optData[index] = CheckState::Checked;
}

// Whether the input, its header decoded by Extract Data, may go on to Proceed: a Multi File
// run writes into the folder of its header date, which no earlier input of the batch may have
// taken. A refused input gets a message naming the folder.
bool TakeOutputFolder(RunState& state, Batch& batch) {
  if (!state.fileOk || !state.options.multiFile)
    return true;
  const std::string folder = Modmain::OutputDirectoryName(state);
  if (batch.Take(folder))
    return true;
  state.ui.ShowMessage(
      folder + " holds the output of an earlier input; " + state.inputPath + " is not converted",
      "ERROR", MessageIcon::Critical);
  return false;
}

// One input of `extract`: Extract Data, then Proceed, on a run state of its own.
void ExtractOne(const ExtractArguments& arguments, const std::string& input, CliPort& port,
                Batch& batch) {
  port.StartInput();
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  SetExtractWindow(state, arguments, input);

  Modmain::ClickExtractData(state);
  Outcome outcome = Outcome::Stopped;
  if (state.window.basicInfoOpen && TakeOutputFolder(state, batch))
    outcome = Modmain::RunExtraction(state);
  CloseAllFiles(state);
  port.EndProgress();
  for (const std::string* caption : {&state.window.lbldir, &state.window.lblRpt}) {
    if (!caption->empty())
      port.PrintLine(*caption);
  }
  if (arguments.summary)
    port.PrintLine(DetailSummaryLine(state));
  batch.Count(outcome, state.recordCount);
  port.Attach(nullptr);
}

// Why a TAXIL input of a report folder may not run, or empty: its report is one an earlier
// input took, or names another input of the batch, which the report would empty.
std::string TaxilRefusal(const TaxilArguments& arguments, std::size_t current,
                         const std::string& report, Batch& batch) {
  const std::string& input = arguments.paths[current];
  const std::string normal = NormalPath(report);
  for (std::size_t other = 0; other < arguments.paths.size(); ++other) {
    const std::string& path = arguments.paths[other];
    if (other != current && (NormalPath(path) == normal || IsSameFile(path, report))) {
      return report + " is another input; " + input + " is not converted";
    }
  }
  if (!batch.Take(normal))
    return report + " is the report of an earlier input; " + input + " is not converted";
  return "";
}

// One input of `taxil`: Generate Report into `report`, on a run state of its own.
void TaxilOne(const TaxilArguments& arguments, std::size_t current, const std::string& report,
              CliPort& port, Batch& batch) {
  port.StartInput();
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  WindowValues& window = state.window;
  const std::string& input = arguments.paths[current];
  window.txtIPF1 = input;
  OnInputPathChanged(state, input);
  window.txtOPF1 = report;
  OnReportPathChanged(state, report);
  for (auto& column : window.taxilColumns)
    column = CheckState::Unchecked;
  for (const int index : arguments.columnIndices)
    window.taxilColumns[index] = CheckState::Checked;

  const std::string refusal =
      arguments.reportDir ? TaxilRefusal(arguments, current, report, batch) : "";
  Outcome outcome = Outcome::Stopped;
  if (refusal.empty()) {
    outcome = ModTaxil::RunTaxilReport(state);
  } else {
    port.ShowMessage(refusal, "ERROR", MessageIcon::Critical);
  }
  CloseAllFiles(state);
  port.EndProgress();
  if (!window.lblRpt1.empty())
    port.PrintLine(window.lblRpt1);
  if (arguments.summary)
    port.PrintLine(TaxilSummaryLine(state));
  batch.Count(outcome, state.taxilRecordsWritten);
  port.Attach(nullptr);
}

}  // namespace

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments) {
  command.footer(kExtractFooter);
  command
      .add_option("INPUT", arguments.inputs,
                  "the detail-billing input files (file000?.dat), converted one after another")
      ->required();
  CLI::Option* single =
      command
          .add_option("--single", arguments.single,
                      "Single File: every record line into FILE; one INPUT only (default: Multi "
                      "File, into the folder D-M-YY_FDTIL of the header date beside the input)")
          ->type_name("FILE");
  command
      .add_option("--records", arguments.records,
                  "No of Records: N record lines per file, file1.txt, file2.txt, ..., N up to "
                  "2147483647 (default: Datewise, one Det_YY-M-D.txt per call date)")
      ->type_name("N")
      ->excludes(single);
  command.add_flag("--delimited", arguments.delimited,
                   "Delimited lines, without the header block (default: Fixed Width)");
  command
      .add_option("--delimiter", arguments.delimiter,
                  "the delimiter box text: Comma, Space, Tab, Semicolon, or any other text used "
                  "as it is (default: Comma)")
      ->type_name("TEXT");
  command
      .add_option("--calling", arguments.calling,
                  "Selected: calls whose calling number starts with DIGITS, e.g. 2345 "
                  "(default: All)")
      ->type_name("DIGITS");
  command
      .add_option("--called", arguments.called,
                  "Selected: calls whose called number starts with DIGITS; with --calling, both "
                  "must match (default: All)")
      ->type_name("DIGITS");
  command.add_flag("--selected", arguments.selected,
                   "Selected with whatever filters are given; none selects nothing "
                   "(default: All)");
  command
      .add_option("--fields", arguments.fields,
                  std::string("ticked Data Options, comma-separated indices or column names, "
                              "\"\" for none: ") +
                      FieldNamesText() + " (default: " + kDefaultFields + ")")
      ->type_name("LIST");
  command.add_flag("--summary", arguments.summary,
                   "after each input: Summary: B blocks, R records read, W lines written, "
                   "S not selected, end-of-data record met or not met (default: off)");
}

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments) {
  command.footer(kTaxilFooter);
  command
      .add_option("INPUT REPORT", arguments.paths,
                  "the TAXIL input file and the report file; with --report-dir, the input files")
      ->required();
  command
      .add_option("--report-dir", arguments.reportDir,
                  "one report per INPUT in DIR, named after the input with the extension .txt "
                  "(default: the one REPORT given after INPUT)")
      ->type_name("DIR");
  command
      .add_option("--columns", arguments.columns,
                  "columns by name, comma-separated, \"\" for none: " + ColumnNamesText() +
                      " (default: " + kDefaultColumns + ")")
      ->type_name("LIST");
  command.add_flag("--summary", arguments.summary,
                   "after each input: Summary: W records written, end marker met or not met "
                   "(default: off)");
}

void CheckExtractArguments(ExtractArguments& arguments) {
  if (arguments.records && (arguments.records->empty() || !IsRecordsText(*arguments.records))) {
    throw CLI::ValidationError("--records", "N must be a whole number from 0 to 2147483647");
  }
  if (arguments.single && arguments.inputs.size() > 1) {
    throw CLI::ValidationError("--single", "one Single File cannot take several inputs");
  }
  arguments.fieldIndices = ParseList("--fields", arguments.fields.value_or(kDefaultFields),
                                     Modmain::kColumnNames.data(), kFieldCount, 1);
}

void CheckTaxilArguments(TaxilArguments& arguments) {
  if (!arguments.reportDir && arguments.paths.size() != 2) {
    throw CLI::ValidationError("INPUT REPORT",
                               "give INPUT and REPORT, or --report-dir DIR and the inputs");
  }
  arguments.columnIndices = ParseList("--columns", arguments.columns.value_or(kDefaultColumns),
                                      ModTaxil::kTaxilColumnNames, kTaxilColumnCount, 0);
}

int RunInfo(const InfoArguments& arguments, CliPort& port) {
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
  return identified ? 0 : 1;
}

int RunExtract(const ExtractArguments& arguments, CliPort& port) {
  Batch batch(arguments.inputs.size());
  for (const std::string& input : arguments.inputs)
    ExtractOne(arguments, input, port, batch);
  if (batch.Several())
    port.PrintLine(batch.TotalsLine());
  return batch.ExitStatus();
}

int RunTaxil(const TaxilArguments& arguments, CliPort& port) {
  if (!arguments.reportDir) {
    Batch batch(1);
    TaxilOne(arguments, 0, arguments.paths[1], port, batch);
    return batch.ExitStatus();
  }
  Batch batch(arguments.paths.size());
  for (std::size_t i = 0; i < arguments.paths.size(); ++i)
    TaxilOne(arguments, i, ReportPathFor(*arguments.reportDir, arguments.paths[i]), port, batch);
  if (batch.Several())
    port.PrintLine(batch.TotalsLine());
  return batch.ExitStatus();
}

}  // namespace varnex::cli
