// varnex-cli extract end to end on generated files: whole output files byte for byte, every
// printed line, and the exit status, for each mode, the options, refusals and failed walks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "port/file.h"
#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
// Runs varnex-cli extract as a separate process on a generated file of five calls and compares its
// exit status, its printed text and the files it leaves. A new temporary folder and input file are
// made for each test, so no test sees another's output. Expected files are built from the indexes
// of the calls they should hold, and expected output from shared blocks of text around a summary
// line. Tests of refusals run as parameterised cases on the same fixture, with marks in their text
// that are filled in with real paths once the folder exists.
constexpr const char* kManifest = varnex::kManifestName;
using testing::ExpectedFile;
using testing::FilesIn;
using testing::kFiveCalls;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SimpleCall;
using testing::SummaryLine;
using testing::TempDir;
using testing::WithoutSeconds;
using testing::WriteFileBytes;

// Printed once the input's header has been read, ahead of the results. Some refusals come after
// that point and so print it too, such as zero records per file; an empty single file name is
// refused before it.
const std::string& kRows = testing::kDefaultBasicInfoRows;
const std::string& kStatusLine = testing::kDefaultStatusLine;

// The members carry the setup: their initialisers run before the constructor body, so the folder
// and the input's path exist by the time the five calls are written.
class CliExtractTest : public ::testing::Test {
 protected:
  CliExtractTest() { WriteFileBytes(input, testing::FiveCallsFile()); }

  // Puts the subcommand ahead of the given arguments and passes standard output through
  // WithoutSeconds, so that it can be compared with fixed text. Standard error is returned as it
  // came; a test that expects the report there must do the same to it.
  ProgramResult Extract(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "extract");
    ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
    result.out = WithoutSeconds(result.out);
    return result;
  }

  // The numbers in picked are zero-based positions in kFiveCalls, in the order the file should
  // hold them: {0, 1, 3} means the first, second and fourth calls.
  std::string Expected(bool delimited, const std::vector<int>& picked) const {
    return ExpectedFile(true, delimited, kFiveCalls, picked);
  }

  // Declared before input and outDir because both are initialised from it; members are initialised
  // in order of declaration.
  TempDir dir;
  std::string input = dir.File("file0001.dat");
  std::string outDir = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
  std::string Out(const std::string& name) const { return outDir + "/" + name; }
  // The doubled spaces belong to the program's message and are compared exactly.
  std::string DirectoryLine() const {
    return "Report Files Available in  " + outDir + "  Directory\n";
  }
};

// The calls alternate between days: positions 0, 1 and 3 fall on 1 May, 2 and 4 on 2 May. The
// first date file must therefore gain a call after the second has been started, without losing
// what it held.
TEST_F(CliExtractTest, DatewiseByDefault) {
  const ProgramResult result = Extract({input});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kRows + SummaryLine(5) + DirectoryLine() + kStatusLine);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(FilesIn(outDir),
            (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt", kManifest}));
  EXPECT_EQ(ReadFileBytes(Out("Det_05-5-1.txt")), Expected(false, {0, 1, 3}));
  EXPECT_EQ(ReadFileBytes(Out("Det_05-5-2.txt")), Expected(false, {2, 4}));
}

// Five calls at two a file fill file1 and file2 and leave one call for file3, so a partly filled
// last file is covered as well.
TEST_F(CliExtractTest, NoOfRecords) {
  const ProgramResult result = Extract({input, "--records", "2", "--delimited"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kRows + SummaryLine(5) + DirectoryLine() + kStatusLine);
  EXPECT_EQ(FilesIn(outDir),
            (std::set<std::string>{"file1.txt", "file2.txt", "file3.txt", kManifest}));
  EXPECT_EQ(ReadFileBytes(Out("file1.txt")), Expected(true, {0, 1}));
  EXPECT_EQ(ReadFileBytes(Out("file2.txt")), Expected(true, {2, 3}));
  EXPECT_EQ(ReadFileBytes(Out("file3.txt")), Expected(true, {4}));
}

// Fields can be given by name or by number in one list; here 6 yields the calling number. The
// filter 2345 keeps 2345001, 2345002 and 2345004, so part of a number is enough to match. The
// summary counts the three calls written, not the five in the input.
TEST_F(CliExtractTest, SingleFileWithFieldsDelimiterAndFilter) {
  const std::string report = dir.File("report.txt");
  const ProgramResult result =
      Extract({input, "--single", report, "--delimited", "--delimiter", "Tab", "--fields",
               "DATE,6,DIALLED_DIGITS", "--calling", "2345"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            kRows + SummaryLine(3) + "Report Available in  " + report + "\n" + kStatusLine);
  EXPECT_EQ(ReadFileBytes(report),
            "2005-5-1\t2345001\t0442345678\r\n"
            "2005-5-1\t2345002\t0442345678\r\n"
            "2005-5-1\t2345004\t0442345678\r\n");
  EXPECT_FALSE(fs::exists(outDir));
}

// With nothing to select by, no call counts as selected. The run still succeeds and still makes
// the report, with the content expected for an empty list of calls.
TEST_F(CliExtractTest, SelectedWithoutFiltersWritesNothing) {
  const std::string report = dir.File("report.txt");
  const ProgramResult result = Extract({input, "--single", report, "--selected"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            kRows + SummaryLine(0) + "Report Available in  " + report + "\n" + kStatusLine);
  EXPECT_EQ(ReadFileBytes(report), Expected(false, {}));
}

// The records to standard output: the same bytes a single file would hold, and every line of
// the command on standard error.
TEST_F(CliExtractTest, SingleFileToStandardOutput) {
  for (const bool delimited : {false, true}) {
    std::vector<std::string> arguments = {input, "--single", "-"};
    if (delimited)
      arguments.push_back("--delimited");
    const ProgramResult result = Extract(arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, Expected(delimited, {0, 1, 2, 3, 4}));
    // Extract has treated only standard output, which here holds the records, so the command's
    // lines need the same treatment before they are compared.
    EXPECT_EQ(WithoutSeconds(result.err),
              kRows + SummaryLine(5) + "Report Available in  -\n" + kStatusLine);
  }
  EXPECT_FALSE(fs::exists(outDir));
  EXPECT_FALSE(fs::exists(dir.File("-")));
}

// Quiet: every line that reports a failure, a refusal or a warning, whatever the icon of its
// message, and no other: none of the rows, the summary message, the captions or --summary.
TEST_F(CliExtractTest, QuietKeepsEveryLineOfAFailureOrAWarning) {
  const std::string cut = dir.File("cut.dat");
  WriteFileBytes(cut, ReadFileBytes(input).substr(0, 928 + 32 + 42 * 3));
  const std::string missing = dir.File("missing.dat");
  const std::string taxil = dir.File("taxil0001.dat");
  WriteFileBytes(taxil, switch_files::BuildTaxilFile({}, {switch_files::TaxilRecordSpec{}}));
  switch_files::DetailFileSpec badTime;
  badTime.label.time = "0930A5";
  const std::string damaged = dir.File("damaged.dat");
  WriteFileBytes(damaged, switch_files::BuildDetailFile(badTime, {switch_files::CallRecordSpec{}}));
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
  } cases[] = {
      {{input}, 0, ""},
      {{cut}, 3, "WARNING: " + cut + " has no end-of-data record: the file may be incomplete\n"},
      {{missing}, 1, "ERROR: " + missing + " does not exist\n"},
      // A TAXIL file: the message without an icon, and the run that does not start.
      {{taxil}, 1, "Varnex: File You have Selected is not a Detail Bill File\n"},
      // The information icon.
      {{dir.path().string()}, 1, "ERROR: " + dir.path().string() + " is not Accessible\n"},
      {{damaged},
       1,
       "ERROR During Data Extraction: Error during Date Extraction.  The Data File may not be a "
       "valid DETAIL BILL File\n"},
      {{input, "--records", "0"}, 1, "ERROR: No of Records must be at least 1\n"},
      {{input, "--single", ""}, 1, "ERROR: Please Enter a Valid OutPut Single File Name\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"-q", "--summary", "--delimited"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = Extract(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.front();
    EXPECT_EQ(result.out, c.out) << c.arguments.front();
    EXPECT_EQ(result.err, "") << c.arguments.front();
    fs::remove_all(outDir);
  }
}

// --output-dir: the output folder in DIR, which is made with its parents.
TEST_F(CliExtractTest, OutputFolderInAnOutputDir) {
  const std::string parent = dir.File("out/tapes");
  // Builds the folder path in the form the program prints: normalised, with the platform's own
  // separators.
  const auto shown = [](const std::string& path) {
    return port::TextOf((port::PathOf(path) / "3-5-05_FDTIL").lexically_normal());
  };
  const std::string folder = shown(parent);
  const ProgramResult result = Extract({input, "--output-dir", parent, "--delimited"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kRows + SummaryLine(5) + "Report Files Available in  " + folder +
                            "  Directory\n" + kStatusLine);
  EXPECT_EQ(FilesIn(folder),
            (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt", kManifest}));
  EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-2.txt"), Expected(true, {2, 4}));
  EXPECT_FALSE(fs::exists(outDir));
  // A file where the folder would be made names that folder.
  WriteFileBytes(dir.File("plain"), "");
  // A plain file stands where a parent folder is needed, so creating the folder must fail. Only
  // the start of the message is checked, since what follows the matched text is not fixed here.
  const ProgramResult blocked = Extract({input, "--output-dir", dir.File("plain/x")});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.out.find("ERROR: " + shown(dir.File("plain/x")) + " could not be written"),
            std::string::npos)
      << blocked.out;
}

// Paths of more than 260 characters are paths like any other: the input in a folder that deep, the
// output folder beside it (on Windows at the root of its drive, also where the path is written
// in Windows' long form, "\\?\D:\..."), an --output-dir and a single file as deep.
TEST_F(CliExtractTest, LongPathsAreNoDifferent) {
  std::string folder = port::TextOf(dir.path());
  for (int level = 0; level < 5; ++level)
    folder += port::kPathSeparator + std::string(60, 'a');
  ASSERT_GT(folder.size(), 300u);
  fs::create_directories(port::PathOf(folder));
  const std::string deep = folder + port::kPathSeparator + "file0001.dat";
  WriteFileBytes(deep, testing::FiveCallsFile());
#ifdef _WIN32
  const std::string besideIt = outDir;  // at the root of the drive
#else
  const std::string besideIt = folder + "/3-5-05_FDTIL";
#endif
  std::vector<std::pair<std::string, std::string>> inputs = {{deep, besideIt}};
#ifdef _WIN32
  inputs.emplace_back("\\\\?\\" + deep, outDir);
#endif
  for (const auto& [typed, folderOfIt] : inputs) {
    SCOPED_TRACE(typed);
    const ProgramResult result = Extract({typed});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, kRows + SummaryLine(5) + "Report Files Available in  " + folderOfIt +
                              "  Directory\n" + kStatusLine);
    EXPECT_EQ(ReadFileBytes(folderOfIt + "/Det_05-5-2.txt"), Expected(false, {2, 4}));
    fs::remove_all(port::PathOf(folderOfIt));
  }

  const std::string parent = folder + port::kPathSeparator + std::string(60, 'b');
  const ProgramResult inDir = Extract({deep, "--output-dir", parent, "--delimited"});
  EXPECT_EQ(inDir.exitCode, 0) << inDir.out;
  const std::string made = parent + port::kPathSeparator + "3-5-05_FDTIL";
  EXPECT_EQ(ReadFileBytes(made + "/Det_05-5-1.txt"), Expected(true, {0, 1, 3}));

  const std::string single = parent + port::kPathSeparator + std::string(60, 'c') + ".txt";
  const ProgramResult one = Extract({deep, "--single", single});
  EXPECT_EQ(one.exitCode, 0) << one.out;
  EXPECT_EQ(ReadFileBytes(single), Expected(false, {0, 1, 2, 3, 4}));
}

// Names in any script, as the command line gives them, reach the files and come back whole in
// what the program prints: the input in a folder of Cyrillic, Chinese and Greek letters, the
// single file named in Cyrillic, and the date files of the input's output folder.
TEST_F(CliExtractTest, NamesInAnyScript) {
  const std::string folder = dir.File("Данные 数据 δεδομένα");
  fs::create_directories(port::PathOf(folder));
  const std::string named = folder + port::kPathSeparator + "файл 0001.dat";
  WriteFileBytes(named, testing::FiveCallsFile());
  const std::string report = folder + port::kPathSeparator + "отчёт.txt";

  const ProgramResult single = Extract({named, "--single", report});
  EXPECT_EQ(single.exitCode, 0) << single.out;
  EXPECT_EQ(single.out,
            kRows + SummaryLine(5) + "Report Available in  " + report + "\n" + kStatusLine);
  EXPECT_EQ(ReadFileBytes(report), Expected(false, {0, 1, 2, 3, 4}));

  const ProgramResult datewise = Extract({named});
  EXPECT_EQ(datewise.exitCode, 0) << datewise.out;
#ifdef _WIN32
  const std::string byDate = outDir;  // at the root of the drive
#else
  const std::string byDate = folder + "/3-5-05_FDTIL";
#endif
  EXPECT_EQ(ReadFileBytes(byDate + "/Det_05-5-2.txt"), Expected(false, {2, 4}));
}

// The output directory is absolute and lexically normalised, whatever the input was typed as.
TEST_F(CliExtractTest, RelativeInputGivesAnAbsoluteDirectory) {
  // The folder must really exist: POSIX systems look up sub before applying the ".." after it.
  fs::create_directories(dir.File("sub"));
  const fs::path before = fs::current_path();
  // The child process inherits this folder, which is what makes the relative input resolve. It
  // belongs to the whole test process, so it is put back before anything is checked.
  fs::current_path(dir.path());
  const ProgramResult result = Extract({"./sub/../file0001.dat"});
  fs::current_path(before);
  // A path without a drive letter names no drive on Windows either: the folder is the input's.
  const std::string folder = dir.File("3-5-05_FDTIL");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kRows + SummaryLine(5) + "Report Files Available in  " + folder +
                            "  Directory\n" + kStatusLine);
  EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-2.txt"), Expected(false, {2, 4}));
}

// One run expected to be refused or to fail. Cases are built before any fixture exists, so they
// can't hold real paths and use marks instead.
struct StopCase {
  const char* name;
  std::vector<std::string> arguments;  // "<in>" and "<dir>" stand for the input and the folder
  std::string out;                     // the same stand-ins
  int exitCode;
};

// GoogleTest finds this through the type's namespace and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds only the parameter interface, because CliExtractTest already brings in ::testing::Test;
// TestWithParam would add that base a second time.
class CliExtractStopTest : public CliExtractTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  std::string Fill(std::string text) const {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"<in>", input},
          std::pair<std::string, std::string>{"<dir>", dir.path().string()}}) {
      // Searches from the start after each replacement, so repeated marks are all filled. The loop
      // ends only because a path put in does not contain its own mark.
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  }
};

TEST_P(CliExtractStopTest, PrintsTheMessageAndFails) {
  const StopCase& c = GetParam();
  std::vector<std::string> arguments;
  for (const std::string& a : c.arguments)
    arguments.push_back(Fill(a));
  // Kept to show that the run leaves the input as it was, which matters most when the input is
  // also named as the output.
  const std::string original = ReadFileBytes(input);
  const ProgramResult result = Extract(arguments);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, Fill(c.out));
  // Status 2 marks arguments refused on the command line: nothing on standard output and an
  // explanation on standard error, whose wording is left open.
  if (c.exitCode == 2) {
    EXPECT_NE(result.err, "");
  }
  EXPECT_FALSE(fs::exists(outDir));
  EXPECT_EQ(ReadFileBytes(input), original);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExtractStopTest,
    ::testing::Values(
        StopCase{"NoInput", {""}, "ERROR: No Input File Selected\n", 1},
        StopCase{"InputInMissingFolder",
                 {"<dir>/none/file.dat"},
                 "ERROR: <dir>/none/file.dat does not exist\n",
                 1},
        StopCase{"MissingInput", {"<dir>/none.dat"}, "ERROR: <dir>/none.dat does not exist\n", 1},
        StopCase{"InputIsAFolder", {"<dir>"}, "ERROR: <dir> is not Accessible\n", 1},
        StopCase{"EmptySingleFileName",
                 {"<in>", "--single", ""},
                 "ERROR: Please Enter a Valid OutPut Single File Name\n",
                 1},
        StopCase{"ZeroRecordsPerFile",
                 {"<in>", "--records", "0"},
                 kRows + "ERROR: No of Records must be at least 1\n" + kStatusLine,
                 1},
        StopCase{
            "SingleFileIsTheInput",
            {"<in>", "--single", "<dir>/./file0001.dat"},
            kRows + "ERROR: <in> is the input file; choose another output file\n" + kStatusLine,
            1},
        StopCase{"FullDisk",
                 {"<in>", "--single", "/dev/full"},
                 kRows + "ERROR: /dev/full could not be written: " +
                     testing::SystemReason(testing::SystemFailure::DiskFull) + "\n" +
                     "Report Available in  /dev/full\n" + kStatusLine,
                 1},
        StopCase{"SingleWithRecords", {"<in>", "--single", "<dir>/r.txt", "--records", "3"}, "", 2},
        StopCase{"RecordsNotANumber", {"<in>", "--records", "3x"}, "", 2},
        StopCase{"UnknownField", {"<in>", "--fields", "4,19"}, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnex
