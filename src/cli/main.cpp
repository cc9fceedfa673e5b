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

int main(int argc, char** argv) {
  using namespace varnex::cli;
  CLI::App app{"Varnex: turns OCB-283 detail-billing and TAXIL files into text files",
               "varnex-cli"};
  app.set_version_flag("--version", varnex::kVersionText);
  app.require_subcommand(1);

  InfoArguments info;
  CLI::App* infoCommand = app.add_subcommand("info", "Extract Data only: the Basic Information rows");
  infoCommand->add_option("INPUT", info.input, "the detail-billing input file")->required();

  ExtractArguments extract;
  CLI::App* extractCommand = app.add_subcommand("extract", "Extract Data, then Proceed");
  AddExtractOptions(*extractCommand, extract);

  TaxilArguments taxil;
  CLI::App* taxilCommand = app.add_subcommand("taxil", "Generate Report from a TAXIL file");
  AddTaxilOptions(*taxilCommand, taxil);

  try {
    app.parse(argc, argv);
    if (extractCommand->parsed()) CheckExtractArguments(extract);
    if (taxilCommand->parsed()) CheckTaxilArguments(taxil);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  std::FILE* progress = isatty(STDERR_FILENO) ? stderr : nullptr;
  CliPort port(std::cout, progress);
  if (infoCommand->parsed()) return RunInfo(info, port);
  if (extractCommand->parsed()) return RunExtract(extract, port);
  return RunTaxil(taxil, port);
}
