// varnex-cli with a standard output that cannot be written, end to end: a reader that goes away
// (EPIPE) ends the command quietly with 141 once its files are closed and its manifest says "not
// completed", as SIGPIPE ends cat; a standard output that is closed or full is said in one line
// on standard error with exit status 1, as coreutils' close_stdout says it, and the conversion
// itself is whole. A FIFO given as --single keeps its reported failure (OutputSafety's
// WritesThatFailAreReportedAndCountedAsTheyLanded). POSIX only: the pipes, /dev/full and a
// closed descriptor are the system's.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/mksample.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::BrokenOutput;
using testing::FilesIn;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::RunWithBrokenOutput;
using testing::Sample;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr int kReaderGone = 141;  // 128 + SIGPIPE

class CliStandardOutputTest : public ::testing::Test {
 protected:
  CliStandardOutputTest() {
    WriteFileBytes(small, testing::FiveCallsFile());
    fs::create_directories(dir.File("b"));
    WriteFileBytes(second, testing::FiveCallsFile());
  }

  ProgramResult Run(const std::vector<std::string>& arguments, BrokenOutput output) const {
    return RunWithBrokenOutput(VARNEX_CLI_PATH, arguments, output);
  }
  nlohmann::json Manifest(const std::string& folder) const {
    return nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName), nullptr, false);
  }

  TempDir dir;
  // Of 20000 calls and 20000 TAXIL records: their lines are far more than a pipe holds.
  std::string large = Sample(dir, "file0001.dat", {"detail", "--records", "20000"});
  std::string taxil = Sample(dir, "taxil0001.dat", {"taxil", "--records", "20000"});
  std::string small = dir.File("a.dat");
  std::string second = dir.File("b/file0002.dat");
  std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
};

// The reader goes: the records to standard output, or the lines of a command. No line says so,
// neither on standard output nor on standard error ("interrupted" neither): the lines of the
// command that go to standard error stop where the reader went.
TEST_F(CliStandardOutputTest, ReaderThatGoesEndsTheCommandQuietlyWith141) {
  const std::string& rows = testing::kDefaultBasicInfoRows;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    BrokenOutput output;
    std::string err;
  } cases[] = {
      {"records of --single -",
       {"extract", "--single", "-", large},
       BrokenOutput::ReaderLeavesEarly,
       rows},
      {"quiet records",
       {"extract", "-q", "--single", "-", "--format", "jsonl", large},
       BrokenOutput::ReaderLeavesEarly,
       ""},
      {"TAXIL report -", {"taxil", taxil, "-"}, BrokenOutput::ReaderLeavesEarly, ""},
      {"TAXIL report - at once",
       {"taxil", "--format", "csv", taxil, "-"},
       BrokenOutput::ReaderGone,
       ""},
      {"lines of info", {"info", large}, BrokenOutput::ReaderGone, ""},
      {"help", {"help", "extract"}, BrokenOutput::ReaderGone, ""},
      {"version", {"--version"}, BrokenOutput::ReaderGone, ""},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Run(c.arguments, c.output);
    EXPECT_EQ(result.exitCode, kReaderGone) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

// The lines of a multi-file run meet a reader that has gone: the run stops at its next record
// with its files closed, its manifest "not completed" and its lock gone, and the inputs after it
// do not start.
TEST_F(CliStandardOutputTest, RunWhoseLinesFindNoReaderStopsWithItsManifestNotCompleted) {
  const ProgramResult result = Run({"extract", large, second}, BrokenOutput::ReaderGone);
  EXPECT_EQ(result.exitCode, kReaderGone);
  EXPECT_EQ(result.err, "");
  const nlohmann::json manifest = Manifest(folder);
  ASSERT_TRUE(manifest.is_object()) << FilesIn(folder).size();
  EXPECT_EQ(manifest["completed"], false);
  EXPECT_FALSE(fs::exists(folder + "/.varnex-lock"));
  EXPECT_FALSE(fs::exists(dir.File("b/3-5-05_FDTIL")));
}

// Closed or full, standard output takes none of the lines: one line on standard error says so
// and the exit status is 1, while the files of the run are whole. A run that prints nothing, and
// records that go there (reported as any output file's failure), add no such line.
TEST_F(CliStandardOutputTest, ClosedOrFullStandardOutputIsOneLineOnStandardError) {
  const std::string single = dir.File("calls.txt");
  const std::string bad = "varnex-cli: standard output: Bad file descriptor\n";
  const std::string full = "varnex-cli: standard output: No space left on device\n";
  const std::vector<std::string> extract = {"extract", "--single", single, small};
  const std::vector<std::string> quiet = {"extract", "-q", "--single", single, small};
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    BrokenOutput output;
    int exitCode;
    std::string err;
    bool written;  // the single file holds the five calls
  } cases[] = {
      {"closed", extract, BrokenOutput::Closed, 1, bad, true},
      {"full", extract, BrokenOutput::Full, 1, full, true},
      {"closed, help", {"help"}, BrokenOutput::Closed, 1, bad, false},
      {"closed, quiet, nothing printed", quiet, BrokenOutput::Closed, 0, "", true},
      {"full, quiet, nothing printed", quiet, BrokenOutput::Full, 0, "", true},
      {"full, quiet, an error",
       {"extract", "-q", dir.File("none.dat")},
       BrokenOutput::Full,
       1,
       full,
       false},
  };
  const std::string five = testing::ExpectedFile(true, false, testing::kFiveCalls, {0, 1, 2, 3, 4});
  for (const auto& c : cases) {
    fs::remove(single);
    const ProgramResult result = Run(c.arguments, c.output);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(ReadFileBytes(single), c.written ? five : "") << c.name;
  }
  const ProgramResult records =
      Run({"extract", "--single", "-", "--delimited", small}, BrokenOutput::Closed);
  EXPECT_EQ(records.exitCode, 1);
  EXPECT_NE(records.err.find("ERROR: standard output could not be written: Bad file descriptor\n"),
            std::string::npos)
      << records.err;
  EXPECT_EQ(records.err.find("varnex-cli: standard output"), std::string::npos) << records.err;
}

// With standard output closed, no file the run opens takes its place: the lines of the run
// never land in its output files or its manifest.
TEST_F(CliStandardOutputTest, ClosedStandardOutputIsNeverAFileOfTheRun) {
  const ProgramResult result = Run({"extract", "--summary", second}, BrokenOutput::Closed);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "varnex-cli: standard output: Bad file descriptor\n");
  EXPECT_EQ(ReadFileBytes(dir.File("b/3-5-05_FDTIL/Det_05-5-1.txt")),
            testing::ExpectedFile(true, false, testing::kFiveCalls, {0, 1, 3}));
  EXPECT_EQ(ReadFileBytes(dir.File("b/3-5-05_FDTIL/Det_05-5-2.txt")),
            testing::ExpectedFile(true, false, testing::kFiveCalls, {2, 4}));
  EXPECT_EQ(Manifest(dir.File("b/3-5-05_FDTIL"))["completed"], true);
}

}  // namespace
}  // namespace varnex
