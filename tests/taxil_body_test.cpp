// The TAXIL record body, byte for byte: the column-name line, the record lines with every
// column, the block skip, the end marker and the end of the file; CSV and JSON Lines.
#include "taxil/taxil_body.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::CheckState;
using varnex::switch_files::BuildTaxilFile;
using varnex::switch_files::BuildTaxilFileOfBytes;
using varnex::switch_files::BytesOfHex;
using varnex::switch_files::TaxilEndMarker;
using varnex::switch_files::TaxilFileSpec;
using varnex::switch_files::TaxilRecordSpec;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::TestBench;
using varnex::testing::WriteFileBytes;

constexpr const char* kCrLf = "\r\n";

// The example record: 11 02 0064 093015 1234FFFFFF 00 000102 00 00000A 00 000000 00 0186A0
// 07D5 0071.
const TaxilRecordSpec kExample;

// The example record's line with all ten columns, one item to each 14-column zone.
const std::string kExampleLineAll = std::string(" 17           ") + " 2            " +
                                    "5/3/2005      " + "09:30:15      " + "1234          " +
                                    " 258          " + " 10           " + " 0            " +
                                    " 100000       " + "2005-03-17    ";
const std::string kNamesAll = std::string("HEAD_FN       ") + "HEAD_ENTY     " + "DATE          " +
                              "TIME          " + "CIRCUIT_ID    " + "COUNTER_1     " +
                              "COUNTER_2     " + "COUNTER_3     " + "COUNTER_4     " +
                              "EXTRA_INFO    ";
// With the boxes as they are at start-up: all but the first two.
const std::string kExampleLineStartUp = kExampleLineAll.substr(28);
const std::string kNamesStartUp = kNamesAll.substr(28);

// Text padded to whole 14-column zones, as a zone advance leaves it.
std::string Zoned(const std::string& text) {
  return text + std::string(14 - text.size() % 14, ' ');
}

// A body run over one input file into a fresh report; the boxes are those of start-up unless
// a test sets them.
struct Body {
  TempDir dir;
  TestBench bench;
  varnex::RunState& state = bench.state;
  std::int64_t written = -1;

  Body() { state.takenYear = 2005; }
  void Only(const std::vector<int>& columns) {
    state.window.taxilColumns.fill(CheckState::Unchecked);
    for (const int column : columns)
      state.window.taxilColumns[column] = CheckState::Checked;
  }
  std::string Run(const std::string& fileBytes) {
    WriteFileBytes(dir.File("in.dat"), fileBytes);
    EXPECT_TRUE(state.inputFileNo.Open(dir.File("in.dat")).ok());
    EXPECT_TRUE(
        state.outputFileNo.Open(dir.File("report.txt"), varnex::TextWriter::Mode::Output).ok());
    const varnex::Status status = ModTaxil::WriteTaxilBody(state, written);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_TRUE(state.outputFileNo.Close().ok());
    state.inputFileNo.Close();
    return ReadFileBytes(dir.File("report.txt"));
  }
  std::string Run(const std::vector<TaxilRecordSpec>& records) {
    return Run(BuildTaxilFile(TaxilFileSpec{}, records));
  }
};

std::string Line(const std::string& text) {
  return text + kCrLf;
}

TEST(TaxilBodyTest, ExampleRecordWithAllTenColumnsIsA140CharacterLine) {
  Body body;
  body.Only({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_EQ(kExampleLineAll.size(), 140u);
  EXPECT_EQ(body.Run({kExample}), Line(kNamesAll) + kCrLf + Line(kExampleLineAll));
  EXPECT_EQ(body.written, 1);
}

TEST(TaxilBodyTest, StartUpColumnsGiveThe112CharacterColumnNameLine) {
  Body body;
  ASSERT_EQ(kNamesStartUp.size(), 112u);
  ASSERT_EQ(kNamesStartUp.substr(0, 4), "DATE");
  EXPECT_EQ(body.Run({kExample, kExample}),
            Line(kNamesStartUp) + kCrLf + Line(kExampleLineStartUp) + Line(kExampleLineStartUp));
  EXPECT_EQ(body.written, 2);
}

TEST(TaxilBodyTest, GreyedBoxDoesNotCount) {
  Body body;
  body.Only({varnex::kChkCD1});
  body.state.window.taxilColumns[varnex::kChkCT1] = CheckState::Greyed;
  EXPECT_EQ(body.Run({kExample}), Line(Zoned("DATE")) + kCrLf + Line(Zoned("5/3/2005")));
}

TEST(TaxilBodyTest, FirstRecordThatIsTheEndMarkerGivesNoRecordLine) {
  Body body;
  EXPECT_EQ(body.Run(std::vector<TaxilRecordSpec>{}), Line(kNamesStartUp) + kCrLf);
  EXPECT_EQ(body.written, 0);
}

TEST(TaxilBodyTest, NoBoxCheckedGivesEmptyLinesAndStillCountsTheRecords) {
  Body body;
  body.Only({});
  EXPECT_EQ(body.Run({kExample, kExample, kExample}), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(body.written, 3);
}

// Records numbered by COUNTER_1 across three blocks: the 36 bytes after every 63 records (gap
// and block header) are skipped, never read.
TEST(TaxilBodyTest, RecordsFollowTheLabelAndSkipTheGapAndHeaderOfEveryLaterBlock) {
  constexpr int kRecords = 130;
  std::vector<TaxilRecordSpec> records(kRecords);
  char counter[8];
  for (int i = 0; i < kRecords; ++i) {
    std::snprintf(counter, sizeof counter, "%06X", i + 1);
    records[i].counter1 = counter;
  }
  const std::string file = BuildTaxilFile(TaxilFileSpec{}, records);
  // Records 64 and 127 at positions 3013 and 5065.
  ASSERT_EQ(file.substr(3012, 32), records[63].Bytes());
  ASSERT_EQ(file.substr(5064, 32), records[126].Bytes());

  Body body;
  body.Only({varnex::kChkCntr1});
  std::string expected = Line(Zoned("COUNTER_1")) + kCrLf;
  for (int i = 1; i <= kRecords; ++i) {
    std::string item = " ";  // the number item: sign position, digits, one space
    item += std::to_string(i);
    item += ' ';
    expected += Line(Zoned(item));
  }
  EXPECT_EQ(body.Run(file), expected);
  EXPECT_EQ(body.written, kRecords);
}

// One column at a time: the record date in the header year, the circuit with filler as
// spaces, the numbers at their limits, and the additional information with its "-0" rule.
struct ColumnCase {
  const char* name;
  int column;
  int takenYear;
  TaxilRecordSpec record;
  const char* item;
};

TaxilRecordSpec With(std::string TaxilRecordSpec::*field, const char* digits) {
  TaxilRecordSpec record;
  record.*field = digits;
  return record;
}

TaxilRecordSpec WithExtra(const char* a, const char* b) {
  TaxilRecordSpec record;
  record.extraA = a;
  record.extraB = b;
  return record;
}

class TaxilColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(TaxilColumnTest, WritesTheItem) {
  const ColumnCase& c = GetParam();
  Body body;
  body.state.takenYear = c.takenYear;
  body.Only({c.column});
  EXPECT_EQ(body.Run({c.record}),
            Line(Zoned(ModTaxil::kTaxilColumnNames[c.column])) + kCrLf + Line(Zoned(c.item)));
}

using R = TaxilRecordSpec;
INSTANTIATE_TEST_SUITE_P(
    Columns, TaxilColumnTest,
    ::testing::Values(
        ColumnCase{"Day64", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0064"), "5/3/2005"},
        ColumnCase{"Day60", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0060"), "1/3/2005"},
        ColumnCase{"Day60Leap", varnex::kChkCD1, 2004, With(&R::dayOfYear, "0060"), "29/2/2004"},
        ColumnCase{"Day366Leap", varnex::kChkCD1, 2004, With(&R::dayOfYear, "0366"), "31/12/2004"},
        ColumnCase{"Day0", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0000"), "0/1/2005"},
        // Damaged day digits: the digits up to the first letter, or an exponent after E or D.
        ColumnCase{"DayLetterInside", varnex::kChkCD1, 2005, With(&R::dayOfYear, "01A0"),
                   "1/1/2005"},
        ColumnCase{"DayLetterFirst", varnex::kChkCD1, 2005, With(&R::dayOfYear, "A123"),
                   "0/1/2005"},
        ColumnCase{"DayExponent", varnex::kChkCD1, 2005, With(&R::dayOfYear, "1E03"),
                   "666/13/2005"},
        ColumnCase{"DayExponentD", varnex::kChkCD1, 2004, With(&R::dayOfYear, "03D1"), "30/1/2004"},
        ColumnCase{"DayHugeExponent", varnex::kChkCD1, 2005, With(&R::dayOfYear, "3E99"),
                   "9199999999999999666/13/2005"},
        ColumnCase{"Day400", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0400"), "66/13/2005"},
        ColumnCase{"Day9999", varnex::kChkCD1, 2004, With(&R::dayOfYear, "9999"), "9664/13/2004"},
        // A header of day 2 of 2006: a later record day stays in the header year.
        ColumnCase{"LaterThanLabel", varnex::kChkCD1, 2006, With(&R::dayOfYear, "0365"),
                   "31/12/2006"},
        ColumnCase{"TimeKeepsZeros", varnex::kChkCT1, 2005, With(&R::time, "000509"), "00:05:09"},
        ColumnCase{"TimeUnchecked", varnex::kChkCT1, 2005, With(&R::time, "1A2B3C"), "1A:2B:3C"},
        ColumnCase{"CircuitAllFiller", varnex::kChkID1, 2005, With(&R::circuit, "FFFFFFFFFF"),
                   "          "},
        ColumnCase{"CircuitInnerFiller", varnex::kChkID1, 2005, With(&R::circuit, "12F4FFFF56"),
                   "12 4    56"},
        ColumnCase{"HeadFunctionFF", varnex::kChkHFT1, 2005, With(&R::functionType, "FF"), " 255 "},
        ColumnCase{"HeadEntity00", varnex::kChkHET1, 2005, With(&R::entityType, "00"), " 0 "},
        ColumnCase{"Counter1Max", varnex::kChkCntr1, 2005, With(&R::counter1, "FFFFFF"),
                   " 16777215 "},
        ColumnCase{"Counter2", varnex::kChkCntr2, 2005, With(&R::counter2, "ABCDEF"), " 11259375 "},
        ColumnCase{"Counter3", varnex::kChkCntr3, 2005, With(&R::counter3, "000100"), " 256 "},
        ColumnCase{"Counter4", varnex::kChkCntr4, 2005, With(&R::counter4, "800000"), " 8388608 "},
        ColumnCase{"ExtraExample", varnex::kChkADInfo, 2005, WithExtra("07D5", "0071"),
                   "2005-03-17"},
        ColumnCase{"ExtraTen", varnex::kChkADInfo, 2005, WithExtra("07D5", "0149"), "2005-10-09"},
        ColumnCase{"ExtraOneOne", varnex::kChkADInfo, 2005, WithExtra("07D5", "0021"),
                   "2005-01-01"},
        ColumnCase{"ExtraZero", varnex::kChkADInfo, 2005, WithExtra("07D5", "0000"), "2005-00-00"},
        ColumnCase{"ExtraHigh", varnex::kChkADInfo, 2005, WithExtra("FFFF", "FFFF"),
                   "65535-2047-31"}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

// The tools' forms: a CSV header row and lines of the items without their padding (a number
// without its sign position and space, a circuit cut at its first filler); JSON lines of the
// same items after their keys, numbers as numbers. In both the date is YYYY-MM-DD when it is a
// date of the header year and as printed otherwise. Every record line of both forms, no column too.
TEST(TaxilBodyTest, CsvAndJsonLinesOfTheItemsWithoutTheirPadding) {
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    varnex::ToolForm form;
    std::vector<int> columns;
    std::string report;
  };
  const std::string csvLine = "17,2,2005-03-05,09:30:15,1234,258,10,0,100000,2005-03-17\r\n";
  const std::string jsonLine =
      R"({"HEAD_FN":17,"HEAD_ENTY":2,"DATE":"2005-03-05","TIME":"09:30:15","CIRCUIT_ID":"1234",)"
      R"("COUNTER_1":258,"COUNTER_2":10,"COUNTER_3":0,"COUNTER_4":100000,)"
      R"("EXTRA_INFO":"2005-03-17"})"
      "\n";
  const std::vector<Case> cases = {
      {varnex::ToolForm::Csv, all,
       "HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,COUNTER_4,"
       "EXTRA_INFO\r\n" +
           csvLine + csvLine},
      {varnex::ToolForm::JsonLines, all, jsonLine + jsonLine},
      {varnex::ToolForm::Csv,
       {varnex::kChkCntr4, varnex::kChkCD1},
       "DATE,COUNTER_4\r\n2005-03-05,100000\r\n2005-03-05,100000\r\n"},
      {varnex::ToolForm::JsonLines,
       {varnex::kChkCntr4, varnex::kChkCD1},
       "{\"DATE\":\"2005-03-05\",\"COUNTER_4\":100000}\n{\"DATE\":\"2005-03-05\",\"COUNTER_4\":"
       "100000}\n"},
      {varnex::ToolForm::Csv, {}, "\r\n\r\n\r\n"},
      {varnex::ToolForm::JsonLines, {}, "{}\n{}\n"},
  };
  for (const Case& c : cases) {
    Body body;
    body.state.toolForm = c.form;
    body.Only(c.columns);
    EXPECT_EQ(body.Run({kExample, kExample}), c.report);
    EXPECT_EQ(body.written, 2);
  }
}

struct ToolColumnCase {
  const char* name;
  int column;
  int takenYear;
  TaxilRecordSpec record;
  const char* csv;   // the CSV item
  const char* json;  // the JSON value
};

class TaxilToolColumnTest : public ::testing::TestWithParam<ToolColumnCase> {};

TEST_P(TaxilToolColumnTest, WritesTheItem) {
  const ToolColumnCase& c = GetParam();
  const std::string name = ModTaxil::kTaxilColumnNames[c.column];
  for (const varnex::ToolForm form : {varnex::ToolForm::Csv, varnex::ToolForm::JsonLines}) {
    Body body;
    body.state.takenYear = c.takenYear;
    body.state.toolForm = form;
    body.Only({c.column});
    EXPECT_EQ(body.Run({c.record}), form == varnex::ToolForm::Csv
                                        ? name + kCrLf + c.csv + kCrLf
                                        : "{\"" + name + "\":" + c.json + "}\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, TaxilToolColumnTest,
    ::testing::Values(ToolColumnCase{"Day64", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0064"),
                                     "2005-03-05", "\"2005-03-05\""},
                      ToolColumnCase{"Day60Leap", varnex::kChkCD1, 2004,
                                     With(&R::dayOfYear, "0060"), "2004-02-29", "\"2004-02-29\""},
                      ToolColumnCase{"Day366Leap", varnex::kChkCD1, 2004,
                                     With(&R::dayOfYear, "0366"), "2004-12-31", "\"2004-12-31\""},
                      ToolColumnCase{"Day366", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0366"),
                                     "32/13/2005", "\"32/13/2005\""},
                      ToolColumnCase{"Day0", varnex::kChkCD1, 2005, With(&R::dayOfYear, "0000"),
                                     "0/1/2005", "\"0/1/2005\""},
                      ToolColumnCase{"DayExponent", varnex::kChkCD1, 2005,
                                     With(&R::dayOfYear, "1E03"), "666/13/2005", "\"666/13/2005\""},
                      ToolColumnCase{"TimeUnchecked", varnex::kChkCT1, 2005,
                                     With(&R::time, "1A2B3C"), "1A:2B:3C", "\"1A:2B:3C\""},
                      ToolColumnCase{"CircuitAllFiller", varnex::kChkID1, 2005,
                                     With(&R::circuit, "FFFFFFFFFF"), "", "\"\""},
                      ToolColumnCase{"CircuitInnerFiller", varnex::kChkID1, 2005,
                                     With(&R::circuit, "12F4FFFF56"), "12", "\"12\""},
                      ToolColumnCase{"CircuitWhole", varnex::kChkID1, 2005,
                                     With(&R::circuit, "0123456789"), "0123456789",
                                     "\"0123456789\""},
                      ToolColumnCase{"HeadFunctionFF", varnex::kChkHFT1, 2005,
                                     With(&R::functionType, "FF"), "255", "255"},
                      ToolColumnCase{"HeadEntity00", varnex::kChkHET1, 2005,
                                     With(&R::entityType, "00"), "0", "0"},
                      ToolColumnCase{"Counter1Max", varnex::kChkCntr1, 2005,
                                     With(&R::counter1, "FFFFFF"), "16777215", "16777215"},
                      ToolColumnCase{"Counter3Zero", varnex::kChkCntr3, 2005,
                                     With(&R::counter3, "000000"), "0", "0"},
                      ToolColumnCase{"ExtraHigh", varnex::kChkADInfo, 2005,
                                     WithExtra("FFFF", "FFFF"), "65535-2047-31",
                                     "\"65535-2047-31\""}),
    [](const ::testing::TestParamInfo<ToolColumnCase>& info) { return info.param.name; });

// Records of different days, in runs and interleaved, each dated by its own day digits.
TEST(TaxilBodyTest, EachRecordIsDatedByItsOwnDayDigits) {
  const std::vector<std::pair<const char*, const char*>> days = {
      {"0064", "5/3/2005"},   {"0064", "5/3/2005"},    {"0001", "1/1/2005"},
      {"0064", "5/3/2005"},   {"01A0", "1/1/2005"},    {"0001", "1/1/2005"},
      {"0400", "66/13/2005"}, {"1E03", "666/13/2005"}, {"0365", "31/12/2005"},
      {"0400", "66/13/2005"}, {"0064", "5/3/2005"}};
  std::vector<TaxilRecordSpec> records;
  std::string expected = Line(Zoned("DATE")) + kCrLf;
  for (const auto& [digits, date] : days) {
    records.push_back(With(&R::dayOfYear, digits));
    expected += Line(Zoned(date));
  }
  Body body;
  body.Only({varnex::kChkCD1});
  EXPECT_EQ(body.Run(records), expected);
}

// Only 32 bytes of 0x40 end the records: a record of 0x40 in some bytes is a record, and the
// end marker ends them even when records follow it in the block.
TEST(TaxilBodyTest, OnlyTheWholeEndMarkerEndsTheRecords) {
  std::string almost = TaxilEndMarker();
  almost[31] = '\x41';
  std::string someBytes = kExample.Bytes();
  someBytes.replace(0, 4, "\x40\x40\x40\x40");
  TaxilFileSpec spec;
  spec.endMarker = false;
  const std::string file =
      BuildTaxilFileOfBytes(spec, {almost, someBytes, TaxilEndMarker(), kExample.Bytes()});

  Body body;
  body.Only({varnex::kChkHFT1, varnex::kChkHET1, varnex::kChkID1, varnex::kChkADInfo});
  EXPECT_EQ(
      body.Run(file),
      Line(Zoned("HEAD_FN") + Zoned("HEAD_ENTY") + Zoned("CIRCUIT_ID") + Zoned("EXTRA_INFO")) +
          kCrLf +
          Line(Zoned(" 64 ") + Zoned(" 64 ") + Zoned("4040404040") + Zoned("16448-514-01")) +
          Line(Zoned(" 64 ") + Zoned(" 64 ") + Zoned("1234      ") + Zoned("2005-03-17")));
  EXPECT_EQ(body.written, 2);
}

// A file cut before its end marker ends the records at its last whole record; the cut record
// and anything beyond the file are not written.
struct CutCase {
  const char* name;
  int records;      // records built, without an end marker
  std::size_t cut;  // bytes kept of the file; 0 keeps the whole block
  int expected;
};

class TaxilCutFileTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(TaxilCutFileTest, EndsAtTheEndOfTheFile) {
  const CutCase& c = GetParam();
  TaxilFileSpec spec;
  spec.endMarker = false;
  std::string file = BuildTaxilFile(spec, std::vector<TaxilRecordSpec>(c.records, kExample));
  if (c.cut != 0)
    file.resize(c.cut);

  Body body;
  body.Only({varnex::kChkCD1});
  std::string expected = Line(Zoned("DATE")) + kCrLf;
  for (int i = 0; i < c.expected; ++i)
    expected += Line(Zoned("5/3/2005"));
  EXPECT_EQ(body.Run(file), expected);
  EXPECT_EQ(body.written, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, TaxilCutFileTest,
    ::testing::Values(CutCase{"LabelOnly", 1, 960, 0}, CutCase{"InsideFirstRecord", 1, 990, 0},
                      CutCase{"AfterTwoRecords", 3, 960 + 64, 2},
                      CutCase{"InsideThirdRecord", 3, 960 + 64 + 31, 2},
                      CutCase{"EndOfBlockZero", 63, 928 + 2048, 63},
                      CutCase{"InsideTheGap", 64, 928 + 2048 + 2, 63},
                      CutCase{"InsideNextHeader", 64, 928 + 2052 + 31, 63},
                      CutCase{"FirstRecordOfBlockOne", 64, 928 + 2052 + 64, 64}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// Without an end marker the builder fills the block with zero records: no metering entries, they
// are read and counted as blank, never written.
TEST(TaxilBodyTest, BlankRecordsUpToTheEndOfTheFileAreNotWritten) {
  TaxilFileSpec spec;
  spec.endMarker = false;
  Body body;
  body.Only({varnex::kChkCntr1});
  std::string file = BuildTaxilFile(spec, {kExample, kExample});
  file.replace(960 + 32, 32, std::string(32, '\xFF'));  // the second record erased to FF
  const std::string report = body.Run(file);
  EXPECT_EQ(body.written, 1);
  EXPECT_EQ(body.state.counts.recordsBlank, 62);
  EXPECT_FALSE(body.state.counts.endMarkerMet);
  EXPECT_EQ(report.substr(report.size() - 16), Line(Zoned(" 258 ")));
}

TEST(TaxilBodyTest, WriteErrorOfTheReportFailsTheBodyNamingTheReport) {
  Body body;
  WriteFileBytes(body.dir.File("in.dat"),
                 BuildTaxilFile(TaxilFileSpec{}, std::vector<TaxilRecordSpec>(5000, kExample)));
  ASSERT_TRUE(body.state.inputFileNo.Open(body.dir.File("in.dat")).ok());
  ASSERT_TRUE(body.state.outputFileNo.Open("/dev/full", varnex::TextWriter::Mode::Output).ok());
  const varnex::Status status = ModTaxil::WriteTaxilBody(body.state, body.written);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.path(), "/dev/full");
  EXPECT_LT(body.written, 5000);
  static_cast<void>(body.state.outputFileNo.Close());
}

}  // namespace
