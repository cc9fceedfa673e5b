// varnex-cli extract --format csv|jsonl end to end: the files of every mode byte for byte (their
// names, the header row of each CSV file, a date file reopened without a second one), the
// manifest that knows them, the call date of JSON Lines, and both forms read back by Python's
// csv and json modules.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildDetailFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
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

const std::string& kRows = testing::kDefaultBasicInfoRows;
const std::string& kStatusLine = testing::kDefaultStatusLine;

const std::string kCsvHeaderRow =
    "DATE,TIME,CALLIN_ID,DIALLED_DIGITS,DURATION,UNITS,OTGP_ID,ITGP_ID\r\n";

// The JSON line of a call of kFiveCalls with the start-up fields.
std::string JsonLine(const SimpleCall& call) {
  return R"({"DATE":")" + call.IsoDate() + R"(","TIME":"09:30:05","CALLIN_ID":")" + call.calling +
         R"(","DIALLED_DIGITS":"0442345678","DURATION":120,"UNITS":3,"OTGP_ID":"0012",)" +
         R"("ITGP_ID":"1234"})" + "\n";
}

// A whole file of the calls picked, in `format`.
std::string Expected(const std::string& format, const std::vector<int>& picked) {
  std::string text = format == "csv" ? kCsvHeaderRow : "";
  for (const int i : picked) {
    const SimpleCall& call = kFiveCalls[static_cast<std::size_t>(i)];
    text += format == "csv" ? call.CsvLine() : JsonLine(call);
  }
  return text;
}

class CliFormatTest : public ::testing::Test {
 protected:
  CliFormatTest() { WriteFileBytes(input, testing::FiveCallsFile()); }

  ProgramResult Extract(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"extract", input});
    ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
    result.out = WithoutSeconds(result.out);
    return result;
  }
  std::string Out(const std::string& name) const { return outDir + "/" + name; }
  nlohmann::json Manifest() const {
    return nlohmann::json::parse(ReadFileBytes(Out(kManifestName)), nullptr, false);
  }

  TempDir dir;
  std::string input = dir.File("file0001.dat");
  std::string outDir = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
};

struct ModeCase {
  const char* name;
  std::string format;
  std::vector<std::string> mode;                  // "<single>" stands for the single file's path
  std::map<std::string, std::vector<int>> files;  // by name: the calls each holds
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class CliFormatModeTest : public CliFormatTest, public ::testing::WithParamInterface<ModeCase> {};

// Each numbered file and each date file starts with its own header row; the date file of
// 1 May, opened again for the fourth call after a call of 2 May, gets none the second time.
TEST_P(CliFormatModeTest, WritesTheFilesOfTheMode) {
  const ModeCase& c = GetParam();
  const std::string single = dir.File("calls." + c.format);
  std::vector<std::string> arguments = {"--format", c.format};
  for (const std::string& word : c.mode)
    arguments.push_back(word == "<single>" ? single : word);
  const ProgramResult result = Extract(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  const bool multiFile = c.mode.empty() || c.mode[0] != "--single";
  const std::string location = multiFile ? "Report Files Available in  " + outDir + "  Directory\n"
                                         : "Report Available in  " + single + "\n";
  EXPECT_EQ(result.out, kRows + SummaryLine(5) + location + kStatusLine);
  EXPECT_EQ(result.err, "");
  if (!multiFile) {
    EXPECT_EQ(ReadFileBytes(single), Expected(c.format, c.files.at("<single>")));
    EXPECT_FALSE(fs::exists(outDir));
    return;
  }
  std::set<std::string> names = {kManifestName};
  for (const auto& [name, picked] : c.files) {
    names.insert(name);
    EXPECT_EQ(ReadFileBytes(Out(name)), Expected(c.format, picked)) << name;
  }
  EXPECT_EQ(FilesIn(outDir), names);
  // The manifest knows the form and every file, and so claims them for a rerun.
  const nlohmann::json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["options"]["form"], c.format);
  EXPECT_FALSE(manifest["options"].contains("delimiter"));
  std::set<std::string> listed = {kManifestName};
  for (const nlohmann::json& file : manifest["files"])
    listed.insert(file["name"].get<std::string>());
  EXPECT_EQ(listed, names);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliFormatModeTest,
    ::testing::Values(
        ModeCase{"SingleCsv", "csv", {"--single", "<single>"}, {{"<single>", {0, 1, 2, 3, 4}}}},
        ModeCase{
            "SingleJsonLines", "jsonl", {"--single", "<single>"}, {{"<single>", {0, 1, 2, 3, 4}}}},
        ModeCase{"RecordsCsv",
                 "csv",
                 {"--records", "2"},
                 {{"file1.csv", {0, 1}}, {"file2.csv", {2, 3}}, {"file3.csv", {4}}}},
        ModeCase{"RecordsJsonLines",
                 "jsonl",
                 {"--records", "2"},
                 {{"file1.jsonl", {0, 1}}, {"file2.jsonl", {2, 3}}, {"file3.jsonl", {4}}}},
        ModeCase{
            "DatewiseCsv", "csv", {}, {{"Det_05-5-1.csv", {0, 1, 3}}, {"Det_05-5-2.csv", {2, 4}}}},
        ModeCase{"DatewiseJsonLines",
                 "jsonl",
                 {},
                 {{"Det_05-5-1.jsonl", {0, 1, 3}}, {"Det_05-5-2.jsonl", {2, 4}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A merge continues the files an earlier input opened: they keep their one header row. The same
// five calls twice (a byte copy, which the merge converts as asked and then warns of): the date
// files take each input's calls in turn, and the numbered file that the first input left half
// full takes the second input's first call.
TEST_F(CliFormatTest, MergeContinuesFilesUnderTheirOneHeaderRow) {
  const std::string second = dir.File("file0002.dat");
  WriteFileBytes(second, testing::FiveCallsFile());
  const auto twice = [](const std::string& format, const std::vector<int>& first,
                        const std::vector<int>& then) {
    return Expected(format, first) +
           Expected(format, then).substr(format == "csv" ? kCsvHeaderRow.size() : 0);
  };
  struct Case {
    std::vector<std::string> mode;
    std::map<std::string, std::string> files;
  };
  const std::vector<Case> cases = {
      {{},
       {{"Det_05-5-1.csv", twice("csv", {0, 1, 3}, {0, 1, 3})},
        {"Det_05-5-2.csv", twice("csv", {2, 4}, {2, 4})}}},
      {{"--records", "4"},
       {{"file1.csv", Expected("csv", {0, 1, 2, 3})},
        {"file2.csv", twice("csv", {4}, {0, 1, 2})},
        {"file3.csv", twice("csv", {3, 4}, {})}}},
      {{"--single", dir.File("calls.csv")},
       {{"<single>", twice("csv", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4})}}},
  };
  for (const Case& c : cases) {
    fs::remove_all(port::PathOf(outDir));
    std::vector<std::string> arguments = {"--merge", "--format", "csv"};
    arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
    arguments.push_back(second);
    const ProgramResult result = Extract(arguments);
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_NE(result.out.find("WARNING: " + second + " has the same data as "), std::string::npos)
        << result.out;
    for (const auto& [name, expected] : c.files)
      EXPECT_EQ(ReadFileBytes(name == "<single>" ? dir.File("calls.csv") : Out(name)), expected)
          << name;
  }
}

// The CSV header row names the fields chosen, in line order.
TEST_F(CliFormatTest, HeaderRowOfTheChosenFields) {
  const std::string single = dir.File("calls.csv");
  const ProgramResult result = Extract(
      {"--single", single, "--format", "csv", "--fields", "UNITS,date,1", "--calling", "2345001"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(ReadFileBytes(single), "HEAD_FN,DATE,UNITS\r\n11,2005-05-01,3\r\n");
}

// The call date of both forms for tools: YYYY-MM-DD when its month and day are a date of its
// year, else its text as printed, which the delimited form keeps for every date. The header is
// of day 10 of 2005, so a later day of the year belongs to 2004, a leap year.
TEST_F(CliFormatTest, CallDateInTheToolsFormsIsIsoWhenItIsADate) {
  struct Case {
    std::string day;  // BCD day of the year
    std::string printed;
    std::string iso;
  };
  const std::vector<Case> cases = {
      {"0005", "2005-1-5", "2005-01-05"},   {"0010", "2005-1-10", "2005-01-10"},
      {"0060", "2004-2-29", "2004-02-29"},  {"0366", "2004-12-31", "2004-12-31"},
      {"0000", "2005-1-0", "2005-1-0"},     {"0367", "2004-13-32", "2004-13-32"},
      {"0399", "2004-13-64", "2004-13-64"}, {"1E03", "2004-13-665", "2004-13-665"},
  };
  DetailFileSpec spec;
  spec.label.dayOfYear = "0010";
  std::vector<CallRecordSpec> records;
  std::string csv = "DATE\r\n";
  std::string json;
  std::string delimited;
  for (const Case& c : cases) {
    CallRecordSpec record;
    record.dayOfYear = c.day;
    records.push_back(record);
    csv += c.iso + "\r\n";
    json += R"({"DATE":")" + c.iso + "\"}\n";
    delimited += c.printed + "\r\n";
  }
  records.push_back(CallRecordSpec::EndOfData());
  WriteFileBytes(input, BuildDetailFile(spec, records));
  const struct {
    std::string option;
    std::string value;
    std::string expected;
  } forms[] = {
      {"--format", "csv", csv}, {"--format", "jsonl", json}, {"--delimited", "", delimited}};
  for (const auto& form : forms) {
    const std::string single = dir.File("dates." + form.value);
    std::vector<std::string> arguments = {"--single", single, "--fields", "DATE", form.option};
    if (!form.value.empty())
      arguments.push_back(form.value);
    const ProgramResult result = Extract(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ReadFileBytes(single), form.expected) << form.option << form.value;
  }
}

// A folder's earlier files are claimed by their manifest whatever their form: a rerun in another
// form replaces them. A file named like output that no manifest claims refuses the folder.
TEST_F(CliFormatTest, ManifestClaimsTheFilesOfEveryForm) {
  ASSERT_EQ(Extract({"--records", "3"}).exitCode, 0);
  ASSERT_EQ(FilesIn(outDir), (std::set<std::string>{"file1.txt", "file2.txt", kManifestName}));
  ASSERT_EQ(Extract({"--format", "csv"}).exitCode, 0);
  EXPECT_EQ(FilesIn(outDir),
            (std::set<std::string>{"Det_05-5-1.csv", "Det_05-5-2.csv", kManifestName}));
  ASSERT_EQ(Extract({"--records", "3", "--format", "jsonl"}).exitCode, 0);
  EXPECT_EQ(FilesIn(outDir), (std::set<std::string>{"file1.jsonl", "file2.jsonl", kManifestName}));

  for (const std::string stray : {"file7.csv", "Det_05-1-1.jsonl"}) {
    fs::remove_all(port::PathOf(outDir));
    fs::create_directories(port::PathOf(outDir));
    WriteFileBytes(Out(stray), "someone else's\n");
    const ProgramResult result = Extract({"--format", "csv"});
    EXPECT_EQ(result.exitCode, 1) << stray;
    EXPECT_NE(result.out.find("ERROR: " + outDir +
                              " holds files of an unknown run; move them away first\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(FilesIn(outDir), (std::set<std::string>{stray})) << stray;
  }
}

// Python reads a spreadsheet's CSV and a pipeline's JSON Lines as they are meant: each row a list
// of the texts, whose call date sqlite's date() takes for a date, and each line one object of
// typed values.
constexpr const char* kReadBack = R"py(import csv, json, sqlite3, sys
db = sqlite3.connect(":memory:")
with open(sys.argv[1], newline="") as f:
    for number, row in enumerate(csv.reader(f, strict=True)):
        print("csv", row)
        if number > 0:
            print("date", db.execute("select date(?)", (row[1],)).fetchone()[0])
with open(sys.argv[2], newline="") as f:
    text = f.read()
assert text.endswith("\n") and "\r" not in text
for line in text.splitlines():
    print("json", [(key, type(value).__name__, value) for key, value in json.loads(line).items()])
)py";

TEST_F(CliFormatTest, ReadBackByPythonsCsvAndJsonModules) {
#ifdef _WIN32
  GTEST_SKIP() << "no Python where the Windows tests run";
#endif
  const std::string python = testing::FindProgram("python3");
  ASSERT_NE(python, "") << "no python3: scripts/install-deps installs it";
  CallRecordSpec swapped;  // function type 30: the calling number from the trunk's place
  swapped.functionType = "30";
  swapped.callingNumber = "FFFFFFFFFF";
  swapped.dialledDigits = "0442345678ABCDEFFF";
  swapped.duration = "FFFF";
  swapped.operatorId = "0A0B";
  WriteFileBytes(input,
                 BuildDetailFile({}, {CallRecordSpec{}, swapped, CallRecordSpec::EndOfData()}));
  const std::string csv = dir.File("calls.csv");
  const std::string json = dir.File("calls.jsonl");
  for (const auto& [format, path] : {std::pair{"csv", csv}, std::pair{"jsonl", json}}) {
    const ProgramResult result = Extract({"--single", path, "--format", format, "--fields",
                                          "HEAD_FN,date,time,6,8,duration,OPTR_ID"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  }
  const ProgramResult read = RunProgram(python, {"-c", kReadBack, csv, json});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out,
            "csv ['HEAD_FN', 'DATE', 'TIME', 'CALLIN_ID', 'DIALLED_DIGITS', 'DURATION', "
            "'OPTR_ID']\n"
            "csv ['11', '2005-05-03', '09:30:05', '2345678', '0442345678', '120', '01-02']\n"
            "date 2005-05-03\n"
            "csv ['30', '2005-05-03', '09:30:05', '1234', '0442345678ABCDE', '65535', '0A-0B']\n"
            "date 2005-05-03\n"
            "json [('HEAD_FN', 'str', '11'), ('DATE', 'str', '2005-05-03'), ('TIME', 'str', "
            "'09:30:05'), ('CALLIN_ID', 'str', '2345678'), ('DIALLED_DIGITS', 'str', "
            "'0442345678'), ('DURATION', 'int', 120), ('OPTR_ID', 'str', '01-02')]\n"
            "json [('HEAD_FN', 'str', '30'), ('DATE', 'str', '2005-05-03'), ('TIME', 'str', "
            "'09:30:05'), ('CALLIN_ID', 'str', '1234'), ('DIALLED_DIGITS', 'str', "
            "'0442345678ABCDE'), ('DURATION', 'int', 65535), ('OPTR_ID', 'str', '0A-0B')]\n");
}

}  // namespace
}  // namespace varnex
