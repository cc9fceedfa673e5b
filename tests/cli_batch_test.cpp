// varnex-cli over many inputs end to end: each input converted as if alone, a failing input that
// does not stop the others, the refusal of an output folder or report an earlier input took, the
// totals line, the --summary reconciliation lines against files whose counts are known, and the
// progress line that only a terminal gets.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/mksample.h"
#include "support/run_program.h"
#include "support/system_reason.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

extern char** environ;

namespace varnex {
namespace {

namespace fs = std::filesystem;
constexpr const char* kManifest = varnex::kManifestName;
using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::TaxilRecordSpec;
using testing::ExpectedFile;
using testing::FilesIn;
using testing::FiveCallsFile;
using testing::InputNameLine;
using testing::kFiveCalls;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::Sample;
using testing::SimpleCall;
using testing::SummaryLine;
using testing::TempDir;
using testing::WithoutSeconds;
using testing::WriteFileBytes;

const std::string& kRows = testing::kDefaultBasicInfoRows;
const std::string& kStatusLine = testing::kDefaultStatusLine;
const std::string kWrongKind =
    "WRONG DATA FILE: File You have Selected is not a Detail Bill File\n"
    "Report Taken On: //\nReport Taken Time: ::\nVolume Name: \n"
    "File Name (IDFIC): \nReport Type: Un Defined\nReport Taken From: \n"
    "Type  : Un Defined >-< Date : -- >-< Time : : >-< Disk  :  >\n";
const std::string kTaxilStatus = testing::kTaxilStatusLine + "\n";
// Between a report folder and the report's name, as the program joins them.
constexpr const char* kSeparator = port::kPathSeparator;

std::string FolderLine(const std::string& folder) {
  return "Report Files Available in  " + folder + "  Directory\n";
}

ProgramResult Cli(const std::vector<std::string>& arguments) {
  ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
  result.out = WithoutSeconds(result.out);
  return result;
}

TEST(CliBatchTest, BadInputInTheMiddleStopsNeitherOfTheOthers) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows both inputs write the one folder at the root of their drive";
#endif
  TempDir dir;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("c"));
  const std::string first = dir.File("a/file0001.dat");
  const std::string bad = dir.File("file0002.dat");
  const std::string third = dir.File("c/file0003.dat");
  WriteFileBytes(first, FiveCallsFile());
  WriteFileBytes(bad, std::string(3000, 'x'));
  // The five calls again, padded with a blank block: no byte copy of the first.
  WriteFileBytes(third, FiveCallsFile() + std::string(2048, '\0'));

  const ProgramResult result = Cli({"extract", first, bad, third});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, InputNameLine(first) + kRows + SummaryLine(5) +
                            FolderLine(dir.File("a/3-5-05_FDTIL")) + kStatusLine +
                            InputNameLine(bad) + kWrongKind + InputNameLine(third) + kRows +
                            SummaryLine(5) + FolderLine(dir.File("c/3-5-05_FDTIL")) + kStatusLine +
                            "Totals: 2 inputs converted, 1 failed, 10 record lines written\n");
  EXPECT_EQ(result.err, "");
  for (const std::string folder : {"a/3-5-05_FDTIL", "c/3-5-05_FDTIL"}) {
    EXPECT_EQ(FilesIn(dir.File(folder)),
              (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt", kManifest}));
    EXPECT_EQ(ReadFileBytes(dir.File(folder + "/Det_05-5-1.txt")),
              ExpectedFile(true, false, kFiveCalls, {0, 1, 3}));
    EXPECT_EQ(ReadFileBytes(dir.File(folder + "/Det_05-5-2.txt")),
              ExpectedFile(true, false, kFiveCalls, {2, 4}));
  }
  EXPECT_EQ(FilesIn(dir.path().string()), (std::set<std::string>{"a", "c", "file0002.dat"}));
}

// Two inputs of one folder with the same header date would write one output folder: the
// second is refused before it writes anything, whatever its mode, and the first's files stay.
TEST(CliBatchTest, SecondInputIntoTheSameOutputFolderIsRefused) {
  struct Case {
    std::vector<std::string> options;
    std::set<std::string> files;
  };
  const std::vector<Case> cases = {
      {{}, {"Det_05-5-1.txt", "Det_05-5-2.txt", kManifest}},
      {{"--records", "3", "--delimited"}, {"file1.txt", "file2.txt", kManifest}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string first = dir.File("file0001.dat");
    const std::string second = dir.File("file0002.dat");
    WriteFileBytes(first, FiveCallsFile());
    // Other calls, same header: were it converted, its lines would replace the first's.
    WriteFileBytes(second, BuildDetailFile(DetailFileSpec{}, {CallRecordSpec{}}));
    const std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
    std::vector<std::string> arguments = {"extract", first, second};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, InputNameLine(first) + kRows + SummaryLine(5) + FolderLine(folder) +
                              kStatusLine + InputNameLine(second) + kRows + "ERROR: " + folder +
                              " holds the output of an earlier input; " + second +
                              " is not converted\n" +
                              "Totals: 1 inputs converted, 1 failed, 5 record lines written\n");
    EXPECT_EQ(FilesIn(folder), c.files);
    const bool delimited = !c.options.empty();
    if (delimited) {
      EXPECT_EQ(ReadFileBytes(folder + "/file1.txt"),
                ExpectedFile(true, true, kFiveCalls, {0, 1, 2}));
      EXPECT_EQ(ReadFileBytes(folder + "/file2.txt"), ExpectedFile(true, true, kFiveCalls, {3, 4}));
    } else {
      EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-1.txt"),
                ExpectedFile(true, false, kFiveCalls, {0, 1, 3}));
    }
    fs::remove_all(folder);  // on Windows it lies at the root of the drive, outside dir
  }
}

// The same input twice, spelled two ways, is converted once: the second is refused before it
// is read.
TEST(CliBatchTest, SameInputSpelledTwoWaysIsConvertedOnce) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, FiveCallsFile());
  fs::create_directories(dir.File("x"));
  const std::string again = dir.File("./x/../file0001.dat");
  const ProgramResult result = Cli({"extract", input, again, "--summary"});
  const std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, InputNameLine(input) + kRows + SummaryLine(5) + FolderLine(folder) +
                            kStatusLine +
                            "Summary: 1 blocks, 6 records read, 5 lines written, 0 not selected, "
                            "0 blank, end-of-data record met\n" +
                            InputNameLine(again) + "ERROR: " + again + " is the same file as " +
                            input + "; it is not converted\n" +
                            "Summary: 0 blocks, 0 records read, 0 lines written, 0 not selected, "
                            "0 blank, end-of-data record not met\n" +
                            "Totals: 1 inputs converted, 1 failed, 5 record lines written\n");
}

// The reconciliation line of each run: R records read = W lines written + S not selected + K
// blank, plus the end-of-data record when it was met; the output files are those of a run
// without it.
struct SummaryCase {
  const char* name;
  std::string file;  // "" : the five calls and the end-of-data record
  std::vector<std::string> options;
  std::string summary;
  int written;
  int exitCode = 0;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
  *os << c.name;
}

class CliSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

std::string HundredCallsFile(bool endOfData) {
  std::vector<CallRecordSpec> records(100, CallRecordSpec{});
  if (endOfData)
    records.push_back(CallRecordSpec::EndOfData());
  return BuildDetailFile(DetailFileSpec{}, records);
}

TEST_P(CliSummaryTest, CountsAddUpAndTheFilesDoNotChange) {
  const SummaryCase& c = GetParam();
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, c.file.empty() ? FiveCallsFile() : c.file);
  std::vector<std::string> arguments = {"extract", input, "--single", dir.File("out.txt")};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());

  const ProgramResult plain = Cli(arguments);
  const std::string plainFile = ReadFileBytes(dir.File("out.txt"));
  arguments.push_back("--summary");
  const ProgramResult summed = Cli(arguments);
  EXPECT_EQ(summed.exitCode, c.exitCode);
  EXPECT_EQ(plain.exitCode, c.exitCode);
  EXPECT_EQ(summed.out, plain.out + c.summary + "\n");
  EXPECT_NE(plain.out.find(SummaryLine(c.written)), std::string::npos) << plain.out;
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), plainFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSummaryTest,
    ::testing::Values(
        SummaryCase{"AllWithEndOfData",
                    "",
                    {},
                    "Summary: 1 blocks, 6 records read, 5 lines written, 0 not selected, "
                    "0 blank, end-of-data record met",
                    5},
        // The end-of-data record is from 2345678 too: it passes the filter and ends the walk.
        SummaryCase{"FilterThatTheEndOfDataRecordPasses",
                    "",
                    {"--calling", "2345"},
                    "Summary: 1 blocks, 6 records read, 3 lines written, 2 not selected, "
                    "0 blank, end-of-data record met",
                    3},
        // It does not pass 7777, and ends the walk all the same: it is in neither count.
        SummaryCase{"FilterThatTheEndOfDataRecordFails",
                    "",
                    {"--calling", "7777"},
                    "Summary: 1 blocks, 6 records read, 2 lines written, 3 not selected, "
                    "0 blank, end-of-data record met",
                    2},
        SummaryCase{"SelectedWithoutFilters",
                    "",
                    {"--selected"},
                    "Summary: 1 blocks, 6 records read, 0 lines written, 5 not selected, "
                    "0 blank, end-of-data record met",
                    0},
        SummaryCase{"ThreeBlocksWithEndOfData",
                    HundredCallsFile(true),
                    {},
                    "Summary: 3 blocks, 101 records read, 100 lines written, 0 not selected, "
                    "0 blank, end-of-data record met",
                    100},
        // Without it, the 44 filler records after the last call are read and counted as blank,
        // and the run warns that the file may be incomplete.
        SummaryCase{"ThreeBlocksWithoutEndOfData",
                    HundredCallsFile(false),
                    {},
                    "Summary: 3 blocks, 144 records read, 100 lines written, 0 not selected, "
                    "44 blank, end-of-data record not met",
                    100,
                    3}),
    [](const auto& info) { return std::string(info.param.name); });

// A generated month of calls: 20000 calls and the end-of-data record over 417 blocks; calling
// numbers run 23450000 to 23459999, so 23450 picks 2 calls in 10; the end-of-data record,
// from 2345678, is not picked and ends the walk all the same.
TEST(CliBatchTest, SummaryOfGeneratedFilesWithKnownCounts) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows both inputs write the one folder at the root of their drive";
#endif
  TempDir dir;
  const std::string whole = Sample(dir, "file0001.dat", {"detail", "--records", "20000"});
  const std::string noEnd =
      Sample(dir, "file0002.dat", {"detail", "--records", "20000", "--no-end"});
  fs::create_directories(dir.File("other"));
  const std::string moved = dir.File("other/file0002.dat");
  fs::rename(noEnd, moved);
  const ProgramResult result =
      Cli({"extract", "--summary", "--records", "5000", "--calling", "23450", whole, moved});
  EXPECT_EQ(result.exitCode, 3) << result.out;  // the second input warns
  std::vector<std::string> summaries;
  const std::regex line("(Summary|Totals): [^\n]*");
  for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), line);
       it != std::sregex_iterator(); ++it) {
    summaries.push_back(it->str());
  }
  EXPECT_EQ(summaries,
            (std::vector<std::string>{
                "Summary: 417 blocks, 20001 records read, 2000 lines written, 18000 not selected, "
                "0 blank, end-of-data record met",
                // 20000 calls fill 416 blocks and 32 records; 16 filler records follow.
                "Summary: 417 blocks, 20016 records read, 2000 lines written, 18000 not selected, "
                "16 blank, end-of-data record not met",
                "Totals: 2 inputs converted, 0 failed, 4000 record lines written"}));
}

// TAXIL inputs with a report folder: one report each, named after the input.
TEST(CliBatchTest, TaxilReportsInAReportFolder) {
  TempDir dir;
  fs::create_directories(dir.File("reports"));
  const std::string first = dir.File("taxil0001.dat");
  const std::string second = dir.File("taxil0002.bin");
  const std::string cut = dir.File("taxil0003");
  WriteFileBytes(first, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  WriteFileBytes(second, BuildTaxilFile({}, {}));
  // Cut after its first record: the file ends before any end marker.
  WriteFileBytes(cut, BuildTaxilFile({}, {TaxilRecordSpec{}}).substr(0, 960 + 32));

  const ProgramResult result =
      Cli({"taxil", "--summary", "--report-dir", dir.File("reports"), first, second, cut});
  EXPECT_EQ(result.exitCode, 3);  // the cut one warns
  EXPECT_EQ(result.out, InputNameLine(first) + "DONE: 2    Records Have Been Written\n" +
                            kTaxilStatus + "Summary: 2 records written, 0 blank, end marker met\n" +
                            InputNameLine(second) + "DONE: 0    Records Have Been Written\n" +
                            kTaxilStatus + "Summary: 0 records written, 0 blank, end marker met\n" +
                            InputNameLine(cut) + "DONE: 1    Records Have Been Written\n" +
                            "WARNING: " + cut + " has no end marker: the file may be incomplete\n" +
                            kTaxilStatus +
                            "Summary: 1 records written, 0 blank, end marker not met\n"
                            "Totals: 3 inputs converted, 0 failed, 3 record lines written\n");
  EXPECT_EQ(result.err, "");
  const std::string head = testing::kTaxilHeaderBlock + testing::kTaxilColumnNames;
  const std::string line = testing::kTaxilDefaultLine;
  EXPECT_EQ(FilesIn(dir.File("reports")),
            (std::set<std::string>{"taxil0001.txt", "taxil0002.txt", "taxil0003.txt"}));
  EXPECT_EQ(ReadFileBytes(dir.File("reports/taxil0001.txt")), head + line + line);
  EXPECT_EQ(ReadFileBytes(dir.File("reports/taxil0002.txt")), head);
  EXPECT_EQ(ReadFileBytes(dir.File("reports/taxil0003.txt")), head + line);
}

// Nothing of one input overwrites another's: not a report an earlier input wrote, and not
// another input of the batch (x.dat's report, in its own folder, would be x.txt).
TEST(CliBatchTest, TaxilReportTakenOrNamingAnInputIsRefused) {
  TempDir dir;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("b"));
  const std::string first = dir.File("a/t.dat");
  const std::string twin = dir.File("b/t.dat");
  const std::string x = dir.File("x.dat");
  const std::string xText = dir.File("x.txt");
  const std::string taxil = BuildTaxilFile({}, {TaxilRecordSpec{}});
  WriteFileBytes(first, taxil);
  WriteFileBytes(twin, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  WriteFileBytes(x, taxil);
  WriteFileBytes(xText, "not a report");

  const std::string reports = dir.path().string();
  const ProgramResult result = Cli({"taxil", "--report-dir", reports, first, twin, x, xText});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, InputNameLine(first) + "DONE: 1    Records Have Been Written\n" +
                            kTaxilStatus + InputNameLine(twin) + "ERROR: " + reports + kSeparator +
                            "t.txt is the report of an earlier input; " + twin +
                            " is not converted\n" + InputNameLine(x) + "ERROR: " + reports +
                            kSeparator + "x.txt is another input; " + x + " is not converted\n" +
                            InputNameLine(xText) + "ERROR: " + reports + kSeparator +
                            "x.txt is the input file; choose another output file\n"
                            "Totals: 1 inputs converted, 3 failed, 1 record lines written\n");
  EXPECT_EQ(ReadFileBytes(dir.File("t.txt")),
            testing::kTaxilHeaderBlock + testing::kTaxilColumnNames + testing::kTaxilDefaultLine);
  EXPECT_EQ(ReadFileBytes(xText), "not a report");
}

// One input with a report folder is a batch of one: no totals line.
TEST(CliBatchTest, OneTaxilInputWithAReportFolder) {
  TempDir dir;
  const std::string input = dir.File("taxil0001.dat");
  WriteFileBytes(input, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  // The folder is made, with its parents.
  const ProgramResult result = Cli({"taxil", input, "--report-dir", dir.File("r/s")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "DONE: 1    Records Have Been Written\n" + kTaxilStatus);
  EXPECT_TRUE(fs::is_regular_file(dir.File("r/s/taxil0001.txt")));
  // A folder that cannot be made: the report cannot be created there (a path through a file is
  // not found on Windows). The report's path is built with the system's separator throughout.
  WriteFileBytes(dir.File("t"), "a file");
  const ProgramResult blocked = Cli({"taxil", input, "--report-dir", dir.File("t/u")});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_EQ(blocked.out, "ERROR: " + dir.File("t") + kSeparator + "u" + kSeparator +
                             "taxil0001.txt could not be written: " +
                             testing::SystemReason(testing::SystemFailure::FileAsFolder) + "\n" +
                             kTaxilStatus);
  const ProgramResult again = Cli({"taxil", input, "--report-dir", dir.File("r/s")});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "DONE: 1    Records Have Been Written\n" + kTaxilStatus);
}

// A batch of every kind of input, converted one at a time and several at once: the lines, the
// exit status and every file are the same. Each input but the refused ones lies in a folder of
// its own, so that their output folders differ.
TEST(CliBatchTest, SeveralAtOnceIsOneAtATime) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the inputs' folders all lie at the root of their drive";
#endif
  const std::vector<std::string> jobs[] = {{"--jobs", "1"}, {"--jobs", "3"}, {"--jobs", "0"}};
  std::vector<std::string> runs;
  std::vector<int> exitCodes;
  std::vector<std::map<std::string, std::string>> trees;
  for (const auto& job : jobs) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (const char* folder : {"a", "b", "c", "d", "e", "f"})
      fs::create_directories(dir.File(folder));
    const auto input = [&](const std::string& name, const std::string& bytes) {
      WriteFileBytes(dir.File(name), bytes);
      inputs.push_back(dir.File(name));
    };
    input("a/file0001.dat", FiveCallsFile());
    inputs.push_back(Sample(dir, "b/file0001.dat", {"detail", "--records", "100000"}));
    input("c/bad.dat", std::string(4096, '\x11'));                  // no detail-billing file
    input("a/again.dat", FiveCallsFile());                          // the folder of a/
    inputs.push_back(dir.File("a/../a/file0001.dat"));              // given twice
    inputs.push_back(dir.File("a/3-5-05_FDTIL/Det_05-5-1.txt"));    // written by the first
    input("d/taxil.dat", BuildTaxilFile({}, {TaxilRecordSpec{}}));  // no detail-billing file
    input("e/file0001.dat", FiveCallsFile());
    input("f/file0001.dat", FiveCallsFile());
    std::vector<std::string> arguments = {"extract", "--summary"};
    arguments.insert(arguments.end(), job.begin(), job.end());
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const ProgramResult result = Cli(arguments);
    runs.push_back(std::regex_replace(result.out, std::regex(dir.path().string()), "DIR"));
    exitCodes.push_back(result.exitCode);
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file() && entry.path().filename() != kManifest)
        tree[entry.path().lexically_relative(dir.path()).string()] =
            ReadFileBytes(entry.path().string());
    }
    trees.push_back(tree);
  }
  EXPECT_EQ(exitCodes[0], 1);
  EXPECT_NE(runs[0].find("Totals: 4 inputs converted, 5 failed, 100015 record lines written\n"),
            std::string::npos)
      << runs[0];
  for (std::size_t k = 1; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k], runs[0]) << jobs[k][1];
    EXPECT_EQ(exitCodes[k], exitCodes[0]) << jobs[k][1];
    EXPECT_EQ(trees[k], trees[0]) << jobs[k][1];
  }
}

TEST(CliBatchTest, CommandLinesItCannotUseExitWith2) {
  TempDir dir;
  const std::string a = dir.File("a.dat");
  const std::string b = dir.File("b.dat");
  WriteFileBytes(a, FiveCallsFile());
  WriteFileBytes(b, FiveCallsFile());
  const std::vector<std::vector<std::string>> lines = {
      {"extract", a, b, "--single", dir.File("one.txt")},
      {"extract", "--summary"},
      {"taxil", "--report-dir", dir.path().string()},
      {"taxil", a, b, dir.File("c.dat")},
      {"taxil", "--summary", a},
      {"extract", "--merge", "--jobs", "2", a, b},
      {"extract", "--jobs", "-1", a, b},
      {"extract", "--jobs", "many", a, b},
      {"extract", "--output-dir", dir.File("out"), "--single", dir.File("one.txt"), a},
      {"extract", a, "-"},
      {"taxil", "-", dir.File("report.txt")},
      {"taxil", "--report-dir", dir.File("reports"), a, "-"},
  };
  for (const auto& line : lines) {
    const ProgramResult result = RunProgram(VARNEX_CLI_PATH, line);
    EXPECT_EQ(result.exitCode, 2) << line.back();
    EXPECT_EQ(result.out, "") << line.back();
    EXPECT_NE(result.err, "") << line.back();
  }
  EXPECT_EQ(FilesIn(dir.path().string()), (std::set<std::string>{"a.dat", "b.dat"}));
}

#ifndef _WIN32
// A pseudo-terminal and a pipe as standard error: POSIX only.
// Runs varnex-cli with standard output into a file and standard error into a pipe or a
// terminal (a pseudo-terminal), and gives back what each received.
ProgramResult RunWithStandardError(const std::vector<std::string>& arguments, bool terminal) {
  TempDir capture;
  const std::string outPath = capture.File("out");
  int readEnd = -1;
  int childEnd = -1;
  if (terminal) {
    readEnd = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(readEnd, 0);
    EXPECT_EQ(grantpt(readEnd), 0);
    EXPECT_EQ(unlockpt(readEnd), 0);
    childEnd = open(ptsname(readEnd), O_RDWR | O_NOCTTY);
  } else {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    readEnd = ends[0];
    childEnd = ends[1];
  }
  EXPECT_GE(childEnd, 0);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, childEnd, STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, readEnd);
  std::vector<char*> argv = {const_cast<char*>(VARNEX_CLI_PATH)};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VARNEX_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(childEnd);
  ProgramResult result;
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) {
    close(readEnd);
    return result;
  }
  // Read while it runs; the terminal reads end in EIO once the program has closed it.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(readEnd, buffer, sizeof buffer);
    if (got > 0) {
      result.err.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(readEnd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = WithoutSeconds(ReadFileBytes(outPath));
  return result;
}

TEST(CliBatchTest, ProgressOnlyOnATerminalAndNotWhenQuiet) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--records", "200000"});
  const std::vector<std::string> arguments = {"extract", input, "--single", dir.File("out.txt")};

  const ProgramResult piped = RunWithStandardError(arguments, false);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_NE(piped.out.find(SummaryLine(200000)), std::string::npos) << piped.out;

  const ProgramResult shown = RunWithStandardError(arguments, true);
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, piped.out);
  // One line redrawn in place: each drawing starts at the line's start and names the input
  // and a percentage; the line is erased at the end, so the terminal keeps nothing of it.
  const std::regex progress("(\r" + input + ": [0-9]{1,3}%)+\r\x1b\\[K");
  EXPECT_TRUE(std::regex_match(shown.err, progress)) << shown.err;

  // Quiet, not even on a terminal.
  const ProgramResult quiet =
      RunWithStandardError({"extract", "-q", input, "--single", dir.File("out.txt")}, true);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

// Several inputs at once: the line counts the inputs done.
TEST(CliBatchTest, ProgressOfSeveralAtOnceCountsTheInputsDone) {
  TempDir dir;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("b"));
  const std::string first = Sample(dir, "a/file0001.dat", {"detail", "--records", "1000"});
  const std::string second = Sample(dir, "b/file0001.dat", {"detail", "--records", "1001"});
  const ProgramResult shown = RunWithStandardError({"extract", "--jobs", "2", first, second}, true);
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_TRUE(std::regex_match(shown.err, std::regex("\r1 of 2 inputs done(\r\x1b\\[K)?"
                                                     "\r2 of 2 inputs done\r\x1b\\[K")))
      << shown.err;
}

#endif  // _WIN32

}  // namespace
}  // namespace varnex
