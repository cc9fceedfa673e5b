// varnex-cli.exe where Windows has rules of its own: the console it shares with the shell that
// started it, the system's own words for a failure. The Windows build runs these under Wine; the
// Linux build leaves the file out.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/file.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "support/varnex_cli.h"
#include "switch_files/switch_file_builder.h"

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

// Paths the program builds are shown with `\` between all their names, also where the part the
// user typed has `/`: the output folder of an input or of --output-dir (also one in the current
// folder of a drive, D:out2, made there), the report of a TAXIL input in --report-dir. Paths as
// typed stay as typed.
TEST(CliWindows, PathsTheProgramBuildsHaveBackslashes) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "in");
  std::filesystem::create_directories(dir.path() / "reports");
  const std::string root = port::TextOf(dir.path());  // "D:\varnex-test-..."
  const std::string input = root + "/in/file0001.dat";
  testing::WriteFileBytes(input, testing::FiveCallsFile());
  const std::string taxil = root + "/in/taxil0001.dat";
  testing::WriteFileBytes(taxil,
                          switch_files::BuildTaxilFile({}, {switch_files::TaxilRecordSpec{}}));
  // A switch file where the report would go: its refusal names the report.
  testing::WriteFileBytes(root + "\\reports\\taxil0001.txt", testing::ReadFileBytes(taxil));
  const std::string drive = root.substr(0, 2);

  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"extract", input}, "Report Files Available in  " + drive + "\\3-5-05_FDTIL  Directory"},
      {{"extract", "--output-dir", root + "/out/tapes", input},
       "Report Files Available in  " + root + "\\out\\tapes\\3-5-05_FDTIL  Directory"},
      {{"extract", "--output-dir", drive + "out2", input},
       "Report Files Available in  " + drive + "\\out2\\3-5-05_FDTIL  Directory"},
      {{"taxil", "--report-dir", root + "/reports", taxil},
       "ERROR: " + root + "\\reports\\taxil0001.txt is a switch file; choose another output file"},
      {{"taxil", taxil, root + "/reports/taxil0001.txt"},
       "ERROR: " + root + "/reports/taxil0001.txt is a switch file; choose another output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const testing::ProgramResult result = testing::Cli(c.arguments);
    EXPECT_NE(("\n" + result.out).find("\n" + c.line + "\n"), std::string::npos) << result.out;
  }
  EXPECT_TRUE(std::filesystem::is_directory(port::PathOf(drive + "\\out2\\3-5-05_FDTIL")));
  std::filesystem::remove_all(port::PathOf(drive + "\\3-5-05_FDTIL"));
  std::filesystem::remove_all(port::PathOf(drive + "\\out2"));
}

// Network paths are kept as they are: --output-dir \\server\share\dir names the folder
// \\server\share\dir\3-5-05_FDTIL (written with `/` too), never one of the current drive such as
// W:\server\share\dir. Wine reaches no share, so the run fails there, naming that folder; an
// input on a share is named as typed.
TEST(CliWindows, NetworkPathsStayNetworkPaths) {
  testing::TempDir dir;
  const std::string input = dir.File("file0001.dat");
  testing::WriteFileBytes(input, testing::FiveCallsFile());
  for (const char* outputDir : {"\\\\server\\share\\dir", "//server/share/dir"}) {
    SCOPED_TRACE(outputDir);
    const testing::ProgramResult result =
        testing::Cli({"extract", "--output-dir", outputDir, input});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.out.find("\nERROR: \\\\server\\share\\dir\\3-5-05_FDTIL could not be written: "),
        std::string::npos)
        << result.out;
  }
  for (const std::filesystem::path& root :
       {std::filesystem::current_path().root_path(), port::PathOf(testing::TestDriveRoot())}) {
    EXPECT_FALSE(std::filesystem::exists(root / "server")) << port::TextOf(root);
  }
  const testing::ProgramResult onAShare = testing::Cli({"extract", "//server/share/file0001.dat"});
  EXPECT_EQ(onAShare.exitCode, 1);
  EXPECT_EQ(onAShare.out, "ERROR: //server/share/file0001.dat does not exist\n");
}

// The help of extract states where the output folder goes on Windows: at the root of the input's
// drive, beside an input without a drive letter.
TEST(CliWindows, HelpOfExtractStatesTheDriveRootRule) {
  const testing::ProgramResult result = testing::Cli({"help", "extract"});
  EXPECT_EQ(result.exitCode, 0);
  std::string flowed;  // one line, so that the help's line breaks do not matter
  for (const char c : result.out) {
    if (c != ' ' && c != '\n')
      flowed += c;
    else if (!flowed.empty() && flowed.back() != ' ')
      flowed += ' ';
  }
  for (const std::string& words :
       {std::string("into the folder D-M-YY_FDTIL of the header date at the root of the input's "
                    "drive)"),
        std::string("made with its parents (default: at the root of the input's drive)"),
        std::string("D:\\switch\\file0001.dat, taken on 3 May 2005, gives D:\\3-5-05_FDTIL. An "
                    "input given without a drive letter (a relative path such as file0001.dat, "
                    "or a network path) gets the folder beside it.")}) {
    EXPECT_NE(flowed.find(words), std::string::npos) << words << "\n" << result.out;
  }
  EXPECT_EQ(flowed.find("beside the input)"), std::string::npos) << result.out;
}

// A failure's reason is the system's own text of its code, not the C library's for the number
// the code is handed back as: a single file that a spreadsheet holds open without sharing it, a
// name with a character the file system refuses, a folder of the path that is missing; and an
// output folder that cannot be made for such a name.
TEST(CliWindows, ReasonsAreTheSystemsOwn) {
  using testing::SystemFailure;
  testing::TempDir dir;
  const std::string input = dir.File("file0001.dat");
  testing::WriteFileBytes(input, testing::FiveCallsFile());
  const std::string held = dir.File("calls.txt");
  testing::WriteFileBytes(held, "kept\r\n");
  // As a spreadsheet holds the file it shows: others may read it, not write it.
  const HANDLE spreadsheet =
      ::CreateFileW(port::PathOf(held).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  const struct {
    std::vector<std::string> arguments;
    std::string failed;
    SystemFailure failure;
    int number;  // the number the C library would have named it by
  } cases[] = {
      {{"--single", held}, held, SystemFailure::InUse, EACCES},
      {{"--single", dir.File("a|b.txt")}, dir.File("a|b.txt"), SystemFailure::BadName, ENOENT},
      {{"--single", dir.File("missing\\calls.txt")},
       dir.File("missing\\calls.txt"),
       SystemFailure::PathMissing,
       ENOENT},
      {{"--output-dir", dir.File("a|b")},
       dir.File("a|b\\3-5-05_FDTIL"),
       SystemFailure::BadName,
       ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    std::vector<std::string> arguments = {"extract"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(input);
    const testing::ProgramResult result = testing::Cli(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    const std::string reason = testing::SystemReason(c.failure);
    EXPECT_NE(reason, std::strerror(c.number));
    EXPECT_NE(result.out.find("ERROR: " + c.failed + " could not be written: " + reason + "\n"),
              std::string::npos)
        << result.out;
  }
  ::CloseHandle(spreadsheet);
  EXPECT_EQ(testing::ReadFileBytes(held), "kept\r\n");
}

}  // namespace
}  // namespace varnex
