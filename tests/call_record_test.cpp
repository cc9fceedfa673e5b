// Call record decoding: what each record is to the walk (a call, selected or not, with its date
// key; filler; a bad sector; the end of the data), and the text of every field as the line
// writer puts it: the filler cleaning of both line forms, the trunk swap of function types 30
// and 10, the record date, the number filters on the raw digits.
#include "detail/call_record.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::switch_files::CallRecordSpec;
using varnex::testing::TestBench;

using Fields = std::array<std::string, varnex::kFieldCount + 1>;

// A record whose every field holds a different value, so a slice taken from the wrong digits
// shows.
CallRecordSpec DistinctRecord() {
  // Letters below F are mixed into the pairs so that a pair read as hexadecimal and one copied as
  // text give different results: 2A comes out as 42 in field 3, while the function type 11 stays
  // 11 rather than 17.
  CallRecordSpec r;
  r.functionType = "11";
  r.entityType = "1F";
  r.callingCategory = "2A";
  // Day 282 is not after the taken day 300 that Decoder sets, so the year stays 2005. September
  // ends on day 273, which leaves October 9.
  r.dayOfYear = "0282";
  r.time = "235958";
  r.callingNumber = "2345FFFFFF";
  // The F before the 5 tells the two cleanings apart: fixed width turns each F into a blank and
  // keeps the 5, delimited stops at the first F.
  r.incomingTrunk = "9876F5FFFF";
  r.dialledDigits = "0442345678FFFFFFFF";
  r.trafficType = "0B";
  r.serviceType = "0C";
  r.bearerCapacity = "0D";
  r.duration = "0E10";
  r.units = "000064";
  r.outgoingTrunk = "12FF";
  r.accessCount = "07";
  r.reserved = "FE";
  r.operatorId = "0A2B";
  r.operatorClass = "FF";
  return r;
}

// The record path of a run of five blocks taken on day 300 of 2005: a record's class, and the
// text of a field as the line of that field alone gives it.
struct Decoder {
  TestBench bench;
  varnex::RunState& state = bench.state;
  Decoder() {
    state.takenYear = 2005;
    state.takenDayOfYear = 300;
    state.blockCount = 5;
    state.delimiter.assign(1, ',');  // not from a literal: a false -Wrestrict of GCC 12 at -O3
  }
  static std::string Bytes(const CallRecordSpec& record) {
    std::string bytes = record.Bytes();
    bytes.resize(bytes.size() + Modmain::kRecordReadPast);
    return bytes;
  }
  Modmain::RecordClass Decode(const CallRecordSpec& record, std::int64_t blockIndex = 0) {
    const std::string bytes = Bytes(record);
    const Modmain::WalkContext context = Modmain::WalkContextOf(state);
    return Modmain::DecodeCallRecord(context, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     blockIndex == context.lastBlock);
  }
  std::string Field(const CallRecordSpec& record, int field) {
    state.window.optData.fill(varnex::CheckState::Unchecked);
    state.window.optData[field] = varnex::CheckState::Checked;
    Modmain::BuildFieldList(state);
    const Modmain::WalkContext context = Modmain::WalkContextOf(state);
    Modmain::RecordScratch scratch(context);
    std::string line(Modmain::RecordLineRoom(context), '\0');
    const std::string bytes = Bytes(record);
    const char* end = Modmain::WriteRecordLine(
        context, scratch, reinterpret_cast<const std::uint8_t*>(bytes.data()), line.data());
    line.resize(static_cast<std::size_t>(end - line.data()));
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    return line.substr(0, line.size() - 2);
  }
};

TEST(CallRecord, EveryFieldOfABuiltRecordInBothLineForms) {
  const Fields fixedWidth = {
      "",   "11", "31", "42",   "2005-10-9", "23:59:58", "2345      ", "7",   "0442345678        ",
      "11", "12", "13", "3600", "100",       "12  ",     "9876 5    ", "254", "0A-2B",
      "255"};
  Fields delimited = fixedWidth;
  delimited[6] = "2345";
  delimited[8] = "0442345678";
  delimited[14] = "12";
  delimited[15] = "9876";  // cut at the first F, the 5 after it dropped
  for (const bool isDelimited : {false, true}) {
    Decoder d;
    d.state.options.delimited = isDelimited;
    const Fields& expected = isDelimited ? delimited : fixedWidth;
    for (int i = 1; i <= varnex::kFieldCount; ++i) {
      EXPECT_EQ(d.Field(DistinctRecord(), i), expected[i])
          << "field " << i << (isDelimited ? " delimited" : " fixed");
    }
    const Modmain::RecordClass call = d.Decode(DistinctRecord(), 4);
    EXPECT_EQ(call.kind, Modmain::RecordKind::Call);
    EXPECT_TRUE(call.selected);
  }
}

TEST(CallRecord, NumberAndTextFieldsAsTheyStand) {
  struct Case {
    std::string CallRecordSpec::*place;
    const char* digits;
    int field;
    const char* expected;
  };
  const Case cases[] = {
      {&CallRecordSpec::duration, "FFFF", 12, "65535"},
      {&CallRecordSpec::duration, "8000", 12, "32768"},
      {&CallRecordSpec::duration, "0000", 12, "0"},
      {&CallRecordSpec::units, "FFFFFF", 13, "16777215"},
      {&CallRecordSpec::time, "2A0005", 5, "2A:00:05"},  // a damaged pair stays as it is
      {&CallRecordSpec::time, "093005", 5, "09:30:05"},
      {&CallRecordSpec::operatorId, "0102", 17, "01-02"},
      {&CallRecordSpec::functionType, "3A", 1, "3A"},
      {&CallRecordSpec::outgoingTrunk, "FFFF", 14, "    "},
  };
  for (const Case& c : cases) {
    Decoder d;
    CallRecordSpec record;
    record.*(c.place) = c.digits;
    EXPECT_EQ(d.Field(record, c.field), c.expected) << c.digits;
  }
}

TEST(CallRecord, FunctionTypes30And10SwapCallingNumberAndIncomingTrunk) {
  struct Case {
    const char* functionType;
    bool swapped;
  };
  const Case cases[] = {{"30", true},  {"10", true},  {"31", false}, {"01", false},
                        {"03", false}, {"11", false}, {"00", false}};
  for (const bool isDelimited : {false, true}) {
    for (const Case& c : cases) {
      Decoder d;
      d.state.options.delimited = isDelimited;
      CallRecordSpec record;
      record.functionType = c.functionType;
      record.callingNumber = "2345678FFF";
      record.incomingTrunk = "1234FFFFFF";
      const std::string calling = isDelimited ? "2345678" : "2345678   ";
      const std::string trunk = isDelimited ? "1234" : "1234      ";
      EXPECT_EQ(d.Field(record, 6), c.swapped ? trunk : calling) << c.functionType;
      EXPECT_EQ(d.Field(record, 15), c.swapped ? calling : trunk) << c.functionType;
    }
  }
}

TEST(CallRecord, RecordDateStepsBackAYearForLaterDays) {
  struct Case {
    int takenYear;
    int takenDayOfYear;
    const char* digits;
    const char* expected;
  };
  const Case cases[] = {
      {2005, 5, "0360", "2004-12-25"},  // 2004 is a leap year
      {2005, 5, "0005", "2005-1-5"},
      {2005, 5, "0006", "2004-1-6"},
      {2005, 5, "0060", "2004-2-29"},  // the leap test uses the year stepped back
      {2005, 100, "0060", "2005-3-1"},
      {2004, 100, "0060", "2004-2-29"},
      {2004, 366, "0366", "2004-12-31"},
      {2005, 400, "0366", "2005-13-32"},  // beyond the year's length
      {2005, 200, "0000", "2005-1-0"},
      {2005, 282, "0282", "2005-10-9"},
      {2005, 200, "01A0", "2005-1-1"},  // the decimal digits before a damaged nibble
  };
  for (const Case& c : cases) {
    const auto dayBytes = static_cast<std::uint16_t>(std::stoul(c.digits, nullptr, 16));
    EXPECT_EQ(Modmain::RecordDate(dayBytes, c.takenYear, c.takenDayOfYear), c.expected)
        << c.digits << " taken " << c.takenYear << "/" << c.takenDayOfYear;
    Decoder d;
    d.state.takenYear = c.takenYear;
    d.state.takenDayOfYear = static_cast<std::int16_t>(c.takenDayOfYear);
    CallRecordSpec record;
    record.dayOfYear = c.digits;
    EXPECT_EQ(d.Field(record, 4), c.expected) << c.digits;
  }
}

// The walk's dates: each distinct pair of day bytes made once, whatever comes between its
// calls, and every text as the record date gives it, in both texts.
TEST(CallRecord, CallDatesAreMadeOncePerDistinctDate) {
  const std::uint8_t steps[][2] = {{0x02, 0x82}, {0x02, 0x82}, {0x02, 0x99}, {0x00, 0x28},
                                   {0x02, 0x82}, {0xA1, 0x23}, {0x03, 0x66}, {0x00, 0x01},
                                   {0x02, 0x99}, {0xA1, 0x23}, {0x02, 0x82}};
  const char* const printed[] = {"2004-10-8",  "2004-10-8", "2003-10-26", "2004-1-28",
                                 "2004-10-8",  "2004-1-0",  "2003-13-32", "2004-1-1",
                                 "2003-10-26", "2004-1-0",  "2004-10-8"};
  const char* const iso[] = {"2004-10-08", "2004-10-08", "2003-10-26", "2004-01-28",
                             "2004-10-08", "2004-1-0",   "2003-13-32", "2004-01-01",
                             "2003-10-26", "2004-1-0",   "2004-10-08"};
  for (const bool isIso : {false, true}) {
    varnex::DateMemo dates(Modmain::CallDateRule(2004, 282, isIso));
    std::set<int> distinct;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      EXPECT_EQ(dates.Of(steps[i]), isIso ? iso[i] : printed[i]) << i;
      distinct.insert(steps[i][0] << 8 | steps[i][1]);
      EXPECT_EQ(dates.size(), distinct.size()) << i;
    }
  }
}

// The record: calling number 2345678FFF (digits 17-26), incoming trunk 1234FFFFFF (27-36),
// dialled digits 0442345678FFFFFFFF (37-54).
TEST(CallRecord, SelectionOnTheRawDigits) {
  const std::string hex = CallRecordSpec().Hex();
  struct Case {
    const char* name;
    bool selectedOnly;
    std::string calling;
    std::string called;
    bool selected;
  };
  const Case cases[] = {
      {"all records ignore the filters", false, "9999", "9999", true},
      {"calling at the calling number", true, "2345", "", true},
      {"calling at the incoming trunk", true, "1234", "", true},
      {"calling matches nowhere", true, "9999", "", false},
      {"calling is a leading slice", true, "3456", "", false},
      {"calling over filler digits", true, "2345678FFF", "", true},
      {"calling over the cleaned form", true, "2345678   ", "", false},
      {"called only", true, "", "0442", true},
      {"called is not looked for elsewhere", true, "", "2345", false},
      {"called only, no match", true, "", "0443", false},
      {"both match", true, "2345", "0442", true},
      {"both, trunk and called match", true, "1234", "044234", true},
      {"both, called fails", true, "2345", "0443", false},
      {"both, calling fails", true, "9999", "0442", false},
      {"none given selects nothing", true, "", "", false},
      {"lowercase never matches", true, "", "0442345678ffffffff", false},
      {"uppercase of the same", true, "", "0442345678FFFFFFFF", true},
      {"called slice up to digit 84", true, "", hex.substr(36), true},
      {"called slice past digit 84", true, "", hex.substr(36) + "0", false},
      {"calling slice up to digit 84", true, hex.substr(26), "", true},
      {"calling slice past digit 84", true, hex.substr(26) + "0", "", false},
  };
  for (const Case& c : cases) {
    Decoder d;
    d.state.options.selectedOnly = c.selectedOnly;
    d.state.callingFilter = c.calling;
    d.state.calledFilter = c.called;
    const Modmain::RecordClass call = d.Decode(CallRecordSpec());
    EXPECT_EQ(call.kind, Modmain::RecordKind::Call) << c.name;
    EXPECT_EQ(call.selected, c.selected) << c.name;
  }
}

TEST(CallRecord, SelectionLooksAtTheDigitsBeforeTheSwap) {
  Decoder d;
  d.state.options.selectedOnly = true;
  d.state.callingFilter = "2345678";
  CallRecordSpec record;
  record.functionType = "30";
  record.callingNumber = "2345678FFF";
  record.incomingTrunk = "1234FFFFFF";
  EXPECT_TRUE(d.Decode(record).selected);
  EXPECT_EQ(d.Field(record, 6), "1234      ");
}

TEST(CallRecord, EndOfDataOnlyInTheLastBlockSelectedOrNot) {
  struct Case {
    const char* name;
    std::int64_t blockIndex;
    std::int64_t blockCount;
    bool delimited;
    bool selectedOnly;
    const char* callingFilter;
    std::string dialled;
    bool endOfData;
  };
  const std::string zeros(18, '0');
  const Case cases[] = {
      {"last block", 4, 5, false, false, "", zeros, true},
      {"last block, delimited", 4, 5, true, false, "", zeros, true},
      {"only block", 0, 1, false, false, "", zeros, true},
      {"earlier block", 3, 5, false, false, "", zeros, false},
      {"first of many", 0, 5, false, false, "", zeros, false},
      {"last block, selected", 4, 5, false, true, "2345", zeros, true},
      {"last block, not selected", 4, 5, false, true, "7777", zeros, true},
      {"selected on, no filter", 4, 5, false, true, "", zeros, true},
      {"earlier block, not selected", 3, 5, false, true, "7777", zeros, false},
      {"one filler digit", 4, 5, false, false, "", "00000000000000000F", false},
      {"one filler digit, delimited", 4, 5, true, false, "", "00000000000000000F", false},
  };
  for (const Case& c : cases) {
    Decoder d;
    d.state.blockCount = c.blockCount;
    d.state.options.delimited = c.delimited;
    d.state.options.selectedOnly = c.selectedOnly;
    d.state.callingFilter = c.callingFilter;
    CallRecordSpec record;
    record.dialledDigits = c.dialled;
    EXPECT_EQ(d.Decode(record, c.blockIndex).kind == Modmain::RecordKind::EndOfData, c.endOfData)
        << c.name;
  }
}

// Records of 42 equal bytes are no calls: FF is filler anywhere; 00 is a bad sector before the
// last block and, its dialled digits being zeros, the end of the data in it. One byte that
// differs makes a call. Only the Datewise mode gets a call's date key.
TEST(CallRecord, BlankRecordsAndDateKeys) {
  struct Case {
    const char* name;
    char fill;
    int changed;  // the byte that differs, or -1
    std::int64_t blockIndex;
    Modmain::RecordKind kind;
  };
  using Modmain::RecordKind;
  const Case cases[] = {
      {"filler", '\xFF', -1, 0, RecordKind::Filler},
      {"filler in the last block", '\xFF', -1, 4, RecordKind::Filler},
      {"zeros", '\0', -1, 0, RecordKind::BadSector},
      {"zeros in the last block", '\0', -1, 4, RecordKind::EndOfData},
      {"filler but the last byte", '\xFF', 41, 0, RecordKind::Call},
      {"zeros but the first byte", '\0', 0, 0, RecordKind::Call},
      {"zeros but the 9th byte", '\0', 8, 0, RecordKind::Call},
  };
  for (const Case& c : cases) {
    Decoder d;
    std::string bytes(42 + Modmain::kRecordReadPast, c.fill);
    if (c.changed >= 0)
      bytes[static_cast<std::size_t>(c.changed)] = '\x12';
    const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const Modmain::RecordClass call =
        Modmain::DecodeCallRecord(Modmain::WalkContextOf(d.state), record, c.blockIndex == 4);
    EXPECT_EQ(call.kind, c.kind) << c.name;
  }
  for (const bool datewise : {false, true}) {
    Decoder d;
    d.state.options.multiFile = true;
    d.state.options.byCount = !datewise;
    CallRecordSpec record;
    record.dayOfYear = "0282";
    EXPECT_EQ(d.Decode(record).dateKey, datewise ? 0x0282 : varnex::kNoDateKey);
  }
}

}  // namespace
