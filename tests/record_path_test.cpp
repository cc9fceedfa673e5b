// The short ways of the record path against the plain ones they stand for: decimal digits two at
// a time, hex of sixteen bytes at a time, filler to spaces by words, the dates of the days from
// a table, record lines composed in place, the call date made once per day digits, and record
// lines put straight from the record bytes.
// a time and eight at once in one word, hex of sixteen bytes at a time, filler to spaces by words,
// the dates of the days from a table, record lines composed in place, and the call date made once
// per day digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/field_codecs.h"
#include "core/text_writer.h"
#include "detail/call_record.h"
#include "detail/output_layout.h"
#include "support/recording_port.h"
#include "support/switch_file_builder.h"
#include "support/temp_dir.h"

namespace varnex {
namespace {

TEST(RecordPath, DecimalTextOfEveryLengthAndBothEnds) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::min() + 1};
  std::int64_t power = 1;
  for (int digits = 1; digits <= 19; ++digits) {
    for (const std::int64_t v : {power - 1, power, power + 1, 2 * power, 9 * power})
      values.insert(values.end(), {v, -v});
    if (digits < 19)
      power *= 10;
  }
  for (const std::int64_t v : values)
    EXPECT_EQ(DecimalText(v), std::to_string(v));

  char room[24];
  for (const std::uint64_t v :
       {std::uint64_t{0}, std::uint64_t{9999999999999999999u}, std::uint64_t{10000000000000000000u},
        std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(DecimalDigits(v, room), std::to_string(v));
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char* end = PutByteDecimal(static_cast<std::uint8_t>(byte), room);
    EXPECT_EQ(std::string(room, static_cast<std::size_t>(end - room)), std::to_string(byte));
  }
}

// Every value of up to three bytes (the TAXIL counters) and the edges of every length below 10^8.
TEST(RecordPath, ShortDecimalDigitsAgreeWithTheDigitsTwoAtATime) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < (1u << 24); v += v < (1u << 20) ? 1 : 997)
    values.push_back(v);
  for (std::uint32_t power = 10; power <= 100000000; power *= 10)
    values.insert(values.end(), {power - 1, power, power + 1, power / 10 * 9});
  values.push_back(16777215);
  char expected[24];
  for (const std::uint32_t v : values) {
    if (v >= 100000000)
      continue;
    const ShortDecimal digits = ShortDecimalDigits(v);
    const std::size_t length = static_cast<std::size_t>(PutDecimalDigits(v, expected) - expected);
    ASSERT_EQ(static_cast<std::size_t>(digits.length), length) << v;
    for (std::size_t i = 0; i < 8; ++i) {
      const char c = static_cast<char>(digits.characters >> (8 * i));
      ASSERT_EQ(c, i < length ? expected[i] : '\0') << v;
    }
  }
}

TEST(RecordPath, HexOfEveryByteAgreesWithHexOfByte) {
  for (int b = 0; b < 256; ++b) {
    char pair[2];
    PutHexOfByte(static_cast<std::uint8_t>(b), pair);
    EXPECT_EQ(std::string(pair, 2), HexOfByte(static_cast<std::uint8_t>(b)));
  }
}

TEST(RecordPath, HexOfRunsOfEveryLengthAgreesWithHexOfEachByte) {
  std::uint8_t bytes[64];
  for (int i = 0; i < 64; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);  // every nibble value appears
  for (std::size_t count = 0; count <= 64; ++count) {
    std::string expected;
    for (std::size_t i = 0; i < count; ++i)
      expected += HexOfByte(bytes[i]);
    std::string hex = "x";
    AssignHex(hex, bytes, count);
    EXPECT_EQ(hex, expected) << count;
    std::string appended = "ab";
    AppendHex(appended, bytes, count);
    EXPECT_EQ(appended, "ab" + expected) << count;
  }
}

TEST(RecordPath, FillerToSpaceByWordsAgreesCharacterByCharacter) {
  for (std::size_t count = 0; count <= 24; ++count) {
    for (std::size_t filler = 0; filler <= count; ++filler) {
      std::string digits;
      for (std::size_t i = 0; i < count; ++i)
        digits += i >= filler ? 'F' : "0123456789ABCDEf"[i % 16];
      std::string expected = digits;
      for (char& c : expected)
        c = c == 'F' ? ' ' : c;
      EXPECT_EQ(FillerToSpace(digits), expected) << digits;
      EXPECT_EQ(CutAtFiller(digits), digits.substr(0, digits.find('F'))) << digits;
    }
  }
}

TEST(RecordPath, DatesOfTheDaysAgreeWithCountingTheMonths) {
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (const std::int64_t year : {2004, 2005, 1900, 2000, 0, -4, -3}) {
    for (std::int64_t day = -3; day <= 800; ++day) {
      std::int64_t value = day;
      MonthAndDay expected{13, 0};
      for (int m = 1; m <= 12; ++m) {
        const std::int64_t before = value;
        value -= lengths[m - 1] + (m == 2 && year % 4 == 0 ? 1 : 0);
        if (value < 1 || m == 12) {
          expected = {value < 1 ? m : 13, before};
          break;
        }
      }
      const MonthAndDay date = DayOfYearToDate(day, year);
      EXPECT_EQ(date.month, expected.month) << day << " of " << year;
      EXPECT_EQ(date.day, expected.day) << day << " of " << year;
    }
  }
}

// A line composed in place gives the file that the same items printed one by one give, from
// any column, with items too long to be composed and lines longer than the composing room.
TEST(RecordPath, ComposedLinesAreTheItemsPrintedOneByOne) {
  testing::TempDir dir;
  TextWriter byItems;
  TextWriter composed;
  ASSERT_TRUE(byItems.Open(dir.File("items.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(composed.Open(dir.File("line.txt"), TextWriter::Mode::Output).ok());

  const std::string longText(1500, 'L');
  std::vector<FieldText> fields;
  for (std::size_t size = 0; size <= FieldText::kCapacity; ++size)
    fields.emplace_back(std::string(size, static_cast<char>('a' + size % 26)));
  for (const std::string& lead :
       {std::string(), std::string("abc"), std::string(14, 'z'), std::string(27, 'y')}) {
    PrintItem(byItems, lead, Ending::Nothing);
    PrintItem(composed, lead, Ending::Nothing);
    LineText line(composed);
    for (const FieldText& field : fields) {
      PrintItem(byItems, field, Ending::ZoneAdvance);
      line.Zoned(field);
      PrintItem(byItems, field, Ending::Nothing);
      line.Plain(field);
      PrintItem(byItems, ";;", Ending::Nothing);
      line.Plain(std::string_view(";;"));
    }
    for (const std::int64_t number : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{16777215},
                                      std::numeric_limits<std::int64_t>::min()}) {
      PrintItem(byItems, number, Ending::ZoneAdvance);
      line.ZonedNumber(number);
    }
    // The same items through the cursor of a line known to fit.
    for (std::size_t first = 0; first < fields.size(); first += 9) {
      ASSERT_TRUE(line.MakeRoom(9 * (FieldText::kCapacity + kZoneWidth + 2)));
      LineText::Cursor cursor = line.Begin();
      for (std::size_t k = first; k < std::min(first + 9, fields.size()); ++k) {
        const auto put = [&field = fields[k]](char* at) {
          std::memcpy(at, field.data(), FieldText::kCapacity);
          return at + field.size();
        };
        PrintItem(byItems, fields[k], Ending::ZoneAdvance);
        cursor.Zoned(put);
        PrintItem(byItems, fields[k], Ending::Nothing);
        cursor.Plain(put);
        PrintItem(byItems, ";", Ending::Nothing);
        cursor.Plain(';');
        PrintItem(byItems, "--", Ending::Nothing);
        cursor.Plain(std::string_view("--"));
      }
      line.Finish(cursor);
    }
    PrintItem(byItems, longText, Ending::ZoneAdvance);
    line.Zoned(std::string_view(longText));
    PrintItem(byItems, longText, Ending::Nothing);
    line.Plain(std::string_view(longText));
    PrintItem(byItems, "end", Ending::EndOfLine);
    line.Plain(std::string_view("end"));
    line.End();
    EXPECT_EQ(composed.column(), 1);
  }
  ASSERT_TRUE(byItems.Close().ok());
  ASSERT_TRUE(composed.Close().ok());
  const std::string expected = testing::ReadFileBytes(dir.File("items.txt"));
  EXPECT_GT(expected.size(), 4 * longText.size());
  EXPECT_EQ(testing::ReadFileBytes(dir.File("line.txt")), expected);
}

TEST(RecordPath, ComposedFieldRunsAreTheFieldsPrintedOneByOne) {
  testing::TempDir dir;
  TextWriter byItems;
  TextWriter composed;
  ASSERT_TRUE(byItems.Open(dir.File("items.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(composed.Open(dir.File("line.txt"), TextWriter::Mode::Output).ok());
  std::array<FieldText, kFieldCount + 1> fields;
  std::array<int, 40> list{};
  for (int i = 0; i < 40; ++i) {
    list[static_cast<std::size_t>(i)] = i % kFieldCount + 1;
  }
  for (int i = 1; i <= kFieldCount; ++i)
    fields[static_cast<std::size_t>(i)] = std::string(static_cast<std::size_t>(i * 2 + 3), 'q');
  for (const std::string& delimiter : {std::string(","), std::string(), std::string(70, '|')}) {
    LineText line(composed);
    line.ZonedFields(fields, list.data(), 40);
    line.JoinedFields(fields, list.data(), 40, delimiter);
    line.End();
    for (const int i : list)
      PrintItem(byItems, fields[static_cast<std::size_t>(i)], Ending::ZoneAdvance);
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (k > 0)
        PrintItem(byItems, delimiter, Ending::Nothing);
      PrintItem(byItems, fields[static_cast<std::size_t>(list[k])], Ending::Nothing);
    }
    PrintItem(byItems, "", Ending::EndOfLine);
  }
  ASSERT_TRUE(byItems.Close().ok());
  ASSERT_TRUE(composed.Close().ok());
  EXPECT_EQ(testing::ReadFileBytes(dir.File("line.txt")),
            testing::ReadFileBytes(dir.File("items.txt")));
}

// The call date is made once per day digits, but anew when the header date it depends on
// changes, and a text of other length never takes the date of the record before it.
TEST(RecordPath, CallDateFollowsTheHeaderDateAndTheDigits) {
  testing::TestBench bench;
  RunState& state = bench.state;
  state.blockCount = 5;
  testing::CallRecordSpec record;
  record.dayOfYear = "0282";
  state.recordHex = record.Hex();
  ASSERT_EQ(state.recordHex.size(), 84u);
  const struct {
    int year;
    int dayOfYear;
    const char* date;
  } cases[] = {
      {2005, 300, "2005-10-9"}, {2005, 300, "2005-10-9"}, {2006, 300, "2006-10-9"},
      {2006, 200, "2005-10-9"}, {2004, 281, "2003-10-9"}, {2004, 282, "2004-10-8"},
  };
  for (const auto& c : cases) {
    state.takenYear = c.year;
    state.takenDayOfYear = c.dayOfYear;
    Modmain::DecodeCallRecord(state);
    EXPECT_EQ(state.fields[4], c.date) << c.year << " day " << c.dayOfYear;
  }
  state.recordHex.replace(8, 2, "99");  // day 0299
  Modmain::DecodeCallRecord(state);
  EXPECT_EQ(state.fields[4], "2003-10-26");  // later than day 282: the year before
  state.recordHex = "11020A028";             // cut inside the day digits: "028" is day 28
  Modmain::DecodeCallRecord(state);
  EXPECT_EQ(state.fields[4], "2004-1-28");
  state.recordHex = record.Hex();
  Modmain::DecodeCallRecord(state);
  EXPECT_EQ(state.fields[4], "2004-10-8");
}

// The walk puts each line's fields straight from the record bytes; the same record decoded into
// the fields and printed from them gives the same line, whatever the bytes, the fields, the
// layout and the delimiter (one too long to compose in one go included).
TEST(RecordPath, LinesFromTheRecordBytesAreTheDecodedFieldsPrinted) {
  testing::TempDir dir;
  testing::TestBench bench;
  RunState& state = bench.state;
  state.takenYear = 2005;
  state.takenDayOfYear = 250;
  state.blockCount = 2;  // block 0: no end of data
  TextWriter fromBytes;
  ASSERT_TRUE(fromBytes.Open(dir.File("bytes.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(state.outputFileNo.Open(dir.File("fields.txt"), TextWriter::Mode::Output).ok());

  std::mt19937 random(7);
  const auto nibble = [&random](int kind) {
    const int digits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 15};
    if (kind == 0)
      return static_cast<int>(random() % 16);
    if (kind == 1)
      return digits[random() % 12];
    return static_cast<int>(10 + random() % 6);
  };
  std::vector<std::vector<std::uint8_t>> records;
  for (int n = 0; n < 300; ++n) {
    std::vector<std::uint8_t> bytes(64, 0xEE);  // read past the record, never printed
    const int kind = n % 3;
    for (int i = 0; i < 42; ++i)
      bytes[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(nibble(kind) << 4 | nibble(kind));
    if (n % 4 == 0)
      bytes[0] = n % 8 == 0 ? 0x30 : 0x10;  // caller and trunk swapped
    if (n % 5 == 0) {
      bytes[3] = static_cast<std::uint8_t>(random() % 4);  // a day of the year in 0000-0399
      bytes[4] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10);
    }
    records.push_back(bytes);
  }
  std::vector<std::uint32_t> fieldSets = {
      0, 0x7FFFE,
      1u << 4 | 1u << 5 | 1u << 6 | 1u << 8 | 1u << 12 | 1u << 13 | 1u << 14 | 1u << 15};
  for (int field = 1; field <= kFieldCount; ++field)
    fieldSets.push_back(1u << field);
  for (const bool delimited : {false, true}) {
    for (const std::string& delimiter :
         {std::string(","), std::string(), std::string("ab"), std::string(70, '|')}) {
      if (!delimited && delimiter != ",")
        continue;
      state.options.delimited = delimited;
      state.delimiter = delimiter;
      for (const std::uint32_t fields : fieldSets) {
        state.fieldCount = 0;
        for (int field = 1; field <= kFieldCount; ++field) {
          if (fields >> field & 1)
            state.fieldList[static_cast<std::size_t>(++state.fieldCount)] = field;
        }
        Modmain::ChooseDecodedFields(state);
        for (const auto& bytes : records) {
          AssignHex(state.recordHex, bytes.data(), 42);
          state.recordBytes = nullptr;
          state.fieldsDecoded = ~std::uint32_t{0};
          Modmain::DecodeCallRecord(state);
          Modmain::WriteRecordLine(state);
          std::swap(state.outputFileNo, fromBytes);
          state.recordHex = "stale";  // the walk makes no hex text for these runs
          state.recordBytes = bytes.data();
          Modmain::WriteCallRecordLine(state);
          std::swap(state.outputFileNo, fromBytes);
        }
      }
    }
  }
  state.recordBytes = nullptr;
  ASSERT_TRUE(state.outputFileNo.Close().ok());
  ASSERT_TRUE(fromBytes.Close().ok());
  const std::string expected = testing::ReadFileBytes(dir.File("fields.txt"));
  EXPECT_GT(expected.size(), 500000u);
  EXPECT_EQ(testing::ReadFileBytes(dir.File("bytes.txt")), expected);
}

}  // namespace
}  // namespace varnex
