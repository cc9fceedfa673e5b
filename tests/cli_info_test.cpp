// varnex-cli info end to end: the printed messages and Basic Information rows, exactly, and the
// exit status, for each kind of input and for command lines it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::LabelSpec;
using switch_files::TaxilFileSpec;
using switch_files::TaxilRecordSpec;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

// Puts the command name in front, so callers give only what follows it. Tests of a missing or
// misspelt command call RunProgram themselves.
ProgramResult Info(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"info"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram(VARNEX_CLI_PATH, all);
}

// Joins the six rows in the order the program prints them. Values go in untouched, so padding such
// as the blanks after an IDFIC is compared too.
std::string Rows(const std::string& on, const std::string& time, const std::string& volume,
                 const std::string& idfic, const std::string& type, const std::string& disk) {
  return "Report Taken On: " + on + "\nReport Taken Time: " + time + "\nVolume Name: " + volume +
         "\nFile Name (IDFIC): " + idfic + "\nReport Type: " + type +
         "\nReport Taken From: " + disk + "\n";
}

// The rows expected of a default DetailFileSpec, with the date as day/month/year. The bundled
// sample must give the same ones.
const std::string kPrefixRows =
    Rows("3/5/2005", "9:30:15", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1");

class CliInfoTest : public ::testing::Test {
 protected:
  // Returns the full path, so the call can stand directly in an argument list.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // GoogleTest builds a new fixture for each test, so no test sees another's files.
  TempDir dir;
};

TEST_F(CliInfoTest, PrintsTheRowsOfEachKindOfFile) {
  DetailFileSpec noPrefix;
  noPrefix.withPrefix = false;
  // Day 60 of leap year 2004 is 31 days of January plus 29 of February, hence 29/2/2004. A common
  // year would give 1 March.
  noPrefix.label.year = "04";
  noPrefix.label.dayOfYear = "0060";
  // Expected as 8:5:7, since the Basic Information rows drop leading zeros.
  noPrefix.label.time = "080507";
  // The disk number shows as a hexadecimal digit after the A: 12 gives AC, as 1 gives A1.
  noPrefix.label.disk = 12;
  DetailFileSpec badTime;
  // Only the seconds, A5, are not decimal. Hour and minute still show and the seconds become 0,
  // giving 9:30:0 after the error message, with exit status 1.
  badTime.label.time = "0930A5";
  const std::string wrongFile =
      "WRONG DATA FILE: File You have Selected is not a Detail Bill File\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string out;
    int exitCode;
  } cases[] = {
      {"prefix", BuildDetailFile(DetailFileSpec{}, {CallRecordSpec{}}), kPrefixRows, 0},
      {"no prefix", BuildDetailFile(noPrefix, {CallRecordSpec{}}),
       Rows("29/2/2004", "8:5:7", "Un Known", "Un Known", "Detail Billing", "AC"), 0},
      {"taxil", BuildTaxilFile(TaxilFileSpec{}, {TaxilRecordSpec{}}),
       "Varnex: File You have Selected is not a Detail Bill File\n" +
           Rows("5/3/2005", "9:7:30", "VOL001", "FDTIL.0001.DAT   ", "Taxil", "A1"),
       1},
      {"neither kind", std::string(4096, '\x40'),
       wrongFile + Rows("//", "::", "", "", "Un Defined", ""), 1},
      {"empty", "", wrongFile + Rows("//", "::", "", "", "Un Defined", ""), 1},
      {"bad time", BuildDetailFile(badTime, {CallRecordSpec{}}),
       "ERROR During Data Extraction: Error during Date Extraction.  The Data File may not be a "
       "valid DETAIL BILL File\n" +
           Rows("3/5/2005", "9:30:0", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1"),
       1},
  };
  // Errors are expected on standard output with the rows; standard error stays empty even when the
  // status is 1.
  for (const auto& c : cases) {
    const ProgramResult result = Info({Write("file0001.dat", c.bytes)});
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
  }
}

TEST_F(CliInfoTest, BundledSampleGivesItsBasicInformation) {
  const ProgramResult result = Info({std::string(VARNEX_SOURCE_DIR) + "/samples/file0001.dat"});
  EXPECT_EQ(result.out, kPrefixRows);
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(CliInfoTest, InputsThatCannotBeOpenedOrNameNoFile) {
  // The folder is missing as well as the file, yet the message is the one for a missing file
  // alone.
  const std::string missingFolder = dir.File("no-such-folder/file0001.dat");
  const std::string missingFile = dir.File("file0009.dat");
  const struct {
    const char* name;
    std::string input;
    std::string out;
  } cases[] = {
      {"missing folder", missingFolder, "ERROR: " + missingFolder + " does not exist\n"},
      {"folder", dir.path().string(), "ERROR: " + dir.path().string() + " is not Accessible\n"},
      {"empty path", "", "ERROR: No Input File Selected\n"},
      {"missing file in an existing folder", missingFile,
       "ERROR: " + missingFile + " does not exist\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Info({c.input});
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.exitCode, 1) << c.name;
  }
  // Nothing in this test writes to the folder, so one check after the loop covers every run.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "info creates no file";
}

TEST_F(CliInfoTest, PathIsShownAsTyped) {
  // The relative path must resolve inside the temporary folder. The old working directory is put
  // back before the checks, so later tests start where they expect to.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The redundant steps would vanish if the path were normalized before being printed.
  const ProgramResult result = Info({"./missing/../missing/file0001.dat"});
  std::filesystem::current_path(before);
  EXPECT_EQ(result.out, "ERROR: ./missing/../missing/file0001.dat does not exist\n");
  EXPECT_EQ(result.exitCode, 1);
}

TEST_F(CliInfoTest, CommandLinesItCannotUseExitWithTwo) {
  // A file that exists, so status 2 can only come from the command line; an input that cannot be
  // opened gives 1.
  const std::string file = Write("file0001.dat", BuildDetailFile(DetailFileSpec{}, {}));
  // No file argument at all is a usage error, unlike the empty path above, which is reported as an
  // input error with status 1. A lone dash is refused as well.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"info"},
      {"info", file, file},
      {"info", "--no-such-option", file},
      {"inf", file},
      {"--no-such-option"},
      {"info", "-"},
  };
  for (const auto& arguments : cases) {
    const ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
    std::string shown;
    // Brackets keep the arguments apart in a failure message; the bare call shows as nothing.
    for (const std::string& a : arguments)
      shown += " [" + a + "]";
    EXPECT_EQ(result.exitCode, 2) << shown;
    EXPECT_EQ(result.out, "") << shown;
    // Only the presence of a message is checked, so its wording may change freely.
    EXPECT_NE(result.err, "") << shown;
  }
}

}  // namespace
}  // namespace varnex
