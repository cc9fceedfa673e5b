// varnex-cli taxil INPUT REPORT, or taxil --report-dir DIR INPUT...: Generate Report for each
// INPUT, on a run state whose window values the options set.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "core/tool_forms.h"

namespace varnex::cli {

struct TaxilArguments {
  std::vector<std::string> paths;  // INPUT REPORT, or with reportDir INPUT...
  std::optional<std::string> reportDir;
  std::optional<std::string> columns;
  bool summary = false;
  std::optional<std::string> format;
  bool quiet = false;              // only the lines of errors and warnings
  std::optional<int> threads;      // the threads of each input (default: DefaultThreads)
  std::vector<int> columnIndices;  // filled by CheckTaxilArguments
  ToolForm form = ToolForm::None;  // filled by CheckTaxilArguments
};

void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments);
// Throws CLI::ValidationError for a command line that cannot be used.
void CheckTaxilArguments(TaxilArguments& arguments);
// Whether the report goes to standard output (REPORT -): the command's lines then go to
// standard error.
bool RecordsToStandardOutput(const TaxilArguments& arguments);

// The exit status: the worst of the inputs' (cli/exit_status.h).
int RunTaxil(const TaxilArguments& arguments, CliPort& port);

}  // namespace varnex::cli
