// Runs the project's programs for the robustness tests: always under a time limit, so that a hang
// fails the test instead of stalling it, and, where a test needs permission bits to stop a write or
// a read, as the unprivileged user "nobody" (root passes every permission check).
#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

namespace varnex::testing {

// The exit status `timeout` gives when the time limit ended the program.
inline constexpr int kTimedOut = 124;

// Whether RunCli can run a command that permission bits stop: the tests run unprivileged
// already, or as root with setpriv to drop to nobody.
bool CanRunUnprivileged();

// Runs `program` (varnex-cli) with `arguments` within a minute; `unprivileged` runs it as nobody
// when the tests run as root. A program that ends by a signal gives exit code -1 or 128 + the
// signal.
ProgramResult RunGuarded(const std::string& program, const std::vector<std::string>& arguments,
                         bool unprivileged = false);

// Lets every user enter and write a test folder (mkdtemp makes it the owner's alone), so that a
// command run as nobody can read its inputs and write its outputs there.
void OpenToEveryone(const std::string& folder);
// Makes `path` the file or folder of the user RunGuarded's unprivileged commands run as (when
// the tests run as root): an output folder made beforehand is then that user's own.
void GiveToUnprivileged(const std::string& path);

}  // namespace varnex::testing
