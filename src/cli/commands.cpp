#include "cli/commands.h"

#include <filesystem>

#include "cli/batch.h"
#include "cli/box_list.h"
#include "cli/exit_status.h"
#include "core/call_record_layout.h"
#include "core/run_state.h"
#include "core/same_file.h"
#include "core/stop_request.h"
#include "core/taxil_record_layout.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_files.h"
#include "detail/output_layout.h"
#include "port/file.h"
#include "taxil/taxil_body.h"
#include "taxil/taxil_report.h"

namespace varnex::cli {
namespace {

// The boxes ticked when the window opens, as comma-separated lists for the help and the
// defaults: the field numbers, and the column names.
std::string TickedAtStart(bool taxil) {
  std::string list;
  const auto add = [&list](const std::string& item) { list += (list.empty() ? "" : ",") + item; };
  if (taxil) {
    for (const TaxilColumnRule& rule : kTaxilRecordLayout) {
      if (rule.tickedAtStart)
        add(rule.column);
    }
  } else {
    for (int field = 1; field <= kCallFieldCount; ++field) {
      if (CallFieldRule(field).tickedAtStart)
        add(std::to_string(field));
    }
  }
  return list;
}
const std::string kDefaultFields = TickedAtStart(false);
const std::string kDefaultColumns = TickedAtStart(true);

// "HEAD_FN, HEAD_ENTY, ...": the names of the boxes for a help text.
std::string NamesText(const BoxNames& boxes) {
  std::string text;
  for (const char* name : boxes.names)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

// The help of --format, for both commands.
constexpr const char* kFormatHelp =
    "the form for tools: csv (RFC 4180, a header row of the column names, CR LF) or jsonl "
    "(JSON Lines, one object per record, LF); the files end in .csv or .jsonl; not with "
    "--delimited or --delimiter (default: the text form)";

// The form --format names; a usage error for any other text.
ToolForm FormOf(const std::optional<std::string>& format) {
  if (!format)
    return ToolForm::None;
  const std::optional<ToolForm> form = ToolFormNamed(*format);
  if (!form) {
    throw CLI::ValidationError("--format", "unknown form \"" + *format + "\"; the forms are " +
                                               ToolFormName(ToolForm::Csv) + " and " +
                                               ToolFormName(ToolForm::JsonLines));
  }
  return *form;
}

std::string ExtractFooter() {
  return R"(
Each INPUT runs as Extract Data then Proceed would in the window: the
Basic Information rows, every message as "TITLE: TEXT", then the output
location and the status line. With several inputs, one that fails does
not stop the others, an input whose output folder an earlier one took
(same folder, same header date) is refused, and a last line gives the
totals.

Fields, by name (in any case) or index, for --fields:
)" + BoxTable(FieldBoxes(), 3, 2) +
         "\n" + kExitStatusHelp + R"(

Examples:
  varnex-cli extract file0001.dat
      one Det_YY-M-D.txt per call date in the folder D-M-YY_FDTIL beside
      the input
  varnex-cli extract --records 1000 --delimited file0001.dat
      file1.txt, file2.txt, ... of 1000 comma-separated lines each
  varnex-cli extract --single calls.txt --calling 2345 file0001.dat
      the calls from numbers starting 2345 into calls.txt
  varnex-cli extract --fields date,time,12-15 --delimited file0001.dat
      the call date and time, then the fields DURATION to ITGP_ID
  varnex-cli extract --single calls.csv --format csv file0001.dat
      every call into calls.csv for a spreadsheet, under a header row
  varnex-cli extract --summary file0001.dat file0002.dat file0003.dat
      three files, each with its reconciliation line, and the totals)";
}

std::string TaxilFooter() {
  return std::string(R"(
Runs as Generate Report would in the window: every message as
"TITLE: TEXT", then the status line. With --report-dir, each INPUT gets
its report in DIR, named after the input with its extension replaced by
.txt (taxil0001.dat gives DIR/taxil0001.txt), or by .csv or .jsonl with
--format; one that fails does not stop the others, two inputs that would
write the same report are refused, and with several inputs a last line
gives the totals.

)") + kExitStatusHelp +
         R"(

Examples:
  varnex-cli taxil taxil0001.dat report.txt
      the report of the default columns in report.txt
  varnex-cli taxil taxil0001.dat report.txt --columns date,counter_1
      the call date and the first counter only
  varnex-cli taxil --format jsonl taxil0001.dat report.jsonl
      one JSON object per record in report.jsonl
  varnex-cli taxil --report-dir reports taxil0001.dat taxil0002.dat
      reports/taxil0001.txt and reports/taxil0002.txt, and the totals)";
}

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
  state.toolForm = arguments.form;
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

// How one input of a batch ended, and the output it wrote to (its folder, file or report).
struct InputResult {
  Outcome outcome;
  std::string output;
};

// The last line of a run the user interrupted, and its exit status: 128 + the signal.
int Interrupted(CliPort& port, const std::string& output) {
  port.EndProgress();
  port.PrintLine("ERROR: interrupted; the output in " + output + " is incomplete");
  return 128 + StopSignal();
}

// Whether the input, its header decoded by Extract Data, may go on to Proceed: a Multi File
// run writes into the folder of its header date, which no earlier input of the batch may have
// taken. A refused input gets a message naming the folder.
bool TakeOutputFolder(RunState& state, Batch& batch) {
  if (!state.fileOk || !state.options.multiFile)
    return true;
  const std::string folder = Modmain::OutputDirectoryName(state);
  if (batch.Take(IdentityPath(folder)))
    return true;
  state.ui.ShowMessage(
      folder + " holds the output of an earlier input; " + state.inputPath + " is not converted",
      "ERROR", MessageIcon::Critical);
  return false;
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

// One input of `extract`: Extract Data, then Proceed, on a run state of its own.
InputResult ExtractOne(const ExtractArguments& arguments, const std::string& input, CliPort& port,
                       Batch& batch) {
  port.StartInput();
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  SetExtractWindow(state, arguments, input);

  Outcome outcome = Outcome::Stopped;
  if (!RefuseOwnOutput(input, port, batch)) {
    Modmain::ClickExtractData(state);
    if (state.window.basicInfoOpen && TakeOutputFolder(state, batch))
      outcome = Modmain::RunExtraction(state);
  }
  CloseAllFiles(state);
  port.EndProgress();
  for (const std::string* caption : {&state.window.lbldir, &state.window.lblRpt}) {
    if (!caption->empty())
      port.PrintLine(*caption);
  }
  if (arguments.summary)
    port.PrintLine(DetailSummaryLine(state));
  batch.Count(outcome, state.linesWritten);
  batch.NoteWritten(state.writtenFiles);
  port.Attach(nullptr);
  const std::string output =
      state.options.multiFile
          ? (state.outputDir.empty() ? Modmain::OutputDirectoryName(state) : state.outputDir)
          : state.window.txtSingFile;
  return {outcome, output};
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
  if (!batch.Take(IdentityPath(report)))
    return report + " is the report of an earlier input; " + input + " is not converted";
  return "";
}

// One input of `taxil`: Generate Report into `report`, on a run state of its own.
InputResult TaxilOne(const TaxilArguments& arguments, std::size_t current,
                     const std::string& report, CliPort& port, Batch& batch) {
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
  state.toolForm = arguments.form;
  for (auto& column : window.taxilColumns)
    column = CheckState::Unchecked;
  for (const int index : arguments.columnIndices)
    window.taxilColumns[index] = CheckState::Checked;

  Outcome outcome = Outcome::Stopped;
  if (!RefuseOwnOutput(input, port, batch)) {
    const std::string refusal =
        arguments.reportDir ? TaxilRefusal(arguments, current, report, batch) : "";
    if (refusal.empty()) {
      outcome = ModTaxil::RunTaxilReport(state);
    } else {
      port.ShowMessage(refusal, "ERROR", MessageIcon::Critical);
    }
  }
  CloseAllFiles(state);
  port.EndProgress();
  if (!window.lblRpt1.empty())
    port.PrintLine(window.lblRpt1);
  if (arguments.summary)
    port.PrintLine(TaxilSummaryLine(state));
  batch.Count(outcome, state.taxilRecordsWritten);
  batch.NoteWritten(state.writtenFiles);
  port.Attach(nullptr);
  return {outcome, report};
}

}  // namespace

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments) {
  command.footer(ExtractFooter());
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
                  "as it is, without a line break (default: Comma)")
      ->type_name("TEXT");
  command
      .add_option("--calling", arguments.calling,
                  "Selected: calls whose calling number starts with TEXT, e.g. 2345; any text, "
                  "as in the window's box (default: All)")
      ->type_name("TEXT");
  command
      .add_option("--called", arguments.called,
                  "Selected: calls whose called number starts with TEXT; with --calling, both "
                  "must match (default: All)")
      ->type_name("TEXT");
  command.add_flag("--selected", arguments.selected,
                   "Selected with whatever filters are given; none selects nothing "
                   "(default: All)");
  command
      .add_option("--fields", arguments.fields,
                  std::string("ticked Data Options, comma-separated: the Fields below by name "
                              "in any case, by index or by ranges of indices such as 1-8,12; "
                              "all for every field, \"\" for none (default: ") +
                      kDefaultFields + ")")
      ->type_name("LIST");
  command.add_flag("--summary", arguments.summary,
                   "after each input: Summary: B blocks, R records read, W lines written, "
                   "S not selected, end-of-data record met or not met (default: off)");
  command.add_option("--format", arguments.format, kFormatHelp)->type_name("FORM");
}

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments) {
  command.footer(TaxilFooter());
  command
      .add_option("INPUT REPORT", arguments.paths,
                  "the TAXIL input file and the report file; with --report-dir, the input files")
      ->required();
  command
      .add_option("--report-dir", arguments.reportDir,
                  "one report per INPUT in DIR, named after the input with the extension .txt "
                  "(.csv, .jsonl with --format) (default: the one REPORT given after INPUT)")
      ->type_name("DIR");
  command
      .add_option("--columns", arguments.columns,
                  "columns by name in any case, comma-separated, all for every column, \"\" "
                  "for none: " +
                      NamesText(ColumnBoxes()) + " (default: " + kDefaultColumns + ")")
      ->type_name("LIST");
  command.add_flag("--summary", arguments.summary,
                   "after each input: Summary: W records written, end marker met or not met "
                   "(default: off)");
  command.add_option("--format", arguments.format, kFormatHelp)->type_name("FORM");
}

void CheckExtractArguments(ExtractArguments& arguments) {
  if (arguments.records && (arguments.records->empty() || !IsRecordsText(*arguments.records))) {
    throw CLI::ValidationError("--records", "N must be a whole number from 0 to 2147483647");
  }
  if (arguments.single && arguments.inputs.size() > 1) {
    throw CLI::ValidationError("--single", "one Single File cannot take several inputs");
  }
  // A delimiter ends up between the fields of a line: a line break there would split the line.
  if (arguments.delimiter &&
      arguments.delimiter->find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw CLI::ValidationError("--delimiter", "a delimiter cannot hold CR, LF or NUL");
  }
  arguments.form = FormOf(arguments.format);
  // The tools' forms have their own separators: the window's form and delimiter do not apply.
  if (arguments.format && arguments.delimited) {
    throw CLI::ValidationError("--format", "a form for tools cannot be --delimited too");
  }
  if (arguments.format && arguments.delimiter) {
    throw CLI::ValidationError("--format", "a form for tools takes no --delimiter");
  }
  arguments.fieldIndices =
      ParseBoxList("--fields", arguments.fields.value_or(kDefaultFields), FieldBoxes());
}

void CheckTaxilArguments(TaxilArguments& arguments) {
  if (!arguments.reportDir && arguments.paths.size() != 2) {
    throw CLI::ValidationError("INPUT REPORT",
                               "give INPUT and REPORT, or --report-dir DIR and the inputs");
  }
  arguments.columnIndices =
      ParseBoxList("--columns", arguments.columns.value_or(kDefaultColumns), ColumnBoxes());
  arguments.form = FormOf(arguments.format);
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
  for (const std::string& input : arguments.inputs) {
    const InputResult result = ExtractOne(arguments, input, port, batch);
    if (result.outcome == Outcome::Interrupted || StopRequested())
      return Interrupted(port, result.output);
  }
  if (batch.Several())
    port.PrintLine(batch.TotalsLine());
  return batch.ExitStatus();
}

int RunTaxil(const TaxilArguments& arguments, CliPort& port) {
  const std::size_t inputs = arguments.reportDir ? arguments.paths.size() : 1;
  if (arguments.reportDir) {
    // Made with its parents; a folder that cannot be made fails each report that goes there.
    std::error_code ignored;
    std::filesystem::create_directories(port::PathOf(*arguments.reportDir), ignored);
  }
  Batch batch(inputs);
  for (std::size_t i = 0; i < inputs; ++i) {
    const std::string report = arguments.reportDir
                                   ? ReportPathFor(*arguments.reportDir, arguments.paths[i],
                                                   OutputFileEnding(arguments.form))
                                   : arguments.paths[1];
    const InputResult result = TaxilOne(arguments, i, report, port, batch);
    if (result.outcome == Outcome::Interrupted || StopRequested())
      return Interrupted(port, result.output);
  }
  if (batch.Several())
    port.PrintLine(batch.TotalsLine());
  return batch.ExitStatus();
}

}  // namespace varnex::cli
