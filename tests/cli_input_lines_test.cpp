// varnex-cli's lines that name their input, end to end: each input of several follows one line
// "==> INPUT <==" (quiet, only an input with a line to show), an input that cannot be converted
// says why (it does not exist, it is no regular file), a mistyped command or option says what
// was meant, and a folder that holds a merge's output says so to one of its inputs alone.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "core/paths.h"
#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::InputNameLine;
using testing::ProgramResult;
using testing::SummaryLine;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string& kRows = testing::kDefaultBasicInfoRows;
const std::string& kStatusLine = testing::kDefaultStatusLine;

ProgramResult Cli(const std::vector<std::string>& arguments) {
  ProgramResult result = testing::RunProgram(VARNEX_CLI_PATH, arguments);
  result.out = testing::WithoutSeconds(result.out);
  result.err = testing::WithoutSeconds(result.err);
  return result;
}

class CliInputLinesTest : public ::testing::Test {
 protected:
  CliInputLinesTest() {
    for (const char* folder : {"a", "b"})
      fs::create_directories(dir.File(folder));
    WriteFileBytes(first, testing::FiveCallsFile());
    // The same calls, padded with a blank block: no byte copy of the first, which would warn.
    WriteFileBytes(second, testing::FiveCallsFile() + std::string(2048, '\0'));
    WriteFileBytes(taxil, switch_files::BuildTaxilFile({}, {switch_files::TaxilRecordSpec{}}));
  }
  // The lines of a five-call input converted into the folder beside it.
  std::string Converted(const std::string& input) const {
    const std::string folder = fs::path(input).parent_path().string() + "/3-5-05_FDTIL";
    return kRows + SummaryLine(5) + "Report Files Available in  " + folder + "  Directory\n" +
           kStatusLine;
  }

  TempDir dir;
  std::string first = dir.File("a/file0001.dat");
  std::string second = dir.File("b/file0001.dat");
  std::string taxil = dir.File("a/taxil0001.dat");
  std::string missing = dir.File("missing.dat");
};

// The line that names an input comes before its first line, on the stream its lines go to; one
// INPUT gets none, nor does the totals line. Quiet, only an input that shows a line is named.
TEST_F(CliInputLinesTest, EachInputOfSeveralFollowsTheLineNamingIt) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows both inputs write the one folder at the root of their drive";
#endif
  const std::string reports = dir.File("reports");
  const std::string taxilDone =
      "DONE: 1    Records Have Been Written\n" + testing::kTaxilStatusLine + "\n";
  const std::string missingLine = "ERROR: " + missing + " does not exist\n";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {"one input", {"extract", first}, 0, Converted(first), ""},
      {"a batch",
       {"extract", first, missing, second},
       1,
       InputNameLine(first) + Converted(first) + InputNameLine(missing) + missingLine +
           InputNameLine(second) + Converted(second) +
           "Totals: 2 inputs converted, 1 failed, 10 record lines written\n",
       ""},
      {"a quiet batch",
       {"extract", "-q", first, missing, second},
       1,
       InputNameLine(missing) + missingLine,
       ""},
      {"a quiet batch, at once",
       {"extract", "-q", "--jobs", "3", first, missing, second},
       1,
       InputNameLine(missing) + missingLine,
       ""},
      {"a quiet batch that goes well", {"extract", "-q", first, second}, 0, "", ""},
      {"a merge to standard output, its lines on standard error",
       {"extract", "--merge", "--single", "-", "--delimited", "--fields", "6", first, second},
       0,
       "2345001\r\n2345002\r\n7777003\r\n2345004\r\n7777005\r\n"
       "2345001\r\n2345002\r\n7777003\r\n2345004\r\n7777005\r\n",
       InputNameLine(first) + kRows + SummaryLine(5) + "Report Available in  -\n" + kStatusLine +
           InputNameLine(second) + kRows + SummaryLine(5) + "Report Available in  -\n" +
           kStatusLine + "Totals: 2 inputs converted, 0 failed, 10 record lines written\n"},
      {"TAXIL reports in a folder",
       {"taxil", "--report-dir", reports, taxil, missing},
       1,
       InputNameLine(taxil) + taxilDone + InputNameLine(missing) + missingLine +
           "Totals: 1 inputs converted, 1 failed, 1 record lines written\n",
       ""},
      {"one TAXIL input in a report folder",
       {"taxil", "--report-dir", reports, taxil},
       0,
       taxilDone,
       ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir.File("a/3-5-05_FDTIL"));
    fs::remove_all(dir.File("b/3-5-05_FDTIL"));
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

// The input as typed, not made absolute nor normalised, its control bytes as \xHH as in every
// line, so that the line stays one line.
TEST_F(CliInputLinesTest, LineNamingAnInputShowsItAsTyped) {
  const std::string typed = dir.File("a/../missing.dat");
  const std::string odd = dir.File("b/new\nline.dat");
  const std::string shown = dir.File("b/new\\x0Aline.dat");
  const ProgramResult result = Cli({"extract", "-q", typed, odd});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "==> " + typed + " <==\nERROR: " + typed + " does not exist\n==> " + shown +
                            " <==\nERROR: " + shown + " does not exist\n");
}

// An INPUT that does not exist, or that is a device, a FIFO or a socket, is refused naming it,
// in every command, before anything is written; a merge is refused whole. A folder keeps the
// window's "is not Accessible", which a merge meets in its turn (CliMerge tests a failing input).
TEST_F(CliInputLinesTest, InputsThatCannotBeConvertedSayWhy) {
  struct Input {
    const char* name;
    std::string path;
    std::string line;
  };
  std::vector<Input> inputs = {
      {"missing", missing, missing + " does not exist"},
      {"in a missing folder", dir.File("gone/file0001.dat"),
       dir.File("gone/file0001.dat") + " does not exist"},
      {"below a file", first + "/file0001.dat", first + "/file0001.dat does not exist"},
      {"folder", dir.File("b"), dir.File("b") + " is not Accessible"},
  };
#ifndef _WIN32
  const std::string fifo = dir.File("calls.fifo");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = dir.File("s.sock");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string dangling = dir.File("link.dat");
  fs::create_symlink(missing, dangling);
  inputs.push_back({"dangling link", dangling, dangling + " does not exist"});
  // Standard input, which the tests give as /dev/null.
  inputs.push_back({"/dev/stdin", "/dev/stdin", "/dev/stdin is not a regular file"});
  inputs.push_back({"device", "/dev/zero", "/dev/zero is not a regular file"});
  inputs.push_back({"FIFO", fifo, fifo + " is not a regular file"});
  inputs.push_back({"socket", socketPath, socketPath + " is not a regular file"});
#endif
  const std::string report = dir.File("report.txt");
  for (const Input& input : inputs) {
    const std::vector<std::vector<std::string>> commands = {
        {"info", input.path},
        {"extract", input.path},
        {"extract", "--single", dir.File("out.txt"), input.path},
        {"taxil", input.path, report},
        {"extract", "--merge", first, input.path},
    };
    for (const std::vector<std::string>& command : commands) {
      const bool merge = command[1] == "--merge";
      if (merge && input.path == dir.File("b"))
        continue;
      const ProgramResult result = Cli(command);
      const std::string shown = std::string(input.name) + ", " + command[0] + " " + command[1];
      EXPECT_EQ(result.exitCode, 1) << shown;
      EXPECT_EQ(result.out, "ERROR: " + input.line + "\n") << shown;
      EXPECT_FALSE(fs::exists(report)) << shown;
      EXPECT_FALSE(fs::exists(dir.File("out.txt"))) << shown;
      // A merge is refused before its first input is read.
      EXPECT_FALSE(fs::exists(dir.File("a/3-5-05_FDTIL"))) << shown;
    }
  }
#ifndef _WIN32
  ::close(listening);
#endif
  EXPECT_FALSE(fs::exists("/dev/3-5-05_FDTIL"));
}

// A mistyped command or option names the one meant, when one is that near; a command that is
// not near one lists them. Nothing runs.
TEST_F(CliInputLinesTest, MistypedCommandsAndOptionsSayWhatWasMeant) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;  // the first line on standard error
  } cases[] = {
      {{"extrac", first}, "unknown command 'extrac'; did you mean 'extract'?"},
      {{"Extract", first}, "unknown command 'Extract'; did you mean 'extract'?"},
      {{"txail", taxil, "r.txt"}, "unknown command 'txail'; did you mean 'taxil'?"},
      {{"inof", first}, "unknown command 'inof'; did you mean 'info'?"},
      {{"convert", first},
       "unknown command 'convert'; the commands are info, extract, taxil, help"},
      {{"help", "extrct"}, "unknown command 'extrct'; did you mean 'extract'?"},
      {{"--versoin"}, "unknown option '--versoin'; did you mean '--version'?"},
      {{"extract", "--sumary", first}, "unknown option '--sumary'; did you mean '--summary'?"},
      {{"extract", first, "--feilds=DATE"}, "unknown option '--feilds'; did you mean '--fields'?"},
      {{"extract", "-single", "o.txt", first},
       "unknown option '-single'; did you mean '--single'?"},
      {{"taxil", "--colums", "DATE", taxil, "r.txt"},
       "unknown option '--colums'; did you mean '--columns'?"},
      // Nothing near: as CLI11 says it.
      {{"extract", "--xyzzy", first}, "The following argument was not expected: --xyzzy"},
      {{"extract", "-w", first}, "The following argument was not expected: -w"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.line;
    EXPECT_EQ(result.out, "") << c.line;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.line);
  }
  EXPECT_FALSE(fs::exists(dir.File("a/3-5-05_FDTIL")));
}

// After a merge, each of its inputs alone is refused with the line that says why and what to do.
TEST_F(CliInputLinesTest, MergeInputAloneIsRefusedSayingWhy) {
  const std::string later = dir.File("a/file0002.dat");
  WriteFileBytes(later, testing::FiveCallsFile() + std::string(2048, '\0'));
  ASSERT_EQ(Cli({"extract", "--merge", first, later}).exitCode, 0);
#ifdef _WIN32
  const std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
#else
  const std::string folder = dir.File("a/3-5-05_FDTIL");
#endif
  // The manifest names the merged inputs by their absolute paths.
  const std::string refused = "ERROR: " + folder + " holds the output of a merge of " +
                              NormalPath(first) + ", " + NormalPath(later) +
                              "; rerun the merge, or move it away first\n";
  for (const std::string& input : {first, later}) {
    const ProgramResult alone = Cli({"extract", "-q", input});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.out, refused) << input;
  }
  // The merge itself takes its folder again; another merge of one of its inputs is refused too.
  EXPECT_EQ(Cli({"extract", "--merge", "-q", first, later}).exitCode, 0);
  const std::string other = dir.File("a/file0003.dat");
  WriteFileBytes(other, testing::FiveCallsFile());
  EXPECT_EQ(Cli({"extract", "-q", "--merge", first, other}).out,
            InputNameLine(first) + refused + "ERROR: the merge stops at " + first +
                "; the input after it is not converted\n");
}

}  // namespace
}  // namespace varnex
