// varnex-cli: the headless front end. It drives the commands the window drives, on a run state
// whose window values it sets from its arguments, and prints what the window would show.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/box_list.h"
#include "cli/cli_port.h"
#include "cli/command_options.h"
#include "cli/completion.h"
#include "cli/exit_status.h"
#include "cli/extract_command.h"
#include "cli/help_format.h"
#include "cli/info_command.h"
#include "cli/joined.h"
#include "cli/mistyped_names.h"
#include "cli/standard_streams.h"
#include "cli/stop_signals.h"
#include "cli/taxil_command.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "core/window_design.h"
#include "port/file.h"

namespace {

using namespace varnex::cli;

std::string ProgramFooter() {
  return std::string(R"(
Every message the window would show is printed as one line
"TITLE: TEXT" on standard output; usage errors go to standard error.
While a long run reads its input, standard error shows the input and its
percentage when it is a terminal, and nothing otherwise.

)") + ExitStatusHelp() +
         R"(

Examples:
  varnex-cli info file0001.dat
      the Basic Information rows of a detail-billing file
  varnex-cli extract file0001.dat file0002.dat
      each file into one text file per call date, in a folder beside it
  varnex-cli extract --single calls.txt --delimited file0001.dat
      every call of the file as a comma-separated line in calls.txt
  varnex-cli taxil taxil0001.dat report.txt
      the TAXIL report of the metering file in report.txt

Run "varnex-cli help COMMAND" for the options of each command.)";
}

constexpr const char* kHelpFooter = R"(
Prints the help of the program, as --help does, or that of COMMAND, as
"varnex-cli COMMAND --help" does.

Example:
  varnex-cli help extract)";

// Thrown by the hidden --bash-completion flag as the command line is read, before a command is
// asked for.
struct CompletionRequest : CLI::Success {};

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Commands");
  return command;
}

// The help `varnex-cli help [COMMAND]` prints: the program's, or that of the command named.
std::string HelpOf(const CLI::App& app, const std::optional<std::string>& topic) {
  if (!topic)
    return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
  const std::string& command = *topic;
  const std::vector<std::string> names = CommandNames(app);
  if (std::find(names.begin(), names.end(), command) != names.end())
    return app.get_subcommand(command)->help(app.get_name());
  throw CLI::ValidationError(UnknownCommandText(command, names));
}

// The words a delimiter box's list offers, for the completion of --delimiter.
std::vector<std::string> DelimiterWords() {
  std::vector<std::string> words;
  for (const char* item : varnex::design::kDelimiterItems)
    words.emplace_back(item);
  return words;
}

#ifdef _WIN32
bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

// The standard streams in binary, so that lines end in LF as on Linux and the records of
// --single - keep their CR LF; the console shows UTF-8 and the progress line's escapes. The
// console is shared with the shell that started the program: when the program ends, its code
// page and its mode are given back as they were, so that the shell's own texts (in the code
// page of its language) show as before.
class ConsoleForTheRun {
 public:
  ConsoleForTheRun() : codePage_(::GetConsoleOutputCP()), error_(::GetStdHandle(STD_ERROR_HANDLE)) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (codePage_ != 0)  // 0: no console
      ::SetConsoleOutputCP(CP_UTF8);
    modeKnown_ = ::GetConsoleMode(error_, &mode_) != 0;
    if (modeKnown_)
      ::SetConsoleMode(error_, mode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  ~ConsoleForTheRun() {
    if (modeKnown_)
      ::SetConsoleMode(error_, mode_);
    if (codePage_ != 0)
      ::SetConsoleOutputCP(codePage_);
  }
  ConsoleForTheRun(const ConsoleForTheRun&) = delete;
  ConsoleForTheRun& operator=(const ConsoleForTheRun&) = delete;

 private:
  UINT codePage_;
  HANDLE error_;
  DWORD mode_ = 0;
  bool modeKnown_ = false;
};
#else
bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}
#endif

int Run(int argc, char** argv, StandardStreams& streams) {
  // Before anything is written: a reader that goes is an error of a write, never a signal.
  HandleStopSignals();
  std::ostream& out = streams.out();
  std::ostream& err = streams.err();
  CLI::App app{"Varnex: turns OCB-283 detail-billing and TAXIL files into text files",
               "varnex-cli"};
  app.formatter(std::make_shared<HelpFormatter>());
  // Options are "--name" everywhere: on Windows a path such as "/data/file0001.dat" stays a path.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", varnex::kVersionText);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.add_flag_callback(
         "--bash-completion", [] { throw CompletionRequest(); },
         "Print the bash completion script and exit")
      ->group("");
  app.footer(ProgramFooter);
  app.require_subcommand(1);

  InfoArguments info;
  CLI::App* infoCommand = AddCommand(app, "info", "Extract Data only: the Basic Information rows");
  AddInfoOptions(*infoCommand, info);

  ExtractArguments extract;
  CLI::App* extractCommand =
      AddCommand(app, "extract", "Extract Data, then Proceed, for each INPUT");
  AddExtractOptions(*extractCommand, extract);

  TaxilArguments taxil;
  CLI::App* taxilCommand = AddCommand(app, "taxil", "Generate Report from TAXIL files");
  AddTaxilOptions(*taxilCommand, taxil);

  std::optional<std::string> helpTopic;
  CLI::App* helpCommand = AddCommand(app, "help", "Print the help of the program or of COMMAND");
  helpCommand->footer(kHelpFooter);
  CLI::Option* topic =
      helpCommand->add_option("COMMAND", helpTopic, "the command whose help is printed");

  const CompletionValues completion = {
      {extractCommand->get_option("--fields"), {BoxListWords(FieldBoxes()), true}},
      {taxilCommand->get_option("--columns"), {BoxListWords(ColumnBoxes()), true}},
      {extractCommand->get_option("--format"), {ToolFormWords(), false}},
      {extractCommand->get_option("--delimiter"), {DelimiterWords(), false}},
      {taxilCommand->get_option("--format"), {ToolFormWords(), false}},
      {topic, {CommandNames(app), false}},
  };

  if (argc < 2) {
    err << app.help() << std::flush;
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
    if (helpCommand->parsed()) {
      out << HelpOf(app, helpTopic);
      return kExitCompleted;
    }
    if (infoCommand->parsed())
      CheckInfoArguments(info);
    if (extractCommand->parsed())
      CheckExtractArguments(extract);
    if (taxilCommand->parsed())
      CheckTaxilArguments(taxil);
  } catch (const CompletionRequest&) {
    out << BashCompletionScript(app, completion);
    return kExitCompleted;
  } catch (const CLI::Success& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    // A command or option that does not exist, named with the one most likely meant.
    if (const std::optional<std::string> mistyped = MistypedNameError(app))
      app.exit(CLI::ValidationError(*mistyped), out, err);
    else
      app.exit(e, out, err);
    return kExitUsage;
  }

  // Files the system lets the program open, and how many date files each input may keep.
  const std::int64_t openFiles = varnex::port::RaiseOpenFileLimit();
  if (extractCommand->parsed())
    SetOpenFileLimit(extract, openFiles);
  const varnex::SystemClock clock;
  std::FILE* progress = StandardErrorIsTerminal() ? stderr : nullptr;
  // When the records go to standard output, the lines of the command go to standard error.
  const bool recordsToStandardOutput =
      (extractCommand->parsed() && RecordsToStandardOutput(extract)) ||
      (taxilCommand->parsed() && RecordsToStandardOutput(taxil));
  std::ostream& lines = recordsToStandardOutput ? err : out;
  CliPort port(lines, progress, clock);
  port.SetQuiet((extractCommand->parsed() && extract.quiet) ||
                (taxilCommand->parsed() && taxil.quiet));
  try {
    if (infoCommand->parsed())
      return RunInfo(info, port);
    if (extractCommand->parsed())
      return RunExtract(extract, port);
    return RunTaxil(taxil, port);
  } catch (const std::bad_alloc&) {
    // Written without making a string: there may be no memory for one.
    port.EndProgress();
    lines << kOutOfMemoryLine << std::flush;
    return kExitFailed;
  }
}

// Run, and its exit status once standard output is closed. An allocation that fails before a
// command runs (while the command line is read) is said as one that fails during the run.
int RunAndClose(int argc, char** argv, StandardStreams& streams) {
  int status = kExitFailed;
  try {
    status = Run(argc, argv, streams);
  } catch (const std::bad_alloc&) {
    streams.out() << kOutOfMemoryLine << std::flush;
  }
  return streams.Close(status);
}

}  // namespace

#ifdef _WIN32
// The arguments as the system gives them, in UTF-16, become the program's text (UTF-8), so that
// paths in any script reach the core whole.
int wmain(int argc, wchar_t** wideArguments) {
  const ConsoleForTheRun console;
  StandardStreams streams;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(varnex::port::TextOf(std::filesystem::path(wideArguments[i])));
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return RunAndClose(argc, argv.data(), streams);
}
#else
int main(int argc, char** argv) {
  StandardStreams streams;
  return RunAndClose(argc, argv, streams);
}
#endif
