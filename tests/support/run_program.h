// RunProgram: starts one of the project's programs (varnex-cli, mksample) with an argument
// vector, never through a shell, waits for it and hands back its exit status and what it
// printed, for the end-to-end tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace varnex::testing {

class TempDir;

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not end by itself
  std::string out;    // standard output
  std::string err;    // standard error
};

// Runs `program` with `arguments` (without the program's own name) in the current folder.
// Standard input is empty.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// A program started as RunProgram starts it, for the tests that act while it runs (send it a
// signal, change its input). The destructor kills and reaps a program still running.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int pid() const { return pid_; }
  void Signal(int signal) const;
  // Waits for the end; exitCode is 128 + the signal for a program ended by a signal.
  ProgramResult Wait();
  // What the program has printed on standard output so far.
  std::string OutSoFar() const;

 private:
  std::unique_ptr<TempDir> capture_;
  int pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // the process's HANDLE
#endif
};

// The path of the program `name` in the folders of PATH, or "" when none holds it.
std::string FindProgram(const std::string& name);

#ifndef _WIN32
// Where a program's standard output goes, for the tests of one that cannot be written: closed,
// the full disk of /dev/full, a pipe whose reader went away before the program started, or a
// pipe whose reader takes the first 4096 bytes and goes, as `head -c 4096` does.
enum class BrokenOutput { Closed, Full, ReaderGone, ReaderLeavesEarly };

// Runs `program` as RunProgram does, but with its standard output as `output`; `out` holds what
// the reader took.
ProgramResult RunWithBrokenOutput(const std::string& program,
                                  const std::vector<std::string>& arguments, BrokenOutput output);
#endif

}  // namespace varnex::testing
