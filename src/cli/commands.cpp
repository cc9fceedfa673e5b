#include "cli/commands.h"

#include <filesystem>
#include <new>

#include "cli/batch.h"
#include "cli/box_list.h"
#include "cli/exit_status.h"
#include "cli/input_check.h"
#include "cli/input_runner.h"
#include "cli/joined.h"
#include "core/call_record_layout.h"
#include "core/field_codecs.h"
#include "core/run_state.h"
#include "core/stop_request.h"
#include "core/taxil_record_layout.h"
#include "core/text_writer.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "detail/output_policies.h"
#include "detail/same_data.h"
#include "port/file.h"
#include "taxil/taxil_body.h"
#include "taxil/taxil_report.h"

namespace varnex::cli {
namespace {

// The boxes ticked when the window opens, as comma-separated lists for the help and the
// defaults: the field numbers, and the column names.
std::string TickedAtStart(bool taxil) {
  std::vector<std::string> ticked;
  if (taxil) {
    for (const TaxilColumnRule& rule : kTaxilRecordLayout) {
      if (rule.tickedAtStart)
        ticked.emplace_back(rule.column);
    }
  } else {
    for (int field = 1; field <= kCallFieldCount; ++field) {
      if (CallFieldRule(field).tickedAtStart)
        ticked.push_back(std::to_string(field));
    }
  }
  return Joined(ticked, ",");
}
const std::string kDefaultFields = TickedAtStart(false);
const std::string kDefaultColumns = TickedAtStart(true);

// The most inputs --jobs converts at once.
constexpr int kMostJobs = 1024;

// "INPUT is the same file as EARLIER": an input given twice, by one name or two.
std::string RepeatedInputText(const std::string& input, const std::string& earlier) {
  if (input == earlier)
    return input + " is given twice";
  return input + " is the same file as " + earlier;
}

// "HEAD_FN, HEAD_ENTY, ...": the names of the boxes for a help text.
std::string NamesText(const BoxNames& boxes) {
  return Joined(boxes.names, ", ");
}

// "Comma, Space, Tab, Semicolon": the items of the delimiter box, for the help.
std::string DelimiterItemsText() {
  std::vector<std::string> items;
  for (const DelimiterName& name : kDelimiterNames)
    items.emplace_back(name.item);
  return Joined(items, ", ");
}

// The help of --format: what both commands write, and for extract the options it excludes.
std::string FormatHelp(bool extract) {
  return std::string(
             "the form for tools: csv (RFC 4180, a header row of the column names, CR "
             "LF) or jsonl (JSON Lines, one object per record, LF), dates as YYYY-MM-DD; "
             "the files end in .csv or .jsonl; ") +
         (extract ? "not with --delimited or --delimiter; --fields \"\"" : "--columns \"\"") +
         " is refused (default: the text form)";
}

// The help of --quiet, for both commands.
constexpr const char* kQuietHelp =
    "prints only the lines of failures, refusals and warnings, and no progress (default: off)";

// The form --format names; a usage error for any other text.
ToolForm FormOf(const std::optional<std::string>& format) {
  if (!format)
    return ToolForm::None;
  const std::optional<ToolForm> form = ToolFormNamed(*format);
  if (!form) {
    throw CLI::ValidationError("--format", "unknown form \"" + *format + "\"; the forms are " +
                                               Joined(ToolFormWords(), " and "));
  }
  return *form;
}

std::string ExtractFooter() {
  return R"(
Each INPUT runs as Extract Data then Proceed would in the window: the
Basic Information rows, every message as "TITLE: TEXT", then the output
location and the status line. With several inputs, the lines of each
follow a line "==> INPUT <==", one that fails does not stop the others,
an input whose output folder an earlier one took (same folder, same
header date) is refused, and a last line gives the totals. An INPUT
that does not exist, or is a device, a FIFO or a socket, is refused.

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
  varnex-cli extract --merge --summary file0001.dat file0002.dat
      the files of one tape as one conversion, each with its
      reconciliation line, and the totals
  varnex-cli extract --single - --delimited file0001.dat
      the comma-separated lines on standard output, the messages on
      standard error
  varnex-cli extract --jobs 0 file0001.dat file0002.dat file0003.dat
      three files of three days at once, printed as one after the other
      would be)";
}

std::string TaxilFooter() {
  return std::string(R"(
Runs as Generate Report would in the window: every message as
"TITLE: TEXT", then the status line. With --report-dir, each INPUT gets
its report in DIR, named after the input with its extension replaced by
.txt (taxil0001.dat gives DIR/taxil0001.txt), or by .csv or .jsonl with
--format; one that fails does not stop the others, two inputs that would
write the same report are refused, and with several inputs the lines of
each follow a line "==> INPUT <==" and a last line gives the totals.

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
  state.outputParent = arguments.outputDir.value_or("");
  state.toStandardOutput = RecordsToStandardOutput(arguments);
  state.outputFiles.dates().SetMostOpen(arguments.dateFilesPerInput);
}

// Whether the input, its header decoded by Extract Data, may go on to Proceed: a Multi File
// run writes into the folder of its header date, which no earlier input of the batch may have
// taken. A refused input gets a message naming the folder.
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

// An input that does not exist, or is not a file of blocks, is refused naming it.
bool RefuseUnconvertibleInput(const std::string& input, CliPort& port) {
  const std::string refusal = InputRefusalText(input);
  if (refusal.empty())
    return false;
  port.ShowMessage(refusal, "ERROR", MessageIcon::Critical);
  return true;
}

// Before an input is looked at, in its turn: refused when it was given before, an earlier input
// wrote it, or it is no file to convert. An input that an earlier one may still be writing waits
// for it to end.
bool RefusedInTurn(const std::string& input, CliPort& port, Batch& batch, InputTurn& turn) {
  if (RefuseRepeatedInput(input, port, batch))
    return true;
  if (batch.MayBeWrittenByEarlier(input))
    turn.WaitForEarlier();
  return RefuseOwnOutput(input, port, batch) || RefuseUnconvertibleInput(input, port);
}

// The lines after a detail-billing input: the captions its run set (none for an input refused
// before it was read), then its summary line when asked for.
void PrintExtractAccount(const RunState& state, const ExtractArguments& arguments, bool refused,
                         CliPort& port) {
  for (const std::string* caption : {&state.window.lbldir, &state.window.lblRpt}) {
    if (!refused && !caption->empty())
      port.PrintAccountLine(*caption);
  }
  if (arguments.summary)
    port.PrintAccountLine(DetailSummaryLine(state));
}

// Where a detail-billing run wrote: its folder, or its single file.
std::string ExtractOutput(const RunState& state) {
  if (!state.options.multiFile)
    return state.toStandardOutput ? kStandardOutputName : state.window.txtSingFile;
  return state.outputDir.empty() ? Modmain::OutputDirectoryName(state) : state.outputDir;
}

// The steps after an input's run, which never change how it ended: an allocation that fails
// there costs a line, not the outcome the run's files and manifest already tell.
template <class Steps>
void AfterTheRun(Steps steps) {
  try {
    steps();
  } catch (const std::bad_alloc&) {
  }
}

// After a run of an input whose data is that of an earlier input of the command (`earlier`):
// the warning, and a run that ran to its end has warned.
void WarnOfSameData(const std::optional<std::string>& earlier, const std::string& input,
                    Outcome& outcome, CliPort& port) {
  if (!earlier || !RanToItsEnd(outcome))
    return;
  outcome = Outcome::Warned;
  AfterTheRun([&] {
    port.ShowMessage(SameDataText(input, *earlier), "WARNING", MessageIcon::Exclamation);
  });
}

// The end of a detail-billing input, alone or in a merge: its files closed (a merge keeps its
// output until it ends), its lines printed, the files it wrote noted in the batch; how it ended,
// where it wrote and the record lines that reached it.
InputResult EndExtractInput(RunState& state, const ExtractArguments& arguments, bool refused,
                            Outcome outcome, CliPort& port, Batch& batch) {
  if (state.merge.active)
    state.inputFileNo.Close();
  else
    CloseAllFiles(state);
  InputResult result{outcome, {}, state.outputFiles.linesWritten(), true};
  AfterTheRun([&] {
    port.EndProgress();
    PrintExtractAccount(state, arguments, refused, port);
    port.EndInput(outcome);
    batch.NoteWritten(state.outputFiles.writtenFiles());
    result.output = ExtractOutput(state);
  });
  port.Attach(nullptr);
  return result;
}

// The data of an input Extract Data identified, noted in a batch of several: the earlier input
// with the same data, if any.
std::optional<std::string> NoteInputData(RunState& state, Batch& batch) {
  if (!batch.Several() || !state.window.basicInfoOpen || !state.fileOk)
    return std::nullopt;
  return batch.NoteData(Modmain::DataFingerprint(state), state.inputPath);
}

// One input of `extract`: Extract Data, then Proceed, on a run state of its own. Its output
// is taken in its turn.
InputResult ExtractOne(const ExtractArguments& arguments, std::size_t index, CliPort& port,
                       Batch& batch, InputTurns& turns) {
  const std::string& input = arguments.inputs[index];
  port.StartInput(input);
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  SetExtractWindow(state, arguments, input);

  Outcome outcome = Outcome::Stopped;
  bool refused = false;
  bool proceed = false;
  std::optional<std::string> sameData;
  {
    InputTurn turn(turns, index);
    refused = RefusedInTurn(input, port, batch, turn);
    if (!refused) {
      Modmain::ClickExtractData(state);
      sameData = NoteInputData(state, batch);
      proceed = state.window.basicInfoOpen && TakeOutputFolder(state, batch);
    }
  }
  if (proceed) {
    outcome = Modmain::RunExtraction(state);
    WarnOfSameData(sameData, input, outcome, port);
  }
  return EndExtractInput(state, arguments, refused, outcome, port, batch);
}

// Why a TAXIL input of a report folder may not run, or empty: its report is one an earlier
// input took, or names another input of the batch, which the report would empty.
std::string TaxilRefusal(const TaxilArguments& arguments, std::size_t current,
                         const std::string& report, Batch& batch) {
  const std::string& input = arguments.paths[current];
  const std::string place = PlaceKey(report);
  const std::optional<port::FileIdentity> identity = FileIdentityOf(report);
  for (std::size_t other = 0; other < arguments.paths.size(); ++other) {
    const std::string& path = arguments.paths[other];
    if (other != current && (PlaceKey(path) == place || NamesFile(path, identity))) {
      return report + " is another input; " + input + " is not converted";
    }
  }
  if (!batch.Take(place))
    return report + " is the report of an earlier input; " + input + " is not converted";
  return "";
}

// One input of `taxil`: Generate Report into `report`, on a run state of its own.
InputResult TaxilOne(const TaxilArguments& arguments, std::size_t current,
                     const std::string& report, CliPort& port, Batch& batch, InputTurns& turns) {
  const std::string& input = arguments.paths[current];
  port.StartInput(input);
  RunState state(port, port.clock());
  port.Attach(&state);
  LoadMainWindow(state);
  WindowValues& window = state.window;
  window.txtIPF1 = input;
  OnInputPathChanged(state, input);
  window.txtOPF1 = report;
  OnReportPathChanged(state, report);
  state.toolForm = arguments.form;
  for (auto& column : window.taxilColumns)
    column = CheckState::Unchecked;
  for (const int index : arguments.columnIndices)
    window.taxilColumns[index] = CheckState::Checked;

  state.toStandardOutput = RecordsToStandardOutput(arguments);

  Outcome outcome = Outcome::Stopped;
  bool proceed = false;
  {
    InputTurn turn(turns, current);
    if (!RefusedInTurn(input, port, batch, turn)) {
      const std::string refusal =
          arguments.reportDir ? TaxilRefusal(arguments, current, report, batch) : "";
      proceed = refusal.empty();
      if (!proceed)
        port.ShowMessage(refusal, "ERROR", MessageIcon::Critical);
    }
  }
  if (proceed)
    outcome = ModTaxil::RunTaxilReport(state);
  CloseAllFiles(state);
  InputResult result{outcome, {}, state.outputFiles.linesWritten(), true};
  AfterTheRun([&] {
    port.EndProgress();
    if (proceed && !window.lblRpt1.empty())
      port.PrintAccountLine(window.lblRpt1);
    if (arguments.summary)
      port.PrintAccountLine(TaxilSummaryLine(state));
    port.EndInput(outcome);
    batch.NoteWritten(state.outputFiles.writtenFiles());
    result.output = state.toStandardOutput ? kStandardOutputName : report;
  });
  port.Attach(nullptr);
  return result;
}

}  // namespace

std::vector<std::string> ToolFormWords() {
  std::vector<std::string> words;
  for (const ToolForm form : {ToolForm::Csv, ToolForm::JsonLines})
    words.emplace_back(ToolFormName(form));
  return words;
}

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments) {
  command.footer(ExtractFooter());
  command
      .add_option("INPUT", arguments.inputs,
                  "the detail-billing input files (file000?.dat), converted one after another")
      ->required();
  CLI::Option* single =
      command
          .add_option("--single", arguments.single,
                      "Single File: every record line into FILE, - for standard output; one "
                      "INPUT, or several with --merge (default: Multi File, into the folder "
                      "D-M-YY_FDTIL of the header date beside the input)")
          ->type_name("FILE");
  command
      .add_option("--records", arguments.records,
                  "No of Records: N record lines per file, file1.txt, file2.txt, ..., N up to " +
                      DecimalText(kRecordsMost) +
                      " (default: Datewise, one Det_YY-M-D.txt per call date)")
      ->type_name("N")
      ->excludes(single);
  command.add_flag("--delimited", arguments.delimited,
                   "Delimited lines, without the header block (default: Fixed Width)");
  command
      .add_option("--delimiter", arguments.delimiter,
                  "the delimiter box text: " + DelimiterItemsText() +
                      ", or any other text used as it is, without a line break (default: " +
                      kDelimiterNames[0].item + ")")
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
                   "S not selected, K blank, end-of-data record met or not met, and D damaged "
                   "blocks skipped when there are (default: off)");
  command.add_option("--format", arguments.format, FormatHelp(true))->type_name("FORM");
  CLI::Option* merge = command.add_flag(
      "--merge", arguments.merge,
      "the INPUTs in the order given as one conversion, as if their records were one file: "
      "one folder (the first input's), date files and numbered files continued, or one "
      "--single FILE for all (default: each INPUT on its own)");
  command
      .add_option("--output-dir", arguments.outputDir,
                  "Multi File: the folder D-M-YY_FDTIL in DIR, made with its parents "
                  "(default: beside the input)")
      ->type_name("DIR")
      ->excludes(single);
  command
      .add_option("--jobs", arguments.jobs,
                  "converts up to N inputs at once, printing as one at a time would; 0 for one "
                  "per core (default: 1)")
      ->type_name("N")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            const std::string most = std::to_string(kMostJobs);
            const bool whole = !text.empty() && text.size() <= most.size() &&
                               text.find_first_not_of("0123456789") == std::string::npos;
            return whole && std::stoi(text) <= kMostJobs
                       ? ""
                       : "N must be a whole number from 0 to " + most;
          },
          ""))
      ->excludes(merge);
  command.add_flag("-q,--quiet", arguments.quiet, kQuietHelp);
}

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments) {
  command.footer(TaxilFooter());
  command
      .add_option("INPUT REPORT", arguments.paths,
                  "the TAXIL input file and the report file (- for standard output); with "
                  "--report-dir, the input files")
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
  command.add_flag(
      "--summary", arguments.summary,
      "after each input: Summary: W records written, K blank, end marker met or not met "
      "(default: off)");
  command.add_option("--format", arguments.format, FormatHelp(false))->type_name("FORM");
  command.add_flag("-q,--quiet", arguments.quiet, kQuietHelp);
}

namespace {

// An input of "-" would be standard input, which cannot be converted: the run counts the blocks
// of the file before it reads them, and reads the file's end again.
void RefuseStandardInput(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (input == kStandardOutputArgument) {
      throw CLI::ValidationError("INPUT",
                                 "standard input (-) cannot be converted: the blocks are "
                                 "counted in a file; give the file's path");
    }
  }
}

// A tool reads a file of the forms for tools by its columns: one of none would hold empty lines
// or empty objects. The window's forms keep ticking none.
void RefuseNoFieldForTools(const std::string& option, ToolForm form,
                           const std::vector<int>& indices) {
  if (form != ToolForm::None && indices.empty())
    throw CLI::ValidationError(option, "no field is chosen");
}

}  // namespace

void CheckInfoArguments(const InfoArguments& arguments) {
  RefuseStandardInput({arguments.input});
}

void CheckExtractArguments(ExtractArguments& arguments) {
  if (arguments.records && (arguments.records->empty() || !IsRecordsText(*arguments.records))) {
    throw CLI::ValidationError("--records",
                               "N must be a whole number from 0 to " + DecimalText(kRecordsMost));
  }
  if (arguments.single && arguments.inputs.size() > 1 && !arguments.merge) {
    throw CLI::ValidationError("--single",
                               "one Single File cannot take several inputs; --merge them");
  }
  RefuseStandardInput(arguments.inputs);
  // A delimiter ends up between the fields of a line: a line break there would split the line.
  if (arguments.delimiter &&
      arguments.delimiter->find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw CLI::ValidationError("--delimiter", "a delimiter cannot hold CR, LF or NUL");
  }
  if (arguments.outputDir && arguments.outputDir->empty())
    throw CLI::ValidationError("--output-dir", "DIR must name a folder");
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
  RefuseNoFieldForTools("--fields", arguments.form, arguments.fieldIndices);
}

void SetOpenFileLimit(ExtractArguments& arguments, std::int64_t limit) {
  // Each input holds a few files besides its date files (the input, its folder, the folder's
  // lock, the manifest being replaced, the block count's own handle, a listing), and the
  // program a few of its own (the standard streams among them).
  constexpr std::int64_t kProgramFiles = 16;
  constexpr std::int64_t kInputFiles = 8;
  if (limit <= 0)
    return;
  const auto inputs =
      static_cast<std::int64_t>(std::min(JobsFor(arguments.jobs), arguments.inputs.size()));
  const std::int64_t each =
      (limit - kProgramFiles) / std::max<std::int64_t>(inputs, 1) - kInputFiles;
  arguments.dateFilesPerInput = static_cast<std::size_t>(
      std::clamp<std::int64_t>(each, 1, static_cast<std::int64_t>(DateFiles::kMostOpen)));
}

void CheckTaxilArguments(TaxilArguments& arguments) {
  if (!arguments.reportDir && arguments.paths.size() != 2) {
    throw CLI::ValidationError("INPUT REPORT",
                               "give INPUT and REPORT, or --report-dir DIR and the inputs");
  }
  RefuseStandardInput(arguments.reportDir ? arguments.paths
                                          : std::vector<std::string>(arguments.paths.begin(),
                                                                     arguments.paths.begin() + 1));
  arguments.columnIndices =
      ParseBoxList("--columns", arguments.columns.value_or(kDefaultColumns), ColumnBoxes());
  arguments.form = FormOf(arguments.format);
  RefuseNoFieldForTools("--columns", arguments.form, arguments.columnIndices);
}

int RunInfo(const InfoArguments& arguments, CliPort& port) {
  if (RefuseUnconvertibleInput(arguments.input, port))
    return 1;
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

// The end of a batch or merge: the totals line of several inputs, and the exit status. A stop
// that came after the last input had ended as it is reported changes neither.
int EndBatch(const std::vector<InputResult>& results, const Batch& batch, CliPort& port) {
  for (const InputResult& result : results) {
    if (result.outcome == Outcome::Interrupted)
      return 128 + StopSignal();
  }
  if (StopKeptInputsFromStarting(results))
    return 128 + StopSignal();
  if (batch.Several())
    port.PrintAccountLine(TotalsLine(results));
  return ExitStatus(results);
}

// Whether the inputs of a merge may all go in: each given once (the first input given again, by
// whatever name, is refused with the whole merge) and each a file to convert. Known before
// anything is written.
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

// `extract --merge`: the inputs one after another on one run state, into one output. An input
// that does not run to its end stops the merge there; what was written stays.
int RunMerge(const ExtractArguments& arguments, CliPort& port) {
  const std::vector<std::string>& inputs = arguments.inputs;
  if (!InputsMayBeMerged(inputs, port))
    return 1;
  RunState state(port, port.clock());
  LoadMainWindow(state);
  state.merge.active = true;
  state.merge.inputs = inputs;
  Batch batch(inputs.size());
  std::vector<InputResult> results;
  port.NameInputs(inputs.size() > 1);
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    port.StartInput(inputs[index]);
    port.Attach(&state);
    SetExtractWindow(state, arguments, inputs[index]);
    state.merge.last = index + 1 == inputs.size();
    Outcome outcome = Outcome::Stopped;
    Modmain::ClickExtractData(state);
    const std::optional<std::string> sameData = NoteInputData(state, batch);
    if (state.window.basicInfoOpen) {
      outcome = Modmain::RunExtraction(state);
      WarnOfSameData(sameData, inputs[index], outcome, port);
    }
    results.push_back(EndExtractInput(state, arguments, false, outcome, port, batch));
    // A stop during an input, or after one that was not the last: the output is incomplete.
    if (outcome == Outcome::Interrupted || (StopRequested() && !state.merge.last)) {
      PrintInterrupted(port, results.back().output);
      results.resize(inputs.size());  // the inputs after it never started
      break;
    }
    if (!RanToItsEnd(outcome)) {
      const std::size_t after = inputs.size() - index - 1;
      if (after > 0) {
        port.ShowMessage("the merge stops at " + inputs[index] + "; " +
                             (after == 1 ? std::string("the input after it is")
                                         : "the " + DecimalText(after) + " inputs after it are") +
                             " not converted",
                         "ERROR", MessageIcon::Critical);
      }
      break;
    }
    Modmain::ContinueMerge(state);
  }
  Modmain::EndMerge(state);
  return EndBatch(results, batch, port);
}

int RunExtract(const ExtractArguments& arguments, CliPort& port) {
  if (arguments.merge)
    return RunMerge(arguments, port);
  port.NameInputs(arguments.inputs.size() > 1);
  Batch batch(arguments.inputs.size());
  const std::vector<InputResult> results =
      RunInputs(arguments.inputs, JobsFor(arguments.jobs), port,
                [&](std::size_t index, CliPort& own, InputTurns& turns) {
                  return ExtractOne(arguments, index, own, batch, turns);
                });
  return EndBatch(results, batch, port);
}

int RunTaxil(const TaxilArguments& arguments, CliPort& port) {
  const std::size_t inputs = arguments.reportDir ? arguments.paths.size() : 1;
  if (arguments.reportDir) {
    // Made with its parents; a folder that cannot be made fails each report that goes there.
    (void)port::MakeFolders(*arguments.reportDir);
  }
  port.NameInputs(inputs > 1);
  Batch batch(inputs);
  const std::vector<std::string> names(arguments.paths.begin(), arguments.paths.begin() + inputs);
  const std::vector<InputResult> results =
      RunInputs(names, 1, port, [&](std::size_t index, CliPort& own, InputTurns& turns) {
        const std::string report = arguments.reportDir
                                       ? ReportPathFor(*arguments.reportDir, arguments.paths[index],
                                                       OutputFileEnding(arguments.form))
                                       : arguments.paths[1];
        return TaxilOne(arguments, index, report, own, batch, turns);
      });
  return EndBatch(results, batch, port);
}

bool RecordsToStandardOutput(const ExtractArguments& arguments) {
  return arguments.single == kStandardOutputArgument;
}

bool RecordsToStandardOutput(const TaxilArguments& arguments) {
  return !arguments.reportDir && arguments.paths.size() == 2 &&
         arguments.paths[1] == kStandardOutputArgument;
}

}  // namespace varnex::cli
