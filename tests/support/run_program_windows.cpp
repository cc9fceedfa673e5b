// The Windows side of support/run_program.h: the program is started with CreateProcessW, its
// arguments quoted as the C runtime splits them again, its standard streams on NUL and on the
// two capture files.
#ifdef _WIN32

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "port/file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace varnex::testing {
namespace {

constexpr int kStartAttempts = 5;

std::wstring Wide(const std::string& text) {
  return port::PathOf(text).native();
}

// One argument as the C runtime's parser gives it back whole: in quotes when it holds a blank or
// a quote, with the backslashes before a quote or the closing quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open a standard stream of a program");
  return handle;
}

// Starts `program` with its standard streams on NUL and the two capture files; the process's
// handle.
HANDLE Spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& outPath, const std::string& errPath) {
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& argument : arguments)
    commandLine += L" " + Quoted(Wide(argument));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = Inheritable(Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = Inheritable(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  // Under load Wine now and then fails to make a process (ERROR_INTERNAL_ERROR) that it makes at
  // the next try: it is tried a few times, a little later each time.
  BOOL started = FALSE;
  for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
    started = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, nullptr, &startup, &process);
    if (started || ::GetLastError() != ERROR_INTERNAL_ERROR)
      break;
    ::Sleep(static_cast<DWORD>(100 * attempt));
  }
  ::CloseHandle(startup.hStdInput);
  ::CloseHandle(startup.hStdOutput);
  ::CloseHandle(startup.hStdError);
  if (!started)
    throw std::runtime_error("cannot start " + program + " (error " +
                             std::to_string(::GetLastError()) + ")");
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

int WaitFor(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return static_cast<int>(code);
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  TempDir capture;
  const int exitCode = WaitFor(Spawn(program, arguments, capture.File("out"), capture.File("err")));
  return {exitCode, ReadFileBytes(capture.File("out")), ReadFileBytes(capture.File("err"))};
}

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments)
    : capture_(std::make_unique<TempDir>()) {
  process_ = Spawn(program, arguments, capture_->File("out"), capture_->File("err"));
  pid_ = static_cast<int>(::GetProcessId(process_));
}

RunningProgram::~RunningProgram() {
  if (process_ != nullptr) {
    ::TerminateProcess(process_, 128 + SIGTERM);
    WaitFor(process_);
  }
}

// Windows has no signals to send: any of them ends the program as a kill would, with the status
// a POSIX program ended by it would have.
void RunningProgram::Signal(int signal) const {
  if (process_ != nullptr)
    ::TerminateProcess(process_, static_cast<UINT>(128 + signal));
}

ProgramResult RunningProgram::Wait() {
  const int exitCode = WaitFor(std::exchange(process_, nullptr));
  pid_ = -1;
  return {exitCode, OutSoFar(), ReadFileBytes(capture_->File("err"))};
}

std::string RunningProgram::OutSoFar() const {
  return ReadFileBytes(capture_->File("out"));
}

// The tests look only for POSIX tools (bash, man), which a Windows system does not have.
std::string FindProgram(const std::string&) {
  return "";
}

}  // namespace varnex::testing

#endif  // _WIN32
