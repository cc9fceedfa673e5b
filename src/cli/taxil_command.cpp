/*
 * Takes the taxil command from its options to its exit status. AddTaxilOptions binds the options
 * to one TaxilArguments; CheckTaxilArguments then turns the column and format texts into
 * columnIndices and form, which RunTaxil relies on, so the check belongs between parsing and
 * running. RunTaxil gives RunInputs a callback that works out the report path and calls TaxilOne,
 * which sets the window values of a fresh RunState and runs the report on it. The inputs share one
 * Batch, which the refusals consult and where each input notes the files it wrote.
 */
#include "cli/taxil_command.h"

#include <optional>

#include "cli/batch.h"
#include "cli/batch_refusals.h"
#include "cli/box_list.h"
#include "cli/command_options.h"
#include "cli/exit_status.h"
#include "cli/input_runner.h"
#include "cli/joined.h"
#include "core/run_state.h"
#include "core/run_threads.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
#include "core/window_values.h"
#include "port/file.h"
#include "taxil/taxil_report.h"

namespace varnex::cli {
namespace {

// One text for both the help and the parse: CheckTaxilArguments reads it as if it had been given
// to --columns, so the defaults shown are those used.
const std::string kDefaultColumns = ColumnsTickedAtStart();

// "HEAD_FN, HEAD_ENTY, ...": the names of the boxes for a help text.
std::string NamesText(const BoxNames& boxes) {
  return Joined(boxes.names, ", ");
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

)") + ExitStatusHelp() +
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
  // Clears the ticks the window opens with, so that the list alone decides: --columns date leaves
  // one box ticked.
  for (auto& column : window.taxilColumns)
    column = CheckState::Unchecked;
  for (const int index : arguments.columnIndices)
    window.taxilColumns[index] = CheckState::Checked;

  state.toStandardOutput = RecordsToStandardOutput(arguments);
  state.threads = arguments.threads.value_or(DefaultThreads(1));

  // Stays as it is for an input refused below, whose report is not run.
  Outcome outcome = Outcome::Stopped;
  bool proceed = false;
  {
    // The turn covers both refusals and ends with this block, before the report is run.
    InputTurn turn(turns, current);
    if (!RefusedInTurn(input, port, batch, turn)) {
      // A single REPORT has no other to clash with, so its refusal stays empty; in a folder, x.dat
      // and x.bin would both give x.txt.
      const std::string refusal =
          arguments.reportDir ? ReportRefusal(arguments.paths, current, report, batch) : "";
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
  // The state ends with this call while the port belongs to the caller, so the port is detached
  // from it first.
  port.Attach(nullptr);
  return result;
}

}  // namespace

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments) {
  // Passed as a function, not as a text, so CLI11 builds the footer when the help is asked for.
  command.footer(TaxilFooter);
  // The list sets no upper count here: how many paths are right depends on --report-dir, so
  // CheckTaxilArguments counts them.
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
  AddThreadsOption(command, arguments.threads, "TAXIL_THREADS_WHAT");
  command.add_flag("-q,--quiet", arguments.quiet, kQuietHelp);
}

void CheckTaxilArguments(TaxilArguments& arguments) {
  if (!arguments.reportDir && arguments.paths.size() != 2) {
    throw CLI::ValidationError("INPUT REPORT",
                               "give INPUT and REPORT, or --report-dir DIR and the inputs");
  }
  // Without --report-dir only the first path is an input; REPORT is left out of the test because -
  // is valid there.
  RefuseStandardInput(arguments.reportDir ? arguments.paths
                                          : std::vector<std::string>(arguments.paths.begin(),
                                                                     arguments.paths.begin() + 1));
  // An absent --columns gives the defaults, whereas an empty one is a value and stays empty, which
  // is how no column is chosen.
  arguments.columnIndices =
      ParseBoxList("--columns", arguments.columns.value_or(kDefaultColumns), ColumnBoxes());
  arguments.form = FormOf(arguments.format);
  RefuseNoFieldForTools("--columns", arguments.form, arguments.columnIndices);
}

int RunTaxil(const TaxilArguments& arguments, CliPort& port) {
  // Without --report-dir paths[1] is the report, so the count is 1 and the names below leave it
  // out.
  const std::size_t inputs = arguments.reportDir ? arguments.paths.size() : 1;
  if (arguments.reportDir) {
    // Made with its parents (on a network share too); a folder that cannot be made fails each
    // report that goes there.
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

// Tests the number of paths before it reads paths[1], so a list that CheckTaxilArguments would
// refuse can be asked about too. With --report-dir the answer is false whatever the paths are.
bool RecordsToStandardOutput(const TaxilArguments& arguments) {
  return !arguments.reportDir && arguments.paths.size() == 2 &&
         arguments.paths[1] == kStandardOutputArgument;
}

}  // namespace varnex::cli
