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

// POSIX leaves this declaration to the program; passing it on gives the child the tests' own
// environment.
extern char** environ;

namespace varnex::testing {

namespace {

// Starts `program` with its standard streams on /dev/null and the two capture files.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& outPath, const std::string& errPath) {
  // The two streams go to files, so a program that prints much cannot block on a full pipe.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these actions out before the program starts. Reading from /dev/null gives
  // end of file at once, so a program that asks for input does not hang.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  // The vector holds pointers into `program` and `arguments`, which outlive the call. The casts
  // only fit the parameter type, as posix_spawn does not change the strings.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The error comes back as the return value, not in errno. Depending on the system, a program
  // that cannot be executed may instead show up later as exit status 127.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + program);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  // A signal that arrives in the test process can interrupt the wait; EINTR means only that it has
  // to be repeated.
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
  const int status = WaitFor(Spawn(program, arguments, outPath, errPath));
  ProgramResult result;
  // A program ended by a signal gives -1 here, whereas RunningProgram::Wait gives 128 plus the
  // signal.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after the wait, when the program can write no more.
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
  // The test is needed because Wait leaves -1 here, and kill with -1 would signal every process
  // the user may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // Reaps the killed child, which would otherwise stay behind as a zombie.
    WaitFor(pid_);
  }
}

void RunningProgram::Signal(int signal) const {
  if (pid_ > 0)
    ::kill(pid_, signal);
}

ProgramResult RunningProgram::Wait() {
  const int status = WaitFor(pid_);
  // Once reaped, the number may be given to another process, so Signal and the destructor must not
  // use it again.
  pid_ = -1;
  ProgramResult result;
  // A program ended by SIGKILL, signal 9, gives 137.
  result.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                          : -1;
  result.out = ReadFileBytes(capture_->File("out"));
  result.err = ReadFileBytes(capture_->File("err"));
  return result;
}

std::string RunningProgram::OutSoFar() const {
  // Text that the program still holds in its own buffers is not in the file yet.
  return ReadFileBytes(capture_->File("out"));
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current folder. The folders are tried in order, so the
    // first match wins.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

}  // namespace varnex::testing

#endif  // _WIN32
