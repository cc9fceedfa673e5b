#include "cli/extract_command.h"

#include <algorithm>
#include <optional>

#include "cli/batch.h"
#include "cli/batch_refusals.h"
#include "cli/box_list.h"
#include "cli/command_options.h"
#include "cli/exit_status.h"
#include "cli/input_runner.h"
#include "cli/joined.h"
#include "core/field_codecs.h"
#include "core/run_state.h"
#include "core/run_threads.h"
#include "core/stop_request.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_policies.h"
#include "detail/same_data.h"

namespace varnex::cli {
namespace {

const std::string kDefaultFields = FieldsTickedAtStart();

// Where a Multi File run makes its folder when no --output-dir names one, as the help says it.
#ifdef _WIN32
constexpr const char* kOutputFolderPlace = "at the root of the input's drive";
// The rule on Windows, for the help of extract.
constexpr const char* kOutputFolderRule = R"(
The folder D-M-YY_FDTIL of a Multi File run is made at the root of the
input's drive: D:\switch\file0001.dat, taken on 3 May 2005, gives
D:\3-5-05_FDTIL. An input given without a drive letter (a relative path
such as file0001.dat, or a network path) gets the folder beside it.
)";
#else
constexpr const char* kOutputFolderPlace = "beside the input";
constexpr const char* kOutputFolderRule = "";
#endif

// The most inputs --jobs converts at once.
constexpr int kMostJobs = 1024;

// "Comma, Space, Tab, Semicolon": the items of the delimiter box, for the help.
std::string DelimiterItemsText() {
  std::vector<std::string> items;
  for (const DelimiterName& name : kDelimiterNames)
    items.emplace_back(name.item);
  return Joined(items, ", ");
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
)" + std::string(kOutputFolderRule) +
         R"(
Fields, by name (in any case) or index, for --fields:
)" + BoxTable(FieldBoxes(), 3, 2) +
         "\n" + ExitStatusHelp() + R"(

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

// The inputs converted at once.
std::size_t InputsAtOnce(const ExtractArguments& arguments) {
  return arguments.merge ? 1 : std::min(JobsFor(arguments.jobs), arguments.inputs.size());
}

// The threads of each input: as asked, or the default for the inputs run at once.
int ThreadsOf(const ExtractArguments& arguments) {
  return arguments.threads.value_or(DefaultThreads(InputsAtOnce(arguments)));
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
  state.threads = ThreadsOf(arguments);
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

// The data of an input Extract Data identified, noted in a batch of several: the earlier input
// with the same data, if any.
std::optional<std::string> NoteInputData(RunState& state, Batch& batch) {
  if (!batch.Several() || !state.window.basicInfoOpen || !state.fileOk)
    return std::nullopt;
  return batch.NoteData(Modmain::DataFingerprint(state), state.inputPath);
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

// `extract --merge`: the inputs one after another on one run state, into one output. An input
// that does not run to its end stops the merge there; what was written stays.
int RunMerge(const ExtractArguments& arguments, CliPort& port) {
  const std::vector<std::string>& inputs = arguments.inputs;
  if (!InputsMayBeMerged(inputs, port))
    return kExitFailed;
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

}  // namespace

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments) {
  command.footer(ExtractFooter);
  command
      .add_option("INPUT", arguments.inputs,
                  "the detail-billing input files (file000?.dat), converted one after another")
      ->required();
  CLI::Option* single =
      command
          .add_option("--single", arguments.single,
                      std::string("Single File: every record line into FILE, - for standard "
                                  "output; one INPUT, or several with --merge (default: Multi "
                                  "File, into the folder D-M-YY_FDTIL of the header date ") +
                          kOutputFolderPlace + ")")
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
                  std::string("Multi File: the folder D-M-YY_FDTIL in DIR, made with its "
                              "parents (default: ") +
                      kOutputFolderPlace + ")")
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
  AddThreadsOption(command, arguments.threads,
                   "one writes the lines in order while the others format the blocks");
  command.add_flag("-q,--quiet", arguments.quiet, kQuietHelp);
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
  const auto inputs = static_cast<std::int64_t>(InputsAtOnce(arguments));
  const std::int64_t each =
      (limit - kProgramFiles) / std::max<std::int64_t>(inputs, 1) - kInputFiles;
  arguments.dateFilesPerInput = static_cast<std::size_t>(
      std::clamp<std::int64_t>(each, 1, static_cast<std::int64_t>(DateFiles::kMostOpen)));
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

bool RecordsToStandardOutput(const ExtractArguments& arguments) {
  return arguments.single == kStandardOutputArgument;
}

}  // namespace varnex::cli
