// RunProgram: starts one of the project's programs (varnex-cli, mksample) with an argument
// vector, never through a shell, waits for it and hands back its exit status and what it
// printed, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace varnex::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not end by itself
  std::string out;    // standard output
  std::string err;    // standard error
};

// Runs `program` with `arguments` (without the program's own name) in the current folder.
// Standard input is empty.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// The path of the program `name` in the folders of PATH, or "" when none holds it.
std::string FindProgram(const std::string& name);

}  // namespace varnex::testing
