// varnex-cli taxil end to end: the built program on generated TAXIL files, its output lines,
// its exit status and the report byte for byte, in the text form and the forms for tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/system_reason.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

namespace fs = std::filesystem;
using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::BuildTaxilFile;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::TaxilFileSpec;
using varnex::switch_files::TaxilRecordSpec;
using varnex::testing::ProgramResult;
using varnex::testing::ReadFileBytes;
using varnex::testing::RunProgram;
using varnex::testing::SystemFailure;
using varnex::testing::SystemReason;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

// One test's private workspace: a temporary folder with the paths for one input and one report.
// `dir` must stay the first member, since the initializers of the two paths call it. Neither file
// exists until a test writes the input or the program makes the report.
struct Cli {
  TempDir dir;
  std::string input = dir.File("file0001.dat");
  std::string report = dir.File("report.txt");

  // Puts the options after both paths and reads `input` and `report` at the time of the call, so a
  // test may change or clear them first; a cleared path reaches the program as an empty argument.
  ProgramResult Taxil(std::vector<std::string> options = {}) {
    std::vector<std::string> arguments{"taxil", input, report};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProgram(VARNEX_CLI_PATH, arguments);
  }
  std::string Report() const { return ReadFileBytes(report); }
};

const std::string& kHeaderBlock = varnex::testing::kTaxilHeaderBlock;
// Carries its line end, so that a test can append it directly as the last whole line of the
// expected output.
const std::string kStatusLine = varnex::testing::kTaxilStatusLine + "\n";

// Without --columns the report has eight columns, each padded to 14 characters, so a record line
// is 8 * 14 + 2 = 114 bytes with its \r\n.
TEST(CliTaxilTest, DefaultColumnsGiveTheStartUpReport) {
  Cli cli;
  WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  const ProgramResult outcome = cli.Taxil();
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "DONE: 2    Records Have Been Written\n" + kStatusLine);
  EXPECT_EQ(outcome.err, "");
  // The day comes first: 5/3/2005 is the date that the CSV form writes as 2005-03-05. Counters
  // start with a blank inside their 14 characters, which puts 258 one place to the right of its
  // column name.
  const std::string line =
      "5/3/2005      09:30:15      1234           258           10            0             "
      "100000       2005-03-17    \r\n";
  EXPECT_EQ(cli.Report(), kHeaderBlock +
                              "DATE          TIME          CIRCUIT_ID    COUNTER_1     COUNTER_2  "
                              "   COUNTER_3     COUNTER_4     EXTRA_INFO    \r\n\r\n" +
                              line + line);
}

// REPORT "-": the report on standard output, its lines on standard error; quiet, none of them
// but a warning.
TEST(CliTaxilTest, ReportToStandardOutput) {
  Cli cli;
  WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  // The report written to a file is the reference for the piped one, so the test stops here if
  // this run fails. The next run is started directly because Taxil() would pass the report path in
  // place of "-".
  const ProgramResult toFile = cli.Taxil();
  ASSERT_EQ(toFile.exitCode, 0);
  const ProgramResult piped = RunProgram(VARNEX_CLI_PATH, {"taxil", cli.input, "-", "--summary"});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.out, cli.Report());
  EXPECT_EQ(piped.err, "DONE: 2    Records Have Been Written\n" + kStatusLine +
                           "Summary: 2 records written, 0 blank, end marker met\n");
  EXPECT_FALSE(fs::exists(cli.dir.File("-")));

  // The same input path now gets a file without its end marker. Exit status 3 and the warning
  // remain under -q, while the DONE and status lines are gone.
  TaxilFileSpec unended;
  unended.endMarker = false;
  WriteFileBytes(cli.input, BuildTaxilFile(unended, {TaxilRecordSpec{}}));
  const ProgramResult quiet = RunProgram(VARNEX_CLI_PATH, {"taxil", "-q", cli.input, "-"});
  EXPECT_EQ(quiet.exitCode, 3);
  EXPECT_EQ(quiet.err,
            "WARNING: " + cli.input + " has no end marker: the file may be incomplete\n");
}

// The options name EXTRA_INFO first and HEAD_ENTY last, but the report puts HEAD_FN, HEAD_ENTY,
// COUNTER_4 and EXTRA_INFO in that order. HEAD_FN and HEAD_ENTY are not among the default columns
// and appear because they are asked for.
TEST(CliTaxilTest, ColumnsInAnyOrderAreWrittenInColumnOrder) {
  Cli cli;
  WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  const ProgramResult outcome = cli.Taxil({"--columns", "EXTRA_INFO,HEAD_FN,COUNTER_4,HEAD_ENTY"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(cli.Report(), kHeaderBlock +
                              "HEAD_FN       HEAD_ENTY     COUNTER_4     EXTRA_INFO    \r\n\r\n"
                              " 17            2             100000       2005-03-17    \r\n");
}

// An empty list is not the same as no --columns, which gives the eight default columns. Records
// are still counted and written: the four line ends are the empty name line, the blank line under
// it and one empty line for each of the two records.
TEST(CliTaxilTest, EmptyColumnListGivesEmptyLines) {
  Cli cli;
  WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  const ProgramResult outcome = cli.Taxil({"--columns", ""});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "DONE: 2    Records Have Been Written\n" + kStatusLine);
  EXPECT_EQ(cli.Report(), kHeaderBlock + "\r\n\r\n\r\n\r\n");
}

// A sample from mksample: records across three blocks, numbered in COUNTER_1 and dated by
// their index.
TEST(CliTaxilTest, SampleFileAcrossBlocks) {
  Cli cli;
  const ProgramResult made =
      RunProgram(VARNEX_MKSAMPLE_PATH, {"taxil", cli.input, "--records", "130"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const ProgramResult outcome = cli.Taxil({"--columns", "DATE,CIRCUIT_ID,COUNTER_1,COUNTER_4"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "DONE: 130    Records Have Been Written\n" + kStatusLine);
  const std::string report = cli.Report();
  const std::string names = "DATE          CIRCUIT_ID    COUNTER_1     COUNTER_4     \r\n\r\n";
  // The offsets used below count from the end of this prefix, so a report that starts differently
  // must stop the test before any line is cut out.
  ASSERT_EQ(report.substr(0, kHeaderBlock.size() + names.size()), kHeaderBlock + names);
  // Four columns of 14 characters and \r\n make 58 bytes. The size check then expects 130 * 58 =
  // 7540 bytes after the names, so a missing or an additional line shows even where no single line
  // is compared.
  const std::size_t lineSize = 4 * 14 + 2;
  EXPECT_EQ(report.size(), kHeaderBlock.size() + names.size() + 130 * lineSize);
  // Cuts out a record's line by its index from 0: record 63 starts 63 * 58 = 3654 bytes after the
  // names.
  const auto recordLine = [&](int index) {
    return report.substr(kHeaderBlock.size() + names.size() + index * lineSize, lineSize);
  };
  EXPECT_EQ(recordLine(0), "1/1/2005      1000           0             0            \r\n");
  // The values follow from the index: CIRCUIT_ID is 1000 + 63, COUNTER_1 is 63 and COUNTER_4 is 13
  // * 63 = 819. Index 129 is the last of the 130 records.
  EXPECT_EQ(recordLine(63), "5/3/2005      1063           63            819          \r\n");
  EXPECT_EQ(recordLine(129), "2/1/2005      1129           129           1677         \r\n");
}

// The tools' forms hold the records alone: no header block, no column-name line; CSV under its
// header row. In a report folder the report is named with the form's ending.
TEST(CliTaxilTest, FormsForToolsHoldTheRecordsAlone) {
  struct Case {
    std::vector<std::string> options;
    std::string report;
  };
  // Both forms write dates year first and values without padding. CSV lines end with \r\n, JSON
  // lines with \n alone, and in JSON the counters are numbers while CIRCUIT_ID stays a string.
  const std::string csvLine = "2005-03-05,09:30:15,1234,258,10,0,100000,2005-03-17\r\n";
  const std::string jsonLine =
      R"({"DATE":"2005-03-05","TIME":"09:30:15","CIRCUIT_ID":"1234","COUNTER_1":258,)"
      R"("COUNTER_2":10,"COUNTER_3":0,"COUNTER_4":100000,"EXTRA_INFO":"2005-03-17"})"
      "\n";
  // The last case also shows that the form and the column names are accepted in either case, while
  // the header row spells the names in capitals.
  const std::vector<Case> cases = {
      {{"--format", "csv"},
       "DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,COUNTER_4,EXTRA_INFO\r\n" + csvLine +
           csvLine},
      {{"--format", "jsonl"}, jsonLine + jsonLine},
      {{"--format", "CSV", "--columns", "head_fn,time"},
       "HEAD_FN,TIME\r\n17,09:30:15\r\n17,09:30:15\r\n"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that a report left by the case before cannot be taken for
    // this one's.
    Cli cli;
    WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
    const ProgramResult outcome = cli.Taxil(c.options);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "DONE: 2    Records Have Been Written\n" + kStatusLine);
    // Each case has its form's name as the second option, which tells a failure's case.
    EXPECT_EQ(cli.Report(), c.report) << c.options[1];
  }

  Cli cli;
  const std::string other = cli.dir.File("taxil0002.dat");
  WriteFileBytes(cli.input, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  WriteFileBytes(other, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  // The test does not make this folder; the run does. Comparing the whole set of names also shows
  // that nothing else is left in it.
  const std::string reports = cli.dir.File("reports");
  const ProgramResult outcome = RunProgram(
      VARNEX_CLI_PATH, {"taxil", "--report-dir", reports, "--format", "jsonl", cli.input, other});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
  EXPECT_EQ(varnex::testing::FilesIn(reports),
            (std::set<std::string>{"file0001.jsonl", "taxil0002.jsonl"}));
  EXPECT_EQ(ReadFileBytes(reports + "/taxil0002.jsonl"), jsonLine);
}

// All 63 records are written although the marker is missing; exit status 3 sets the result apart
// from a full success and from a stop. With the report in a file, the warning goes to standard
// output, between the DONE and status lines.
TEST(CliTaxilTest, SampleWithoutEndMarkerEndsAtTheEndOfTheFile) {
  Cli cli;
  ASSERT_EQ(RunProgram(VARNEX_MKSAMPLE_PATH, {"taxil", cli.input, "--records", "63", "--no-end"})
                .exitCode,
            0);
  const ProgramResult outcome = cli.Taxil();
  EXPECT_EQ(outcome.exitCode, 3);
  EXPECT_EQ(outcome.out, "DONE: 63    Records Have Been Written\nWARNING: " + cli.input +
                             " has no end marker: the file may be incomplete\n" + kStatusLine);
}

// Every stop: the message line, exit status 1, and no report made (or the input unchanged).
struct StopCase {
  // Becomes the ending of the test's name, so it must be unique among the cases and hold letters,
  // digits or underscores alone.
  const char* name;
  std::string inputBytes;  // written to the input unless `noInput`
  // Must be true where `input` is "-", as the path is then empty and there is nowhere to write the
  // bytes.
  bool noInput;
  std::string input;        // "": the default input path; "-": empty
  std::string report;       // "": the default report path; "-": empty; "=": the input
  std::string expectedOut;  // with {in} and {report} for the paths
};

// Puts the paths of the run in place of {in} and {report}, which are known only once the temporary
// folder exists. The search restarts at the beginning after each replacement, so a path must not
// itself contain its placeholder.
std::string Fill(std::string text, const std::string& input, const std::string& report) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{in}", input},
                                   std::pair<std::string, std::string>{"{report}", report}}) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  }
  return text;
}

class CliTaxilStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(CliTaxilStopTest, PrintsTheMessageAndExitsWith1) {
  const StopCase& c = GetParam();
  Cli cli;
  // The input path is settled before the report path, since "=" copies it, and both before the
  // input is written.
  if (c.input == "-") {
    cli.input.clear();
  } else if (!c.input.empty()) {
    cli.input = cli.dir.File(c.input);
  }
  if (c.report == "-") {
    cli.report.clear();
  } else if (c.report == "=") {
    cli.report = cli.input;
  } else if (!c.report.empty()) {
    // An absolute path such as /dev/full is used as it stands; any other is placed in the
    // temporary folder.
    cli.report = c.report.front() == '/' ? c.report : cli.dir.File(c.report);
  }
  if (!c.noInput)
    WriteFileBytes(cli.input, c.inputBytes);
  const ProgramResult outcome = cli.Taxil();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, Fill(c.expectedOut, cli.input, cli.report));
  // Where the report is the input, the file has to exist afterwards, so its bytes are compared
  // instead. An empty path names no file, and /dev/full exists whatever the program does.
  if (c.report == "=") {
    EXPECT_EQ(ReadFileBytes(cli.input), c.inputBytes);
  } else if (!cli.report.empty() && cli.report != "/dev/full") {
    EXPECT_FALSE(fs::exists(cli.report));
  }
}

const std::string kTaxilFile = BuildTaxilFile({}, {TaxilRecordSpec{}});
const std::string kWrong = "WRONG DATA FILE: File You have Selected is not a Taxil File\n";

// A label whose time has a letter among its digits; the program answers it as an input that is not
// accessible, not as a wrong kind of file.
TaxilFileSpec BadTime() {
  TaxilFileSpec spec;
  spec.label.time = "1A0000";
  return spec;
}

// Where the report cannot be written, the line about the tape's label still follows the error; the
// other stops print their message alone.
INSTANTIATE_TEST_SUITE_P(
    Stops, CliTaxilStopTest,
    ::testing::Values(
        StopCase{"NoInputPath", "", true, "-", "", "ERROR: No Input File Selected\n"},
        StopCase{"NoReportPath", kTaxilFile, false, "", "-",
                 "File Name Please: Please set a valid output File Name\n"},
        // The report is made only for a TAXIL file: nothing is created for another.
        StopCase{"DetailFile", BuildDetailFile({}, {CallRecordSpec{}}), false, "", "", kWrong},
        StopCase{"NeitherKind", std::string(3000, 'x'), false, "", "", kWrong},
        StopCase{"MissingInput", "", true, "", "", "ERROR: {in} does not exist\n"},
        StopCase{"InputInMissingFolder", "", true, "gone/file0001.dat", "",
                 "ERROR: {in} does not exist\n"},
        StopCase{
            "ReportInMissingFolder", kTaxilFile, false, "", "gone/report.txt",
            "ERROR: {report} could not be written: " + SystemReason(SystemFailure::PathMissing) +
                "\n"
                "Data Type  : Taxil       Taken On  :5-3-2005        Time  :9:7          From "
                "Disk  :A1\n"},
        StopCase{"ReportNotWritable", kTaxilFile, false, "", "/dev/full",
                 "ERROR: {report} could not be written: " + SystemReason(SystemFailure::DiskFull) +
                     "\n"
                     "Data Type  : Taxil       Taken On  :5-3-2005        Time  :9:7          From "
                     "Disk  :A1\n"},
        StopCase{"BadLabelTime", BuildTaxilFile(BadTime(), {TaxilRecordSpec{}}), false, "", "",
                 "ERROR: {in} is not Accessible\n"},
        StopCase{"ReportIsTheInput", kTaxilFile, false, "", "=",
                 "ERROR: {report} is the input file; choose another output file\n"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Unlike the stops above, which exit with 1 and print to standard output, a bad command line exits
// with 2 and leaves standard output empty, its message going to standard error. The lines cover an
// unknown column, a number as a column, a missing report path and one argument too many.
TEST(CliTaxilTest, CommandLinesItCannotUseExitWith2) {
  Cli cli;
  WriteFileBytes(cli.input, kTaxilFile);
  const std::vector<std::vector<std::string>> lines = {
      {"taxil", cli.input, cli.report, "--columns", "DATE,NOT_A_COLUMN"},
      {"taxil", cli.input, cli.report, "--columns", "3"},
      {"taxil", cli.input},
      {"taxil", cli.input, cli.report, "extra"},
  };
  for (const auto& line : lines) {
    const ProgramResult outcome = RunProgram(VARNEX_CLI_PATH, line);
    EXPECT_EQ(outcome.exitCode, 2) << line.back();
    EXPECT_EQ(outcome.out, "") << line.back();
    EXPECT_NE(outcome.err, "") << line.back();
  }
  // Checked after all the lines: a bad option or argument is refused before the report is made,
  // even where the input is a good TAXIL file.
  EXPECT_FALSE(fs::exists(cli.report));
}

}  // namespace
