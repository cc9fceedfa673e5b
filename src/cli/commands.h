// The three commands of varnex-cli: their arguments, how they set the window values, and the
// exit status of each run, from how it ended (cli/exit_status.h). `extract` and `taxil` take
// several inputs and run each in turn, as a batch (cli/batch.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "core/tool_forms.h"

namespace varnex::cli {

struct InfoArguments {
  std::string input;
};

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
  // Ticked Data Options boxes 1..18 and the form of --format, filled by CheckExtractArguments.
  std::vector<int> fieldIndices;
  ToolForm form = ToolForm::None;
  // The date files each input keeps open (0: as many as a run keeps), so that the inputs run at
  // once stay within the files the process may open (SetOpenFileLimit).
  std::size_t dateFilesPerInput = 0;
};

struct TaxilArguments {
  std::vector<std::string> paths;  // INPUT REPORT, or with reportDir INPUT...
  std::optional<std::string> reportDir;
  std::optional<std::string> columns;
  bool summary = false;
  std::optional<std::string> format;
  bool quiet = false;              // only the lines of errors and warnings
  std::vector<int> columnIndices;  // filled by CheckTaxilArguments
  ToolForm form = ToolForm::None;  // filled by CheckTaxilArguments
};

// The records of the command go to standard output (--single -, REPORT -): its message lines
// then go to standard error.
inline constexpr const char* kStandardOutputArgument = "-";
bool RecordsToStandardOutput(const ExtractArguments& arguments);
bool RecordsToStandardOutput(const TaxilArguments& arguments);

// The names --format takes, in the order the messages and the completion give them.
std::vector<std::string> ToolFormWords();

void AddExtractOptions(CLI::App& command, ExtractArguments& arguments);
void AddTaxilOptions(CLI::App& command, TaxilArguments& arguments);
// Throw CLI::ValidationError for a command line that cannot be used.
void CheckInfoArguments(const InfoArguments& arguments);
void CheckExtractArguments(ExtractArguments& arguments);
// Shares out `limit`, the files the process may hold open (0: no limit known), among the inputs
// `extract` runs at once.
void SetOpenFileLimit(ExtractArguments& arguments, std::int64_t limit);
void CheckTaxilArguments(TaxilArguments& arguments);

int RunInfo(const InfoArguments& arguments, CliPort& port);
int RunExtract(const ExtractArguments& arguments, CliPort& port);
int RunTaxil(const TaxilArguments& arguments, CliPort& port);

}  // namespace varnex::cli
