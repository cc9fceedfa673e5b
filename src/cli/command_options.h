// What the options of varnex-cli's commands share: --format and --quiet with their help, the
// boxes the window ticks at start, the "-" that names the standard streams, and the refusals of
// a command line no command can use.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/tool_forms.h"

namespace varnex::cli {

// The records of the command go to standard output (--single -, REPORT -): its message lines
// then go to standard error. As an INPUT it would be standard input, which is refused.
inline constexpr const char* kStandardOutputArgument = "-";

// The names --format takes, in the order the messages and the completion give them.
std::vector<std::string> ToolFormWords();
// The form --format names (None without --format); a usage error for any other text.
ToolForm FormOf(const std::optional<std::string>& format);
// The help of --format: what both commands write, and for extract the options it excludes.
std::string FormatHelp(bool extract);
// The help of --quiet, for both commands.
inline constexpr const char* kQuietHelp =
    "prints only the lines of failures, refusals and warnings, and no progress (default: off)";

// --threads N of both commands: the threads each input runs on, 1 to kMostThreads; a usage
// error for any other text. `what` says what the workers do, for the help.
void AddThreadsOption(CLI::App& command, std::optional<int>& threads, const std::string& what);

// The boxes ticked when the window opens, as a comma-separated list for the help and the
// defaults: the Data Options by number, or the TAXIL columns by name.
std::string FieldsTickedAtStart();
std::string ColumnsTickedAtStart();

// Throw CLI::ValidationError: for an INPUT of "-" (standard input cannot be converted: the run
// counts the blocks of the file before it reads them, and reads the file's end again), and for
// no field or column ticked in a form for tools, whose files a tool reads by their columns.
void RefuseStandardInput(const std::vector<std::string>& inputs);
void RefuseNoFieldForTools(const std::string& option, ToolForm form,
                           const std::vector<int>& indices);

}  // namespace varnex::cli
