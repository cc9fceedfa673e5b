// The POSIX side of support/run_program.h (run_program_windows.cpp is the Windows side).
#ifndef _WIN32

#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. Spawn hands it on, so programs run with the tests'
// environment.
extern char** environ;

namespace varnex::testing {

namespace {

// What a spawned program's standard output is: the capture file, closed, /dev/full, or a
// descriptor of the caller's (the write end of a pipe, made close-on-exec: dup2 clears that).
struct OutputAction {
  enum Kind { Capture, Closed, Full, Descriptor } kind = Capture;
  int descriptor = -1;
};

// Starts `program` with its standard input on /dev/null, its standard output as `output` says
// and its standard error into the capture file.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& outPath, const std::string& errPath, OutputAction output = {}) {
  // The two streams go to files, so a program that prints much cannot block on a full pipe.
  posix_spawn_file_actions_t actions;
  // The child carries these actions out in the order they are added, before the program starts;
  // the tests' own descriptors stay as they are.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  switch (output.kind) {
    case OutputAction::Capture:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case OutputAction::Closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case OutputAction::Full:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case OutputAction::Descriptor:
      // The copy on descriptor 1 survives the exec, while the original closes with it, so the
      // program holds the pipe's write end just once.
      posix_spawn_file_actions_adddup2(&actions, output.descriptor, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> argv;
  // posix_spawn wants non-const pointers. They point into the caller's strings, which must stay
  // unchanged until the call returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The path is taken as given, without a search of PATH. A failure comes back as the return
  // value, not through errno.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + program);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  // A signal that reaches the test process can interrupt the wait with EINTR; the child is then
  // still to be reaped, so the wait starts again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw std::runtime_error("cannot wait for a program");
  }
  return status;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  TempDir capture;
  const std::string outPath = capture.File("out");
  const std::string errPath = capture.File("err");
  // The capture files are read only after the program has ended, when its output is complete, and
  // before `capture` goes out of scope.
  const int status = WaitFor(Spawn(program, arguments, outPath, errPath));
  ProgramResult result;
  // An end by a signal shows as -1 here, whereas RunningProgram::Wait tells which signal it was.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments)
    : capture_(std::make_unique<TempDir>()) {
  pid_ = Spawn(program, arguments, capture_->File("out"), capture_->File("err"));
}

RunningProgram::~RunningProgram() {
  // After Wait pid_ is -1 and nothing is left to end. Otherwise the kill comes first, so that the
  // wait is not for a program that would run on, and the wait leaves no zombie.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    WaitFor(pid_);
  }
}

void RunningProgram::Signal(int signal) const {
  // kill with a pid of -1 would signal every process the tests may reach, so a program already
  // waited for is skipped.
  if (pid_ > 0)
    ::kill(pid_, signal);
}

ProgramResult RunningProgram::Wait() {
  const int status = WaitFor(pid_);
  // Once reaped, the pid may be given to another process, so Signal and the destructor must no
  // longer use it.
  pid_ = -1;
  ProgramResult result;
  // A program ended by SIGKILL (9) gives 137, the status a shell would report.
  result.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                          : -1;
  result.out = ReadFileBytes(capture_->File("out"));
  result.err = ReadFileBytes(capture_->File("err"));
  return result;
}

std::string RunningProgram::OutSoFar() const {
  // Text the program still keeps in its own output buffer does not show yet.
  return ReadFileBytes(capture_->File("out"));
}

ProgramResult RunWithBrokenOutput(const std::string& program,
                                  const std::vector<std::string>& arguments, BrokenOutput output) {
  TempDir capture;
  const std::string errPath = capture.File("err");
  ProgramResult result;
  int status = 0;
  if (output == BrokenOutput::Closed || output == BrokenOutput::Full) {
    const OutputAction action{output == BrokenOutput::Closed ? OutputAction::Closed
                                                             : OutputAction::Full};
    status = WaitFor(Spawn(program, arguments, capture.File("out"), errPath, action));
  } else {
    // Both ends close on exec: the program holds no reader of its own pipe.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("cannot make a pipe");
    // With no reader left, the program's first write to the pipe raises SIGPIPE, or fails with
    // EPIPE if it ignores that signal.
    if (output == BrokenOutput::ReaderGone)
      ::close(ends[0]);
    const pid_t pid = Spawn(program, arguments, capture.File("out"), errPath,
                            {OutputAction::Descriptor, ends[1]});
    ::close(ends[1]);
    if (output == BrokenOutput::ReaderLeavesEarly) {
      char buffer[4096];
      // A pipe read may return less than asked for: after 1000 bytes the next read asks for the
      // other 3096.
      for (std::size_t taken = 0; taken < sizeof buffer;) {
        const ssize_t got = ::read(ends[0], buffer + taken, sizeof buffer - taken);
        if (got < 0 && errno == EINTR)
          continue;
        // A program that prints less than 4096 bytes ends the loop here. End of file can arrive
        // because the parent closed its own write end first.
        if (got <= 0)
          break;
        result.out.append(buffer + taken, static_cast<std::size_t>(got));
        taken += static_cast<std::size_t>(got);
      }
      ::close(ends[0]);
    }
    // The wait comes after the reading, since a program blocked on a full pipe would never end.
    status = WaitFor(pid);
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFileBytes(errPath);
  return result;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH gives an empty stream, so no folder is tried and the result is "".
  std::stringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH, as between the colons of "/bin::/usr/bin", means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

}  // namespace varnex::testing

#endif  // _WIN32
