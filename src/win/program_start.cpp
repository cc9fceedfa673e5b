#include "win/program_start.h"

#include <windows.h>

#include <shlwapi.h>

#include "win/win_text.h"

namespace varnex::win {
namespace {

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// The program Windows starts for a .txt file; empty when it keeps none.
std::wstring TextFileProgram() {
  wchar_t program[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, L".txt", L"open", program,
                          &length) != S_OK) {
    return {};
  }
  return program;
}

// The file name of a program's path: the first word of its command line.
std::wstring NameOf(const std::wstring& program) {
  const std::size_t cut = program.find_last_of(L"\\/");
  return cut == std::wstring::npos ? program : program.substr(cut + 1);
}

bool StartWith(const ProgramStarter& start, const std::wstring& program,
               const std::wstring& argument) {
  return !program.empty() &&
         start(program, QuotedArgument(NameOf(program)) + L" " + QuotedArgument(argument));
}

}  // namespace

bool StartProgram(const std::wstring& program, const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  std::wstring line = commandLine;  // CreateProcessW may write into it
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
    return false;
  }
  ::AllowSetForegroundWindow(started.dwProcessId);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return true;
}

std::vector<std::wstring> ReportViewers() {
  std::vector<std::wstring> viewers;
  const std::wstring system = SystemFolder();
  if (!system.empty())
    viewers.push_back(system + L"\\write.exe");
  const std::wstring associated = TextFileProgram();
  if (!associated.empty())
    viewers.push_back(associated);
  if (!system.empty())
    viewers.push_back(system + L"\\notepad.exe");
  const std::wstring windows = WindowsFolder();
  if (!windows.empty())
    viewers.push_back(windows + L"\\notepad.exe");
  return viewers;
}

bool OpenInReportViewer(const ProgramStarter& start, const std::wstring& path) {
  // The full path, so that no viewer takes the name for an option of its own: "/p" prints, for
  // write.exe and Notepad.
  const std::wstring report = FullPathOf(path);
  for (const std::wstring& viewer : ReportViewers()) {
    if (StartWith(start, viewer, report))
      return true;
  }
  return false;
}

bool OpenFolderInExplorer(const ProgramStarter& start, const std::wstring& folder) {
  const std::wstring windows = WindowsFolder();
  return !windows.empty() && StartWith(start, windows + L"\\explorer.exe", folder);
}

}  // namespace varnex::win
