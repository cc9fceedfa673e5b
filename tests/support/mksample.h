// Synthetic switch files made by the project's mksample program, for the end-to-end tests. Only
// test programs include this: they know where mksample is (VARNEX_MKSAMPLE_PATH).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace varnex::testing {

// `dir`/`name` made by mksample with `options` ({"detail", "--records", "300"}, say); the file's
// path.
inline std::string Sample(const TempDir& dir, const std::string& name,
                          const std::vector<std::string>& options) {
  const std::string path = dir.File(name);
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.begin() + 1, path);
  const ProgramResult made = RunProgram(VARNEX_MKSAMPLE_PATH, arguments);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return path;
}

}  // namespace varnex::testing
