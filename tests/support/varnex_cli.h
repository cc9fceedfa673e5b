// Runs the project's varnex-cli for the end-to-end tests. Only test programs include this: they
// know where varnex-cli is (VARNEX_CLI_PATH).
#pragma once

#include <string>
#include <vector>

#include "support/detail_expectations.h"
#include "support/guarded_cli.h"
#include "support/run_program.h"

namespace varnex::testing {

// varnex-cli run with `arguments` under RunGuarded's time limit, its output WithoutSeconds.
inline ProgramResult Cli(const std::vector<std::string>& arguments) {
  ProgramResult result = RunGuarded(VARNEX_CLI_PATH, arguments);
  result.out = WithoutSeconds(result.out);
  return result;
}

}  // namespace varnex::testing
