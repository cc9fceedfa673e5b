// The bash completion of varnex-cli, written from the program's own command line: the commands,
// the options of each and the values they take come from the CLI11 definition as it is, so an
// option added to a command is completed without being listed anywhere else.
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

namespace varnex::cli {

// The words offered for the value of an option (or for a positional argument).
struct CompletionWords {
  std::vector<std::string> words;
  bool list = false;  // a comma-separated LIST: its last item is completed
};
using CompletionValues = std::map<const CLI::Option*, CompletionWords>;

// The names of the commands of `app` that its help lists (those of a group), in order.
std::vector<std::string> CommandNames(const CLI::App& app);
// The names of the options of `command` that its help lists ("-q", "--quiet", ...), in order.
std::vector<std::string> OptionNames(const CLI::App& command);

// The script for bash's `complete`: after an option of `values`, its words (in any case); after
// another option, files for a type name FILE, folders for DIR and nothing for others; in place
// of a positional argument, its words from `values`, else files. Hidden commands and options
// (of no group) are not offered.
std::string BashCompletionScript(const CLI::App& app, const CompletionValues& values);

}  // namespace varnex::cli
