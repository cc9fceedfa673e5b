// varnex-cli.exe where Windows has rules of its own: the console it shares with the shell that
// started it. The Windows build runs these under Wine; the Linux build leaves the file out.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "port/file.h"

namespace varnex {
namespace {

// The console's output, as a program started in it writes to it.
HANDLE ConsoleOutput() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
}

// Runs varnex-cli.exe with `arguments` in this process's console, its standard output and error
// on the console itself as in a Command Prompt; its exit status.
DWORD RunInTheConsole(const std::wstring& arguments) {
  const std::wstring program = port::PathOf(VARNEX_CLI_PATH).native();
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  const HANDLE console = ConsoleOutput();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = console;
  startup.hStdError = console;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(console);
  if (!started)
    return static_cast<DWORD>(-1);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

// The program shows UTF-8 and the escapes of its progress line in the console while it runs; at
// its end the console has the code page and the mode it had before, as the shell set them.
TEST(CliWindows, TheConsoleIsGivenBackAsItWas) {
  // A console of this test's own (the tests run without one).
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  constexpr UINT kWesternEuropean = 850;
  ASSERT_TRUE(::SetConsoleOutputCP(kWesternEuropean));
  const HANDLE console = ConsoleOutput();
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  DWORD mode = 0;
  ASSERT_TRUE(::GetConsoleMode(console, &mode));
  mode &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  ASSERT_TRUE(::SetConsoleMode(console, mode));

  const struct {
    const wchar_t* arguments;
    DWORD exitCode;
  } runs[] = {{L"--version", 0}, {L"info Z:\\no\\such\\file0001.dat", 1}};
  for (const auto& run : runs) {
    SCOPED_TRACE(port::TextOf(run.arguments));
    EXPECT_EQ(RunInTheConsole(run.arguments), run.exitCode);
    EXPECT_EQ(::GetConsoleOutputCP(), kWesternEuropean);
    DWORD after = 0;
    ASSERT_TRUE(::GetConsoleMode(console, &after));
    EXPECT_EQ(after, mode);
  }
  ::CloseHandle(console);
}

}  // namespace
}  // namespace varnex
