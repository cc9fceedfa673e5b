// varnex-cli info INPUT: Extract Data alone, the Basic Information rows of a detail-billing file.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/cli_port.h"

namespace varnex::cli {

struct InfoArguments {
  std::string input;
};

void AddInfoOptions(CLI::App& command, InfoArguments& arguments);
// Throws CLI::ValidationError for a command line that cannot be used.
void CheckInfoArguments(const InfoArguments& arguments);
// The exit status: completed for a detail-billing file, failed for any other input.
int RunInfo(const InfoArguments& arguments, CliPort& port);

}  // namespace varnex::cli
