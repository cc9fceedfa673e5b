// The POSIX side of support/guarded_cli.h; on Windows RunProgram keeps the time limit itself.
#include "support/guarded_cli.h"

#ifndef _WIN32

#include <unistd.h>

#include <filesystem>

namespace varnex::testing {
namespace {

constexpr const char* kTimeout = "/usr/bin/timeout";
constexpr const char* kSetpriv = "/usr/bin/setpriv";
// nobody and nogroup.
constexpr uid_t kUnprivileged = 65534;

bool IsExecutable(const char* path) {
  return ::access(path, X_OK) == 0;
}

}  // namespace

bool CanRunUnprivileged() {
  // Only root needs setpriv, so tests that already run unprivileged pass without looking for it.
  return ::geteuid() != 0 || IsExecutable(kSetpriv);
}

ProgramResult RunGuarded(const std::string& program, const std::vector<std::string>& arguments,
                         bool unprivileged) {
  // After 60 seconds timeout sends SIGTERM, and five seconds later SIGKILL to a program that is
  // still running.
  std::vector<std::string> command{"--kill-after=5", "60"};
  std::string starter = kTimeout;
  if (unprivileged && ::geteuid() == 0) {
    // These go in front, so root runs setpriv, which drops to nobody and then starts timeout with
    // the limit and the program. Clearing the groups matters because root's supplementary groups
    // would otherwise still count in permission checks.
    command.insert(command.begin(),
                   {"--reuid=65534", "--regid=65534", "--clear-groups", "--", kTimeout});
    starter = kSetpriv;
  }
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(starter, command);
}

void OpenToEveryone(const std::string& folder) {
  namespace fs = std::filesystem;
  // Adds to the bits already there: a folder of mode 0700 becomes 0777.
  fs::permissions(folder, fs::perms::all, fs::perm_options::add);
}

void GiveToUnprivileged(const std::string& path) {
  // Without root, RunGuarded keeps the tests' own user, so no change of owner is needed. lchown
  // changes a symbolic link itself, not its target.
  if (::geteuid() == 0)
    (void)::lchown(path.c_str(), kUnprivileged, kUnprivileged);
}

}  // namespace varnex::testing

#else  // _WIN32

namespace varnex::testing {

bool CanRunUnprivileged() {
  return false;
}

ProgramResult RunGuarded(const std::string& program, const std::vector<std::string>& arguments,
                         bool) {
  return RunProgram(program, arguments);
}

void OpenToEveryone(const std::string&) {}

void GiveToUnprivileged(const std::string&) {}

}  // namespace varnex::testing

#endif  // _WIN32
