// The field codecs over the edge cases of the switch's hex, BCD, filler and EBCDIC data.
#include "core/field_codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "support/call_record_oracle.h"

namespace varnex {
namespace {

// The hex-text codecs of the oracle (tests/support/call_record_oracle.h).
using testing::CutAtFiller;
using testing::FillerToSpace;
using testing::HexOfByte;

// Pins the exact results of the field conversions, with odd and malformed input given as much
// weight as good input. Most tests walk a local table of inputs and expected results, and the
// loops that compare row by row stream the input into the failure message so that a bad row can be
// found. EXPECT lets the remaining rows run, while ASSERT ends the test where a later step depends
// on the check. The tests share no state, so they can run in any order.
TEST(HexOfByte, GivesTwoUppercaseDigitsHighNibbleFirst) {
  const struct {
    int byte;
    const char* hex;
  } cases[] = {{0, "00"},  {9, "09"},   {10, "0A"},  {15, "0F"},
               {16, "10"}, {171, "AB"}, {200, "C8"}, {255, "FF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(HexOfByte(static_cast<std::uint8_t>(c.byte)), c.hex) << c.byte;
  }
}

TEST(HexOfByte, AgreesWithAppendHexForEveryByte) {
  std::uint8_t all[256];
  for (int b = 0; b < 256; ++b)
    all[b] = static_cast<std::uint8_t>(b);
  // Starting from a non-empty string shows that AppendHex adds to the end and leaves what was
  // there alone.
  std::string hex = "label:";
  AppendHex(hex, all, 256);
  // The size must hold before the loop slices the string, because substr throws when its start
  // lies past the end. Byte 171, for example, is read from offset 6 + 342 = 348.
  ASSERT_EQ(hex.size(), 6u + 512u);
  EXPECT_EQ(hex.substr(0, 6), "label:");
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(hex.substr(6 + 2 * b, 2), HexOfByte(static_cast<std::uint8_t>(b))) << b;
  }
}

// D and E both introduce a power of ten, so 12D1 is 12 x 10 = 120. Any other letter ends the
// number, as does a second exponent mark: 1E2E3 stops after 1E2 and gives 100. Text with no
// leading digit, including empty text, gives 0 rather than nullopt.
TEST(BcdToNumber, ReadsLeadingDecimalDigitsWithOptionalExponent) {
  const struct {
    const char* bcd;
    double value;
  } cases[] = {
      {"0123", 123},    {"05", 5},      {"000000", 0},  {"999999", 999999},
      {"1E03", 1000},   {"12D1", 120},  {"1D00", 1},    {"12A4", 12},
      {"A123", 0},      {"F123", 0},    {"E123", 0},    {"12E", 12},
      {"12EA", 12},     {"1E0A", 1},    {"1E2E3", 100}, {"0E9999", 0},
      {"01A5", 1},      {"0A", 0},      {"", 0},        {"123F45", 123},
      {"1E05", 100000}, {"9E99", 9e99},
  };
  for (const auto& c : cases) {
    const std::optional<double> value = BcdToNumber(c.bcd);
    // Dereferencing an empty optional is undefined, so the test stops here if there is no value.
    ASSERT_TRUE(value.has_value()) << c.bcd;
    EXPECT_EQ(*value, c.value) << c.bcd;
  }
}

// 1E309 is just past the largest double, about 1.8e308. A large exponent alone is not a failure:
// 0E9999 in the test above still gives 0.
TEST(BcdToNumber, FailsOnlyWhenTheExponentOverflowsADouble) {
  for (const char* bcd : {"1E9999", "9D999", "1E309"}) {
    EXPECT_EQ(BcdToNumber(bcd), std::nullopt) << bcd;
  }
  // The largest values that still fit convert.
  EXPECT_EQ(BcdToNumber("1E308"), std::optional<double>(1e308));
}

TEST(WholeNumber, TruncatesAndSaturates) {
  // The limit sits slightly below the int64 maximum of about 9.223e18, and infinity lands on it
  // too. NaN has no sign or size to saturate by and becomes 0.
  constexpr std::int64_t kLimit = 9200000000000000000LL;
  const struct {
    double value;
    std::int64_t whole;
  } cases[] = {
      {0, 0},
      {123, 123},
      {999999, 999999},
      {1e99, kLimit},
      {-1e99, -kLimit},
      {std::numeric_limits<double>::infinity(), kLimit},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WholeNumber(c.value), c.whole) << c.value;
}

// The two codecs differ after the first F: 12F45FFFFF is cut to 12, but spacing keeps the later 45
// and the full length of ten.
TEST(FillerCodecs, CutAtFillerAndFillerToSpace) {
  const struct {
    const char* digits;
    const char* cut;
    const char* spaced;
  } cases[] = {
      {"0123456789", "0123456789", "0123456789"},
      {"FFFFFFFFFF", "", "          "},
      {"12F45FFFFF", "12", "12 45     "},
      {"2345FFFFFF", "2345", "2345      "},
      {"F234", "", " 234"},
      {"", "", ""},
      {"ABCDE", "ABCDE", "ABCDE"},  // only F is filler
      {"12f4", "12f4", "12f4"},     // hex text is uppercase: a lowercase f is no filler
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutAtFiller(c.digits), c.cut) << c.digits;
    const std::string spaced = FillerToSpace(c.digits);
    EXPECT_EQ(spaced, c.spaced) << c.digits;
    EXPECT_EQ(spaced.size(), std::string(c.digits).size()) << c.digits;
  }
}

// The letter ranges have gaps between them, so the bytes on both sides of each range are tested.
// The last range starts at E2, not E1, as it holds only the eight letters S to Z.
TEST(EbcdicToText, MapsLettersDigitsAndThreeSignsAtTheRangeEdges) {
  const struct {
    int byte;
    char character;
  } cases[] = {
      {0xC0, ' '}, {0xC1, 'A'}, {0xC9, 'I'}, {0xCA, ' '}, {0xD0, ' '}, {0xD1, 'J'}, {0xD9, 'R'},
      {0xDA, ' '}, {0xE0, ' '}, {0xE1, ' '}, {0xE2, 'S'}, {0xE9, 'Z'}, {0xEA, ' '}, {0xEF, ' '},
      {0xF0, '0'}, {0xF5, '5'}, {0xF9, '9'}, {0xFA, ' '}, {0xFF, ' '}, {0x60, '-'}, {0x05, '.'},
      {0x50, '&'}, {0x40, ' '}, {0x81, ' '}, {0x4B, ' '}, {0x00, ' '}, {0x41, ' '}, {0x2D, ' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EbcdicToText(static_cast<std::uint8_t>(c.byte)), c.character) << c.byte;
  }
}

TEST(EbcdicToText, GivesThirtyNineCharactersAndSpacesForEveryOtherByte) {
  std::string seen;
  for (int b = 0; b < 256; ++b) {
    const char c = EbcdicToText(static_cast<std::uint8_t>(b));
    // A space is also what unmapped bytes give, so 0x40 is skipped here along with them.
    if (c != ' ')
      seen += c;
  }
  // In byte order: 05, 50, 60, then C1-C9, D1-D9, E2-E9 and F0-F9.
  EXPECT_EQ(seen, ".&-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

// December's length is never subtracted, so an overlong day number ends in month 13 with the rest
// as its day: 366 of 2005 leaves 366 - 334 = 32. Zero and negative days stay in month 1 unchanged.
TEST(DayOfYearToDate, WalksTheMonthLengthsWithoutCheckingTheDate) {
  const struct {
    std::int64_t dayOfYear;
    std::int64_t year;
    int month;
    std::int64_t day;
  } cases[] = {
      {1, 2005, 1, 1},        {31, 2005, 1, 31},   {32, 2005, 2, 1},         {59, 2005, 2, 28},
      {60, 2005, 3, 1},       {123, 2005, 5, 3},   {334, 2005, 11, 30},      {335, 2005, 12, 1},
      {365, 2005, 12, 31},    {366, 2005, 13, 32}, {0, 2005, 1, 0},          {60, 2004, 2, 29},
      {61, 2004, 3, 1},       {366, 2004, 12, 31}, {367, 2004, 13, 32},      {60, 2000, 2, 29},
      {60, 2100, 2, 29},  // no century rule
      {9999, 2005, 13, 9665}, {-5, 2005, 1, -5},   {32767, 2099, 13, 32433},
  };
  for (const auto& c : cases) {
    const MonthAndDay date = DayOfYearToDate(c.dayOfYear, c.year);
    EXPECT_EQ(date.month, c.month) << c.dayOfYear << " of " << c.year;
    EXPECT_EQ(date.day, c.day) << c.dayOfYear << " of " << c.year;
  }
}

// Pairs already stored are not rolled back on failure: 091A15 sets the hour to 9, then returns
// false with minute and second untouched. A caller that needs all or nothing must keep its own
// copy.
TEST(SplitBcdTime, StoresThePairsUpToTheFirstThatIsNotDecimal) {
  const struct {
    const char* text;
    bool ok;
    int hour, minute, second;  // from a start of 11:22:33
  } cases[] = {
      {"235959", true, 23, 59, 59},  {"093015", true, 9, 30, 15},   {"080507", true, 8, 5, 7},
      {"000000", true, 0, 0, 0},     {"256199", true, 25, 61, 99},  // no range check
      {"1A0000", false, 11, 22, 33}, {"A00000", false, 11, 22, 33}, {"091A15", false, 9, 22, 33},
      {"0930F5", false, 9, 30, 33},  {"09301F", false, 9, 30, 33},  {"FFFFFF", false, 11, 22, 33},
  };
  for (const auto& c : cases) {
    // Fresh start values for each row make it visible which outputs were left unwritten.
    int hour = 11, minute = 22, second = 33;
    EXPECT_EQ(SplitBcdTime(c.text, hour, minute, second), c.ok) << c.text;
    EXPECT_EQ(hour, c.hour) << c.text;
    EXPECT_EQ(minute, c.minute) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

// The int64 minimum has no positive counterpart, so an implementation that simply negates the
// value first would overflow on it.
TEST(DecimalText, PlainDigitsWithMinusOnlyForNegatives) {
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {5, "5"},
      {255, "255"},
      {100000, "100000"},
      {-1, "-1"},
      {-32768, "-32768"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace varnex
