// Call record decoding: the 18 fields of a built record, the filler cleaning of both line
// forms, the trunk swap of function types 30 and 10, the record date, the number filters on
// the raw digits, and the end-of-data record of the last block.
#include "detail/call_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "detail/record_fields.h"
#include "support/recording_port.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::switch_files::CallRecordSpec;
using varnex::testing::TestBench;

using Fields = std::array<varnex::FieldText, varnex::kFieldCount + 1>;

// A record whose every field holds a different value, so a slice taken from the wrong digits
// shows.
CallRecordSpec DistinctRecord() {
  CallRecordSpec r;
  r.functionType = "11";
  r.entityType = "1F";
  r.callingCategory = "2A";
  r.dayOfYear = "0282";
  r.time = "235958";
  r.callingNumber = "2345FFFFFF";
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

struct Decoder {
  TestBench bench;
  varnex::RunState& state = bench.state;
  Decoder() {
    state.takenYear = 2005;
    state.takenDayOfYear = 300;
    state.blockCount = 5;
    state.blockIndex = 0;
  }
  void Decode(const CallRecordSpec& record) {
    std::string bytes = record.Bytes();
    bytes.resize(bytes.size() + Modmain::kRecordReadPast);
    Modmain::DecodeCallRecord(state, reinterpret_cast<const std::uint8_t*>(bytes.data()));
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
    d.Decode(DistinctRecord());
    const Fields& expected = isDelimited ? delimited : fixedWidth;
    for (int i = 1; i <= varnex::kFieldCount; ++i) {
      EXPECT_EQ(d.state.fields[i], expected[i])
          << "field " << i << (isDelimited ? " delimited" : " fixed");
    }
    EXPECT_TRUE(d.state.recordSelected);
    EXPECT_FALSE(d.state.endOfData);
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
    d.Decode(record);
    EXPECT_EQ(d.state.fields[c.field], c.expected) << c.digits;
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
      d.Decode(record);
      const std::string calling = isDelimited ? "2345678" : "2345678   ";
      const std::string trunk = isDelimited ? "1234" : "1234      ";
      EXPECT_EQ(d.state.fields[6], c.swapped ? trunk : calling) << c.functionType;
      EXPECT_EQ(d.state.fields[15], c.swapped ? calling : trunk) << c.functionType;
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
    EXPECT_EQ(Modmain::RecordDate(c.digits, c.takenYear, c.takenDayOfYear), c.expected)
        << c.digits << " taken " << c.takenYear << "/" << c.takenDayOfYear;
    Decoder d;
    d.state.takenYear = c.takenYear;
    d.state.takenDayOfYear = static_cast<std::int16_t>(c.takenDayOfYear);
    CallRecordSpec record;
    record.dayOfYear = c.digits;
    d.Decode(record);
    EXPECT_EQ(d.state.fields[4], c.expected) << c.digits;
  }
}

// The walk keeps the date of the day bytes it last met: a date comes back right after other
// dates, and one of another length takes nothing of the date before it.
TEST(CallRecord, CallDatesFollowTheDayBytes) {
  Modmain::CallDates dates(2004, 282);
  const struct {
    std::uint8_t day[2];
    const char* date;
  } steps[] = {
      {{0x02, 0x82}, "2004-10-8"},  {{0x02, 0x82}, "2004-10-8"}, {{0x02, 0x99}, "2003-10-26"},
      {{0x00, 0x28}, "2004-1-28"},  {{0x02, 0x82}, "2004-10-8"}, {{0xA1, 0x23}, "2004-1-0"},
      {{0x03, 0x66}, "2003-13-32"}, {{0x00, 0x01}, "2004-1-1"},
  };
  for (const auto& step : steps)
    EXPECT_EQ(dates.Of(step.day), step.date) << int{step.day[0]} << " " << int{step.day[1]};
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
    d.Decode(CallRecordSpec());
    EXPECT_EQ(d.state.recordSelected, c.selected) << c.name;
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
  d.Decode(record);
  EXPECT_TRUE(d.state.recordSelected);
  EXPECT_EQ(d.state.fields[6], "1234      ");
}

// Fields 1-6, 8 and 15 come from every record; the others only from selected ones, so an
// unselected record leaves those of the last selected record.
TEST(CallRecord, UnselectedRecordKeepsTheLastSelectedRecordsOtherFields) {
  Decoder d;
  d.state.options.selectedOnly = true;
  d.state.callingFilter = "2345";
  d.Decode(DistinctRecord());
  ASSERT_TRUE(d.state.recordSelected);
  const Fields first = d.state.fields;

  CallRecordSpec other;  // calling number 2345678FFF: unselected once the filter is 7777
  d.state.callingFilter = "7777";
  d.Decode(other);
  ASSERT_FALSE(d.state.recordSelected);
  Fields expected = first;
  expected[1] = "11";
  expected[2] = "2";
  expected[3] = "10";
  expected[4] = "2005-5-3";
  expected[5] = "09:30:05";
  expected[6] = "2345678   ";
  expected[8] = "0442345678        ";
  expected[15] = "1234      ";
  EXPECT_EQ(d.state.fields, expected);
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
    d.state.blockIndex = c.blockIndex;
    d.state.blockCount = c.blockCount;
    d.state.options.delimited = c.delimited;
    d.state.options.selectedOnly = c.selectedOnly;
    d.state.callingFilter = c.callingFilter;
    CallRecordSpec record;
    record.dialledDigits = c.dialled;
    d.Decode(record);
    EXPECT_EQ(d.state.endOfData, c.endOfData) << c.name;
  }
}

TEST(CallRecord, EndOfDataStaysSetThroughLaterRecords) {
  Decoder d;
  d.state.blockIndex = 4;
  d.Decode(CallRecordSpec::EndOfData());
  ASSERT_TRUE(d.state.endOfData);
  d.Decode(CallRecordSpec());
  EXPECT_TRUE(d.state.endOfData);
}

}  // namespace
