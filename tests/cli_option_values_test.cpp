// The values varnex-cli's options take, end to end: a LIST of --fields or --columns ticks the
// same boxes however it is written (names in any case, "all", indices and ranges, items given
// twice); an item it cannot use, a delimiter that would break the lines and a form for tools
// that is none or comes with the window's delimited form, and threads out of 1 to 64, are usage
// errors naming what is wrong;
// a filter takes any text, as the window's box does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

using switch_files::BuildTaxilFile;
using switch_files::TaxilRecordSpec;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

// One detail-billing file (the five calls) and one TAXIL file, and what a command writes from
// them into a Single File or a report.
class OptionValuesTest : public ::testing::Test {
 protected:
  OptionValuesTest() {
    WriteFileBytes(detail, testing::FiveCallsFile());
    WriteFileBytes(taxil, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  }

  // varnex-cli extract of the detail file into the Single File out.txt, with `options`.
  ProgramResult Extract(const std::vector<std::string>& options) const {
    return Run({"extract", detail, "--single", out}, options);
  }
  // varnex-cli taxil of the TAXIL file into the report out.txt, with `options`.
  ProgramResult Taxil(const std::vector<std::string>& options) const {
    return Run({"taxil", taxil, out}, options);
  }
  // What they write; "" when they do not run to their end.
  std::string Extracted(const std::vector<std::string>& options) const {
    return Written(Extract(options));
  }
  std::string Reported(const std::vector<std::string>& options) const {
    return Written(Taxil(options));
  }

  TempDir dir;
  std::string detail = dir.File("file0001.dat");
  std::string taxil = dir.File("taxil0001.dat");
  std::string out = dir.File("out.txt");

 private:
  ProgramResult Run(std::vector<std::string> arguments,
                    const std::vector<std::string>& options) const {
    std::filesystem::remove(out);
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProgram(VARNEX_CLI_PATH, arguments);
  }
  std::string Written(const ProgramResult& result) const {
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    return result.exitCode == 0 ? ReadFileBytes(out) : "";
  }
};
struct SameBoxes {
  std::string list;
  std::string plain;  // the same boxes as a plain list of indices or names
};

// The fixed-width file names its columns in its column-name line, so equal files tick equal boxes.
TEST_F(OptionValuesTest, FieldListsTickTheBoxesOfTheirIndices) {
  const std::string every = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
  const std::vector<SameBoxes> cases = {
      {"date,Date,DATE", "4"}, {"dialled_digits,Time", "5,8"},
      {"all", every},          {"ALL", every},
      {"all,4,1-3", every},    {"1-8,12", "1,2,3,4,5,6,7,8,12"},
      {"1-3,DATE", "1,2,3,4"}, {"12,duration,12-12,11-13", "11,12,13"},
      {"18-18,1", "1,18"},     {"14-18", "14,15,16,17,18"},
  };
  for (const SameBoxes& c : cases) {
    const std::string plain = Extracted({"--fields", c.plain});
    EXPECT_NE(plain, "");
    EXPECT_EQ(Extracted({"--fields", c.list}), plain) << c.list;
  }
}

TEST_F(OptionValuesTest, ColumnListsTickTheBoxesOfTheirNames) {
  const std::vector<SameBoxes> cases = {
      {"date,Date,DATE", "DATE"},
      {"counter_1,Extra_Info,COUNTER_1", "COUNTER_1,EXTRA_INFO"},
      {"all",
       "HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,COUNTER_4,"
       "EXTRA_INFO"},
      {"All,date",
       "HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,"
       "COUNTER_4,EXTRA_INFO"},
  };
  for (const SameBoxes& c : cases) {
    const std::string plain = Reported({"--columns", c.plain});
    EXPECT_NE(plain, "");
    EXPECT_EQ(Reported({"--columns", c.list}), plain) << c.list;
  }
}

struct Refusal {
  std::vector<std::string> options;
  bool taxil;
  std::string message;  // the first line on standard error
};

TEST_F(OptionValuesTest, ValuesItCannotUseAreUsageErrorsNamingTheItem) {
  const std::vector<Refusal> cases = {
      {{"--fields", "4,,5"}, false, "--fields: empty item in \"4,,5\""},
      {{"--fields", "4,"}, false, "--fields: empty item in \"4,\""},
      {{"--fields", ",4"}, false, "--fields: empty item in \",4\""},
      {{"--fields", "8-1"}, false, "--fields: range \"8-1\" runs backwards"},
      {{"--fields", "0-3"}, false, "--fields: \"0-3\": the fields are numbered 1 to 18"},
      {{"--fields", "1-19"}, false, "--fields: \"1-19\": the fields are numbered 1 to 18"},
      {{"--fields", "4,19"}, false, "--fields: \"19\": the fields are numbered 1 to 18"},
      {{"--fields", "99999999999"},
       false,
       "--fields: \"99999999999\": the fields are numbered 1 to 18"},
      {{"--fields", "DATE,NOT_A_FIELD"}, false, "--fields: unknown field \"NOT_A_FIELD\""},
      {{"--fields", "1-"}, false, "--fields: unknown field \"1-\""},
      {{"--fields", "-3"}, false, "--fields: unknown field \"-3\""},
      {{"--fields", "1-2-3"}, false, "--fields: unknown field \"1-2-3\""},
      {{"--fields", "DATE-TIME"}, false, "--fields: unknown field \"DATE-TIME\""},
      {{"--fields", " DATE"}, false, "--fields: unknown field \" DATE\""},
      {{"--columns", "3"}, true, "--columns: unknown column \"3\""},
      {{"--columns", "1-3"}, true, "--columns: unknown column \"1-3\""},
      {{"--columns", "date,,time"}, true, "--columns: empty item in \"date,,time\""},
      {{"--delimiter", "a\rb"}, false, "--delimiter: a delimiter cannot hold CR, LF or NUL"},
      {{"--delimiter", "\n"}, false, "--delimiter: a delimiter cannot hold CR, LF or NUL"},
      {{"--delimiter", "Tab\r\n"}, false, "--delimiter: a delimiter cannot hold CR, LF or NUL"},
      {{"--format", "csv", "--delimited"},
       false,
       "--format: a form for tools cannot be --delimited too"},
      {{"--delimited", "--format", "jsonl"},
       false,
       "--format: a form for tools cannot be --delimited too"},
      {{"--format", "csv", "--delimiter", "Comma"},
       false,
       "--format: a form for tools takes no --delimiter"},
      {{"--delimiter", ";", "--format", "jsonl"},
       false,
       "--format: a form for tools takes no --delimiter"},
      {{"--format", "xml"}, false, "--format: unknown form \"xml\"; the forms are csv and jsonl"},
      {{"--format", ""}, false, "--format: unknown form \"\"; the forms are csv and jsonl"},
      {{"--format", "json"}, true, "--format: unknown form \"json\"; the forms are csv and jsonl"},
      {{"--format", "txt"}, true, "--format: unknown form \"txt\"; the forms are csv and jsonl"},
      // The tools' forms need a field: the window's forms tick none (EmptyListsTickNone).
      {{"--format", "csv", "--fields", ""}, false, "--fields: no field is chosen"},
      {{"--fields", "", "--format", "jsonl"}, false, "--fields: no field is chosen"},
      {{"--columns", "", "--format", "csv"}, true, "--columns: no field is chosen"},
      {{"--format", "jsonl", "--columns", ""}, true, "--columns: no field is chosen"},
      {{"--threads", "0"}, false, "--threads: N must be a whole number from 1 to 64"},
      {{"--threads", "65"}, false, "--threads: N must be a whole number from 1 to 64"},
      {{"--threads", "-1"}, false, "--threads: N must be a whole number from 1 to 64"},
      {{"--threads", "four"}, true, "--threads: N must be a whole number from 1 to 64"},
      {{"--threads", "1000000000000"}, true, "--threads: N must be a whole number from 1 to 64"},
  };
  for (const Refusal& c : cases) {
    const ProgramResult result = c.taxil ? Taxil(c.options) : Extract(c.options);
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.message);
    EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
  }
}

// An empty list ticks no box in the window's forms, as the window lets one tick none: each call
// selected gets an empty line.
TEST_F(OptionValuesTest, EmptyListsTickNone) {
  EXPECT_EQ(Extracted({"--delimited", "--fields", "", "--calling", "2345"}), "\r\n\r\n\r\n");
}

// Any other delimiter is put between the fields as it is.
TEST_F(OptionValuesTest, DelimiterTextStandsBetweenTheFields) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Semicolon", ";"}, {"::", "::"}, {" | ", " | "}, {"\t", "\t"}, {"\x01", "\x01"}};
  for (const auto& [text, delimiter] : cases) {
    EXPECT_EQ(
        Extracted({"--delimited", "--delimiter", text, "--fields", "DATE,6", "--called", "044"}),
        "2005-5-1" + delimiter + "2345001\r\n" + "2005-5-1" + delimiter + "2345002\r\n" +
            "2005-5-2" + delimiter + "7777003\r\n" + "2005-5-1" + delimiter + "2345004\r\n" +
            "2005-5-2" + delimiter + "7777005\r\n")
        << text;
  }
}

// A filter is the text of the window's box: whatever it holds, the run goes on and selects the
// calls whose number starts with it, here none.
TEST_F(OptionValuesTest, FiltersTakeAnyText) {
  const std::vector<std::vector<std::string>> cases = {
      {"--calling", "ab c"}, {"--calling=-2345"}, {"--calling", "2345\n"},
      {"--called", "*"},     {"--called", "\r"},  {"--calling", "2345", "--called", "x"},
  };
  for (const std::vector<std::string>& filter : cases) {
    std::vector<std::string> options = {"--delimited"};
    options.insert(options.end(), filter.begin(), filter.end());
    EXPECT_EQ(Extracted(options), "") << filter.back();
  }
  EXPECT_EQ(Extracted({"--delimited", "--fields", "6", "--calling", "23"}),
            "2345001\r\n2345002\r\n2345004\r\n");
}

}  // namespace
}  // namespace varnex
