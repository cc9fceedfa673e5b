// varnex-cli: the headless front end. It drives the commands the window drives, on a run state
// whose window values it sets from its arguments, and prints what the window would show.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "cli/commands.h"
#include "core/app_info.h"
#include "core/clock.h"

namespace {

constexpr const char* kProgramFooter = R"(
Every message the window would show is printed as one line "TITLE: TEXT" on standard output;
usage errors go to standard error. While a long run reads its input, standard error shows the
input and its percentage when it is a terminal, and nothing otherwise.

Exit status: 0 the command ran to its end, 1 it stopped on an error or warning message or an
input failed, 2 the command line cannot be used.

Examples:
  varnex-cli info file0001.dat
      the Basic Information rows of a detail-billing file
  varnex-cli extract file0001.dat file0002.dat
      each file into one text file per call date, in a folder beside it
  varnex-cli extract --single calls.txt --delimited file0001.dat
      every call of the file as a comma-separated line in calls.txt
  varnex-cli taxil taxil0001.dat report.txt
      the TAXIL report of the metering file in report.txt

Run "varnex-cli COMMAND --help" for the options of each command.)";

constexpr const char* kInfoFooter = R"(
Prints the six Basic Information rows of a detail-billing file as "Caption: value", or the
message of what stopped Extract Data. Exit status 0 for a detail-billing file, 1 otherwise.

Example:
  varnex-cli info file0001.dat)";

}  // namespace

int main(int argc, char** argv) {
  using namespace varnex::cli;
  CLI::App app{"Varnex: turns OCB-283 detail-billing and TAXIL files into text files",
               "varnex-cli"};
  app.set_version_flag("--version", varnex::kVersionText);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.footer(kProgramFooter);
  app.require_subcommand(1);

  InfoArguments info;
  CLI::App* infoCommand =
      app.add_subcommand("info", "Extract Data only: the Basic Information rows");
  infoCommand->footer(kInfoFooter);
  infoCommand->add_option("INPUT", info.input, "the detail-billing input file")->required();

  ExtractArguments extract;
  CLI::App* extractCommand =
      app.add_subcommand("extract", "Extract Data, then Proceed, for each INPUT");
  AddExtractOptions(*extractCommand, extract);

  TaxilArguments taxil;
  CLI::App* taxilCommand = app.add_subcommand("taxil", "Generate Report from TAXIL files");
  AddTaxilOptions(*taxilCommand, taxil);

  try {
    app.parse(argc, argv);
    if (extractCommand->parsed())
      CheckExtractArguments(extract);
    if (taxilCommand->parsed())
      CheckTaxilArguments(taxil);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  const varnex::SystemClock clock;
  std::FILE* progress = isatty(STDERR_FILENO) ? stderr : nullptr;
  CliPort port(std::cout, progress, clock);
  if (infoCommand->parsed())
    return RunInfo(info, port);
  if (extractCommand->parsed())
    return RunExtract(extract, port);
  return RunTaxil(taxil, port);
}
