// The pieces of an output text file, compared byte for byte: the report header block, the
// field list, the column-name line and the record line in both forms, and in the tools' forms.
#include "detail/output_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tool_forms.h"
#include "detail/call_record.h"
#include "detail/extraction_run.h"
#include "detail/record_fields.h"
#include "support/call_record_oracle.h"
#include "support/detail_expectations.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::CheckState;
using varnex::switch_files::CallRecordSpec;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::TestBench;

// A run state whose output goes to a fresh file; Written() closes it and gives its bytes.
struct Output {
  // Declared before the bench, so that the bench with its open writer is destroyed first and the
  // folder last.
  TempDir dir;
  TestBench bench;
  // Refers into `bench`, so it must stay declared after it.
  varnex::RunState& state = bench.state;
  // A failed open is reported here and the test goes on, so the comparison of the bytes fails as
  // well.
  Output() {
    const varnex::Status opened =
        state.outputFileNo.Open(dir.File("out.txt"), varnex::TextWriter::Mode::Output);
    EXPECT_TRUE(opened.ok());
  }
  // Closes before reading, because lines still held by the writer would be missing from the bytes,
  // and because a write that failed late shows in the status of the close. Call it once, after the
  // last line.
  std::string Written() {
    const varnex::Status closed = state.outputFileNo.Close();
    EXPECT_TRUE(closed.ok()) << closed.reason();
    return ReadFileBytes(dir.File("out.txt"));
  }
  // Makes `boxes` the whole selection and rebuilds the field list from it. The record lines follow
  // the list and not the boxes, so setting boxes without rebuilding would leave the earlier fields
  // in place.
  void Check(const std::vector<int>& boxes) {
    // A new bench starts with eight boxes checked; without this they would join the ones asked
    // for.
    state.window.optData.fill(CheckState::Unchecked);
    for (const int box : boxes)
      state.window.optData[box] = CheckState::Checked;
    Modmain::BuildFieldList(state);
  }
};

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Labels are filled to 32 characters before the colon, and nine spaces follow it. Time parts are
// plain numbers, so 14, 5 and 7 give "14:5:7", and the date has spaces around its year. Two empty
// lines close the block.
TEST(ReportHeader, HeaderBlockOfATakenFileByteForByte) {
  Output out;
  out.state.takenDay = 9;
  out.state.takenMonth = 10;
  out.state.takenYear = 2005;
  out.state.takenHour = 14;
  out.state.takenMinute = 5;
  out.state.takenSecond = 7;
  out.state.volumeName = "Un Known";
  out.state.idficName = "Un Known";
  out.state.reportType = "Detail Billing";
  out.state.fromDisk = "A1";
  Modmain::WriteReportHeader(out.state);
  EXPECT_EQ(out.Written(),
            "REPORT TAKEN   ON               :         9/10/ 2005 \r\n"
            "REPORT TAKEN TIME               :         14:5:7\r\n"
            "VOLUME NAME (VOL)               :         Un Known\r\n"
            "FILE NAME (IDFIC)               :         Un Known\r\n"
            "REPORT TYPE                     :         Detail Billing\r\n"
            "REPORT TAKEN FROM DISK          :         A1\r\n"
            "\r\n"
            "\r\n");
}

// The time and the names are left as a new bench has them: zeros print as "0:0:0", and an empty
// name still leaves its label, colon and nine spaces, trailing spaces included.
TEST(ReportHeader, MidnightAndEmptyNamesAreNotPadded) {
  Output out;
  out.state.takenDay = 1;
  out.state.takenMonth = 1;
  out.state.takenYear = 2000;
  Modmain::WriteReportHeader(out.state);
  const std::string gap = Spaces(9);
  EXPECT_EQ(out.Written(), "REPORT TAKEN   ON               :" + gap + "1/1/ 2000 \r\n" +
                               "REPORT TAKEN TIME               :" + gap + "0:0:0\r\n" +
                               "VOLUME NAME (VOL)               :" + gap + "\r\n" +
                               "FILE NAME (IDFIC)               :" + gap + "\r\n" +
                               "REPORT TYPE                     :" + gap + "\r\n" +
                               "REPORT TAKEN FROM DISK          :" + gap + "\r\n\r\n\r\n");
}

// The list follows the box numbers and not the order of checking: 15, 1, 8 gives 1, 8, 15. A
// greyed box does not count as checked, so 4 and 5 checked with 6 and 7 greyed gives just 4 and 5.
TEST(FieldList, CheckedBoxesInAscendingOrder) {
  struct Case {
    std::vector<int> checked;
    std::vector<int> greyed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{18}, {}, {18}},
      {{15, 1, 8}, {}, {1, 8, 15}},
      {{4, 5}, {6, 7}, {4, 5}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       {},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
  };
  for (const Case& c : cases) {
    TestBench bench;
    bench.state.window.optData.fill(CheckState::Unchecked);
    for (const int box : c.checked)
      bench.state.window.optData[box] = CheckState::Checked;
    for (const int box : c.greyed)
      bench.state.window.optData[box] = CheckState::Greyed;
    bench.state.fieldList.fill(99);  // entries from an earlier run
    Modmain::BuildFieldList(bench.state);
    // The count tells which entries are valid. What lies beyond it is not compared, so readers of
    // the list must stop at `fieldCount`.
    ASSERT_EQ(bench.state.fieldCount, static_cast<int>(c.expected.size()));
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      // The list is counted from 1, the expected vector from 0.
      EXPECT_EQ(bench.state.fieldList[k + 1], c.expected[k]) << "entry " << k + 1;
    }
  }
}

// Pins the selection that other tests take over by calling BuildFieldList on a new bench without
// touching the boxes.
TEST(FieldList, StartUpBoxes) {
  TestBench bench;
  Modmain::BuildFieldList(bench.state);
  ASSERT_EQ(bench.state.fieldCount, 8);
  const int expected[] = {4, 5, 6, 8, 12, 13, 14, 15};
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(bench.state.fieldList[k + 1], expected[k]);
}

// The boxes are set by hand and no field list is built beforehand, so the names have to come out
// right from the boxes alone. An empty line follows the names, even when no box is checked.
TEST(ColumnNames, LinesOfTheCheckedBoxes) {
  struct Case {
    const char* name;
    std::vector<int> boxes;
    std::string expected;
  };
  const std::string startUp =
      "DATE          TIME          CALLIN_ID     DIALLED_DIGITS              DURATION      UNITS"
      "         OTGP_ID       ITGP_ID       ";
  const Case cases[] = {
      {"start-up boxes, 126 characters", {4, 5, 6, 8, 12, 13, 14, 15}, startUp + "\r\n\r\n"},
      {"no box", {}, "\r\n\r\n"},
      {"dialled digits last keeps its zone advance",
       {4, 8},
       "DATE" + Spaces(10) + "DIALLED_DIGITS" + Spaces(14) + "\r\n\r\n"},
      {"one name", {18}, "OPTR_CLS" + Spaces(6) + "\r\n\r\n"},
  };
  // Names stand in zones of 14 characters. DIALLED_DIGITS fills its zone exactly and so takes a
  // second one: seven names of 14 and one of 28 make 126.
  ASSERT_EQ(startUp.size(), 126u);
  for (const Case& c : cases) {
    Output out;
    out.state.window.optData.fill(CheckState::Unchecked);
    for (const int box : c.boxes)
      out.state.window.optData[box] = CheckState::Checked;
    Modmain::WriteColumnNames(out.state);
    EXPECT_EQ(out.Written(), c.expected) << c.name;
  }
}

// The worked record: 2005-10-9 14:05:07, calling 2345678, dialled 0442345678, 120 seconds,
// 3 units, outgoing trunk 0012, incoming trunk 1234.
CallRecordSpec WorkedRecord() {
  CallRecordSpec r;
  // Days are counted from 1 January as 1. The first nine months of 2005 have 273 days, so day 282
  // is 9 October.
  r.dayOfYear = "0282";
  r.time = "140507";
  // The F digits are filler: seven digits count here, and the other three print as spaces in the
  // fixed form and not at all in the delimited one.
  r.callingNumber = "2345678FFF";
  r.incomingTrunk = "1234FFFFFF";
  r.dialledDigits = "0442345678FFFFFFFF";
  // Read as a hexadecimal number, unlike the day: 7 * 16 + 8 = 120 seconds.
  r.duration = "0078";
  r.units = "000003";
  r.outgoingTrunk = "0012";
  return r;
}

// The record's bytes as the walk hands them on, with the bytes a decoder may read past them.
std::string RecordBytes(const CallRecordSpec& record) {
  std::string bytes = record.Bytes();
  // The added bytes are zeros. Without them a decoder that reads beyond the record would leave the
  // string's storage.
  bytes.resize(bytes.size() + Modmain::kRecordReadPast);
  return bytes;
}

// The pointer is good only while the string lives and is not changed, so callers that use it in
// more than one statement keep the bytes in a named string.
const std::uint8_t* BytesOf(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The line of `record` into the run's output file, as the walk writes it, with the context and
// scratch of a run that starts now.
void WriteLine(varnex::RunState& state, const CallRecordSpec& record) {
  const Modmain::WalkContext context = Modmain::WalkContextOf(state);
  Modmain::RecordScratch scratch(context);
  Modmain::PutRecordLine(state.outputFileNo, context, scratch, BytesOf(RecordBytes(record)));
}

// The record as the oracle decodes it, for a run that is not selecting.
varnex::testing::DecodedCall Decoded(const varnex::RunState& state, const CallRecordSpec& record) {
  varnex::testing::DecodedCall call;
  varnex::testing::DecodeRecordHex(call, record.Hex(), varnex::testing::DecodeOptionsOf(state, 0));
  return call;
}

// Zone by zone: date, time and calling number take 14 each, the dialled digits 28 because their
// text is 18 wide with its filler, duration, units and outgoing trunk 14 each, and the last trunk
// its own 10 characters. That is 42 + 28 + 42 + 10 = 122.
const std::string kWorkedFixedLine =
    "2005-10-9     14:05:07      2345678       0442345678                  120           3"
    "             0012          1234      ";

TEST(RecordLine, WorkedRecordWrittenInBothFormsAsTheOraclePrintsIt) {
  ASSERT_EQ(kWorkedFixedLine.size(), 122u);
  for (const bool delimited : {false, true}) {
    Output out;
    out.state.options.delimited = delimited;
    out.state.delimiter = ",";
    out.state.takenYear = 2005;
    out.state.takenDayOfYear = 282;
    out.state.blockCount = 1;
    Modmain::BuildFieldList(out.state);  // the start-up boxes
    WriteLine(out.state, WorkedRecord());
    varnex::testing::PrintDecodedFields(out.state, Decoded(out.state, WorkedRecord()));
    EXPECT_EQ(out.state.outputFileNo.lines(), 0);  // counted once they reach the file
    const std::string line = delimited ? "2005-10-9,14:05:07,2345678,0442345678,120,3,0012,1234\r\n"
                                       : kWorkedFixedLine + "\r\n";
    EXPECT_EQ(out.Written(), line + line);
    EXPECT_EQ(out.state.outputFileNo.lines(), 1);  // the oracle's line is no record line
  }
}

TEST(RecordLine, FieldListsAndFieldTexts) {
  struct Case {
    const char* name;
    bool delimited;
    const char* delimiter;
    std::vector<int> boxes;
    std::function<void(CallRecordSpec&)> setFields;
    std::function<std::string()> expected;
  };
  const auto none = [](CallRecordSpec&) {};
  const auto text = [](std::string line) { return [line] { return line; }; };
  // A day of the year 200000 (BCD 2E05) dates 2004-13-199665: a text of one whole zone.
  const auto longDate = [] { return std::string(Modmain::RecordDate(0x2E05, 2005, 282).view()); };
  const Case cases[] = {
      {"fixed, empty field list", false, ",", {}, none, text("\r\n")},
      {"delimited, empty field list", true, ",", {}, none, text("\r\n")},
      {"delimited, one field has no delimiter", true, ",", {5}, none, text("14:05:07\r\n")},
      {"delimited, empty last field ends in the delimiter",
       true,
       ",",
       {5, 14},
       [](CallRecordSpec& r) { r.outgoingTrunk = "FFFF"; },
       text("14:05:07,\r\n")},
      {"delimited, empty middle field",
       true,
       ",",
       {15, 14, 4},
       [](CallRecordSpec& r) { r.outgoingTrunk = "FFFF"; },
       text("2005-10-9,,1234\r\n")},
      {"delimited, typed delimiter as it stands",
       true,
       " | ",
       {4, 5, 12},
       none,
       text("2005-10-9 | 14:05:07 | 120\r\n")},
      {"delimited, no delimiter", true, "", {4, 5, 12}, none, text("2005-10-914:05:07120\r\n")},
      {"fixed, dialled digits last",
       false,
       ",",
       {5, 8},
       none,
       text("14:05:07" + Spaces(6) + "0442345678" + Spaces(8) + "\r\n")},
      {"fixed, a value that fills its zone gets a whole zone more",
       false,
       ",",
       {4, 5},
       [](CallRecordSpec& r) { r.dayOfYear = "2E05"; },
       [longDate] { return longDate() + Spaces(14) + "14:05:07\r\n"; }},
  };
  ASSERT_EQ(longDate().size(), 14u);
  for (const Case& c : cases) {
    Output out;
    out.state.options.delimited = c.delimited;
    out.state.delimiter = c.delimiter;
    out.state.takenYear = 2005;
    out.state.takenDayOfYear = 282;
    out.Check(c.boxes);
    CallRecordSpec record = WorkedRecord();
    c.setFields(record);
    WriteLine(out.state, record);
    EXPECT_EQ(out.Written(), c.expected()) << c.name;
    EXPECT_EQ(out.state.outputFileNo.lines(), 1) << c.name;
  }
}

TEST(RecordLine, ColumnsOfRecordLinesLineUpWithTheColumnNames) {
  Output out;
  out.state.takenYear = 2005;
  out.state.takenDayOfYear = 282;
  out.Check({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  Modmain::WriteColumnNames(out.state);
  WriteLine(out.state, WorkedRecord());
  const varnex::testing::DecodedCall call = Decoded(out.state, WorkedRecord());
  const std::string text = out.Written();
  const std::size_t namesEnd = text.find("\r\n");
  const std::string names = text.substr(0, namesEnd);
  const std::string record = text.substr(namesEnd + 4, text.size() - namesEnd - 6);
  ASSERT_EQ(text.substr(namesEnd, 4), "\r\n\r\n");
  // Every name and every value begins at the same zone start.
  std::size_t column = 0;
  for (int i = 1; i <= varnex::kFieldCount; ++i) {
    const std::string name = Modmain::kColumnNames[i];
    EXPECT_EQ(names.substr(column, name.size()), name) << name;
    const std::string& value = call.fields[static_cast<std::size_t>(i)];
    EXPECT_EQ(record.substr(column, value.size()), value) << name;
    column += value.size() < 14 && name.size() < 14 ? 14 : 28;
  }
  EXPECT_EQ(record.size(), column - 14 + call.fields[18].size());
}

// Records of sound digits, filler and damaged nibbles, some with swapped function types and
// days of the year in 0000-0399, each followed by the bytes a decoder may read past it.
std::vector<std::string> RandomRecords() {
  // The fixed seed gives the same records on each run of a build, so a failure can be repeated.
  std::mt19937 random(7);
  // Kind 0 gives any nibble from 0 to 15, kind 1 a decimal digit or filler, and kind 2 a value
  // from 10 to 15, which is never a decimal digit.
  const auto nibble = [&random](int kind) {
    // Filler stands twice among twelve entries, so about one nibble in six is F.
    const int digits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 15};
    if (kind == 0)
      return static_cast<int>(random() % 16);
    if (kind == 1)
      return digits[random() % 12];
    return static_cast<int>(10 + random() % 6);
  };
  std::vector<std::string> records;
  for (int n = 0; n < 300; ++n) {
    // The bytes after the record keep this value and are not zero, so a decoder that reads them
    // sees something other than an empty tail.
    std::string bytes(Modmain::kRecordSize + Modmain::kRecordReadPast, '\xEE');
    const int kind = n % 3;
    for (int i = 0; i < Modmain::kRecordSize; ++i)
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(nibble(kind) << 4 | nibble(kind));
    if (n % 4 == 0)
      bytes[0] = n % 8 == 0 ? '\x30' : '\x10';  // calling number and trunk swapped
    if (n % 5 == 0) {
      // Bytes 3 and 4 hold the day as four digits: 3 and then hexadecimal 82 is day 382. The range
      // thus includes 0000 and days beyond the end of a year.
      bytes[3] = static_cast<char>(random() % 4);  // a day of the year in 0000-0399
      bytes[4] = static_cast<char>((random() % 10) << 4 | random() % 10);
    }
    records.push_back(bytes);
  }
  return records;
}

// No field, every field, the start-up fields and each field alone.
std::vector<std::vector<int>> FieldSets() {
  // Keep the fields of each set in ascending order: the JSON test compares the k-th key of a line
  // with the k-th field of the set, and lines are written in that order.
  std::vector<std::vector<int>> fieldSets = {
      {},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
      {4, 5, 6, 8, 12, 13, 14, 15}};
  for (int field = 1; field <= varnex::kFieldCount; ++field)
    fieldSets.push_back({field});
  return fieldSets;
}

// The walk puts each line's fields straight from the record bytes; the same record decoded by the
// oracle into its fields and printed item by item gives the same line, whatever the bytes (sound
// digits, filler, damaged nibbles, swapped function types), the fields, the line form and the
// delimiter (one too long to compose in one go included).
TEST(RecordLine, LinesFromTheRecordBytesAreTheDecodedFieldsPrinted) {
  TempDir dir;
  TestBench bench;
  varnex::RunState& state = bench.state;
  state.takenYear = 2005;
  state.takenDayOfYear = 250;
  state.blockCount = 2;  // block 0: no end of data
  varnex::TextWriter fromBytes;
  ASSERT_TRUE(fromBytes.Open(dir.File("bytes.txt"), varnex::TextWriter::Mode::Output).ok());
  ASSERT_TRUE(
      state.outputFileNo.Open(dir.File("fields.txt"), varnex::TextWriter::Mode::Output).ok());

  const std::vector<std::string> records = RandomRecords();
  const std::vector<std::vector<int>> fieldSets = FieldSets();
  for (const bool delimited : {false, true}) {
    for (const std::string& delimiter :
         {std::string(","), std::string(), std::string("ab"), std::string(70, '|')}) {
      if (!delimited && delimiter != ",")
        continue;
      state.options.delimited = delimited;
      state.delimiter = delimiter;
      for (const std::vector<int>& fields : fieldSets) {
        state.window.optData.fill(CheckState::Unchecked);
        for (const int field : fields)
          state.window.optData[field] = CheckState::Checked;
        Modmain::BuildFieldList(state);
        const Modmain::WalkContext context = Modmain::WalkContextOf(state);
        Modmain::RecordScratch scratch(context);
        varnex::testing::DecodedCall call;
        for (const std::string& bytes : records) {
          const std::uint8_t* const record = BytesOf(bytes);
          varnex::testing::DecodeRecordHex(call, varnex::testing::RecordHex(record),
                                           varnex::testing::DecodeOptionsOf(state, 0));
          varnex::testing::PrintDecodedFields(state, call);
          Modmain::PutRecordLine(fromBytes, context, scratch, record);
        }
      }
    }
  }
  ASSERT_TRUE(state.outputFileNo.Close().ok());
  ASSERT_TRUE(fromBytes.Close().ok());
  const std::string expected = ReadFileBytes(dir.File("fields.txt"));
  EXPECT_GT(expected.size(), 500000u);
  EXPECT_EQ(ReadFileBytes(dir.File("bytes.txt")), expected);
}

// The lines of the tools' forms from the same bytes: a CSV line is the delimited line of the
// fields joined by commas, none of them quoted; a JSON line is an object a JSON parser reads,
// its keys the column names in line order, each number a JSON number and every other field the
// string of its delimited text. In both the call date is YYYY-MM-DD when it is a date of its
// year.
TEST(RecordLine, CsvAndJsonLinesHoldTheDelimitedFields) {
  TempDir dir;
  TestBench bench;
  varnex::RunState& state = bench.state;
  state.takenYear = 2005;
  state.takenDayOfYear = 250;
  state.options.delimited = true;
  state.delimiter.assign(1, ',');
  const std::vector<std::string> records = RandomRecords();
  // The lines of every record in the form of `tool`, the fields of the boxes as they are.
  const auto lines = [&](varnex::ToolForm tool) {
    state.toolForm = tool;
    const std::string path = dir.File("lines.txt");
    EXPECT_TRUE(state.outputFileNo.Open(path, varnex::TextWriter::Mode::Output).ok());
    const Modmain::WalkContext context = Modmain::WalkContextOf(state);
    Modmain::RecordScratch scratch(context);
    for (const std::string& bytes : records)
      Modmain::PutRecordLine(state.outputFileNo, context, scratch, BytesOf(bytes));
    EXPECT_TRUE(state.outputFileNo.Close().ok());
    return ReadFileBytes(path);
  };
  const auto split = [](const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find(separator, start);
      parts.push_back(text.substr(start, end - start));
      if (end == std::string::npos)
        return parts;
      start = end + separator.size();
    }
  };
  const auto jsonDate = [](const std::string& printed) {
    long long year = 0, month = 0, day = 0;
    EXPECT_EQ(std::sscanf(printed.c_str(), "%lld-%lld-%lld", &year, &month, &day), 3) << printed;
    return varnex::IsoDate(year, month, day).value_or(printed);
  };

  for (const std::vector<int>& fields : FieldSets()) {
    state.window.optData.fill(CheckState::Unchecked);
    for (const int field : fields)
      state.window.optData[field] = CheckState::Checked;
    Modmain::BuildFieldList(state);
    const std::string delimited = lines(varnex::ToolForm::None);
    const std::string csv = lines(varnex::ToolForm::Csv);
    const std::string json = lines(varnex::ToolForm::JsonLines);
    EXPECT_EQ(json.find('\r'), std::string::npos);

    const std::vector<std::string> delimitedLines = split(delimited, "\r\n");
    const std::vector<std::string> csvLines = split(csv, "\r\n");
    const std::vector<std::string> jsonLines = split(json, "\n");
    ASSERT_EQ(jsonLines.size(), records.size() + 1);  // the last line ends the file
    ASSERT_EQ(delimitedLines.size(), records.size() + 1);
    ASSERT_EQ(csvLines.size(), records.size() + 1);
    for (std::size_t n = 0; n < records.size(); ++n) {
      const std::vector<std::string> texts = split(delimitedLines[n], ",");
      const std::vector<std::string> csvTexts = split(csvLines[n], ",");
      ASSERT_EQ(csvTexts.size(), texts.size()) << csvLines[n];
      const auto object = nlohmann::ordered_json::parse(jsonLines[n]);
      ASSERT_TRUE(object.is_object()) << jsonLines[n];
      ASSERT_EQ(object.size(), fields.size()) << jsonLines[n];
      ASSERT_EQ(texts.size(), fields.empty() ? 1 : fields.size()) << delimitedLines[n];
      std::size_t k = 0;
      for (const auto& [key, value] : object.items()) {
        const int field = fields[k];
        const std::string& text = texts[k];
        EXPECT_EQ(csvTexts[k++], field == varnex::kDateField ? jsonDate(text) : text)
            << csvLines[n];
        EXPECT_EQ(key, Modmain::kColumnNames[field]);
        if (varnex::CallFieldRule(field).kind == varnex::FieldKind::Number) {
          EXPECT_TRUE(value.is_number_unsigned()) << jsonLines[n];
          EXPECT_EQ(value.dump(), text) << jsonLines[n];
        } else {
          ASSERT_TRUE(value.is_string()) << jsonLines[n];
          EXPECT_EQ(value.get<std::string>(), field == varnex::kDateField ? jsonDate(text) : text);
        }
      }
    }
  }
}

}  // namespace
