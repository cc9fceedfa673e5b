// varnex-cli extract INPUT... [options]: Extract Data, then Proceed, for each INPUT, on a run
// state whose window values the options set; the inputs one after another or several at once
// (a batch, cli/batch.h), or with --merge as one conversion into one output.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "core/tool_forms.h"

namespace varnex::cli {

struct ExtractArguments {
  std::vector<std::string> inputs;  // INPUT...
  std::optional<std::string> single;
  std::optional<std::string> records;
  bool delimited = false;
  std::optional<std::string> delimiter;
  std::optional<std::string> calling;
  std::optional<std::string> called;
  bool selected = false;
  std::optional<std::string> fields;
  bool summary = false;                  // a reconciliation line after each input
  std::optional<std::string> format;     // --format csv|jsonl
  bool merge = false;                    // the inputs as one conversion into one output
  std::optional<std::string> outputDir;  // where the output folder is made
  bool quiet = false;                    // only the lines of errors and warnings
  int jobs = 1;                          // inputs converted at once (0: one per core)
  std::optional<int> threads;            // the threads of each input (default: DefaultThreads)
  // Ticked Data Options boxes 1..18 and the form of --format, filled by CheckExtractArguments.
  std::vector<int> fieldIndices;
  ToolForm form = ToolForm::None;
  // The date files each input keeps open (0: as many as a run keeps), so that the inputs run at
  // once stay within the files the process may open (SetOpenFileLimit).
  std::size_t dateFilesPerInput = 0;
};

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments);
// Throws CLI::ValidationError for a command line that cannot be used.
void CheckExtractArguments(ExtractArguments& arguments);
// Shares out `limit`, the files the process may hold open (0: no limit known), among the inputs
// run at once.
void SetOpenFileLimit(ExtractArguments& arguments, std::int64_t limit);
// Whether the records go to standard output (--single -): the command's lines then go to
// standard error.
bool RecordsToStandardOutput(const ExtractArguments& arguments);

// The exit status: the worst of the inputs' (cli/exit_status.h).
int RunExtract(const ExtractArguments& arguments, CliPort& port);

}  // namespace varnex::cli
