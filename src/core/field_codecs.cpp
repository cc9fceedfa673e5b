/*
 * Converts switch bytes and BCD digit texts to numbers, characters, dates and times. The functions
 * share no changing state, only constant tables of month lengths and dates built at compile time.
 * A day of the year typically passes through BcdToNumber, then WholeNumber, then DayOfYearToDate.
 * Damaged digits mostly give a defined value instead of a failure; BcdToNumber and SplitBcdTime
 * can report one.
 */
#include "core/field_codecs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/digits.h"

namespace varnex {
namespace {

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

// The days of a year of 365 days up to the end of each month ([0] = 0).
constexpr std::array<int, 13> kDaysThrough = {0,   31,  59,  90,  120, 151, 181,
                                              212, 243, 273, 304, 334, 365};

// The month and day of every day 1..366 of a year without and with February 29.
using DatesOfDays = std::array<std::array<std::array<std::uint8_t, 2>, 367>, 2>;
// Entry 0 of both years and entry 366 of the plain year stay 0/0, so a lookup must check its range
// first.
constexpr DatesOfDays MakeDatesOfDays() {
  DatesOfDays dates{};
  for (int leap = 0; leap < 2; ++leap) {
    int day = 1;
    for (int m = 1; m <= 12; ++m) {
      // February is 59 - 31 = 28 days, plus the leap day.
      const int length = kDaysThrough[m] - kDaysThrough[m - 1] + (m == 2 ? leap : 0);
      for (int d = 1; d <= length; ++d, ++day)
        dates[leap][day] = {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
    }
  }
  return dates;
}
constexpr DatesOfDays kDatesOfDays = MakeDatesOfDays();

}  // namespace

void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  out.reserve(out.size() + 2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 15];
  }
}

std::optional<double> BcdToNumber(std::string_view bcd) {
  // The usual day of the year: four plain digits.
  if (bcd.size() == 4 && IsDecimal(bcd[0]) && IsDecimal(bcd[1]) && IsDecimal(bcd[2]) &&
      IsDecimal(bcd[3])) {
    return static_cast<double>((bcd[0] - '0') * 1000 + (bcd[1] - '0') * 100 + (bcd[2] - '0') * 10 +
                               (bcd[3] - '0'));
  }
  std::size_t i = 0;
  std::int64_t whole = 0;
  // Stops after 15 digits: such a number is below 2^53 and so exact in a double. A longer run of
  // digits goes on to strtod.
  while (i < bcd.size() && IsDecimal(bcd[i]) && i < 15)
    whole = whole * 10 + (bcd[i++] - '0');
  // A letter counts as an exponent mark only with a digit on both sides, so "12E" is plain 12.
  const bool exponent =
      i + 1 < bcd.size() && (bcd[i] == 'E' || bcd[i] == 'D') && i > 0 && IsDecimal(bcd[i + 1]);
  if (!exponent && (i == bcd.size() || !IsDecimal(bcd[i]))) {
    return static_cast<double>(whole);  // the common case: plain digits, exact
  }
  while (i < bcd.size() && IsDecimal(bcd[i]))
    ++i;
  std::string number(bcd.substr(0, i));
  if (number.empty())
    return 0.0;
  if (i + 1 < bcd.size() && (bcd[i] == 'E' || bcd[i] == 'D') && IsDecimal(bcd[i + 1])) {
    std::size_t j = i + 1;
    while (j < bcd.size() && IsDecimal(bcd[j]))
      ++j;
    // strtod knows no D exponent, so either letter is written as E: "12D2" becomes "12E2", which
    // is 1200.
    number += 'E';
    number += bcd.substr(i + 1, j - i - 1);
  }
  // strtod sets errno on a range error but does not clear it on success, so an old value must go
  // first.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value))
    return std::nullopt;
  return value;
}

std::int64_t WholeNumber(double value) {
  constexpr double kLimit = 9.2e18;
  // The limit lies just under 2^63, because casting a double outside the 64-bit range is
  // undefined. The test is negated so that NaN, for which every ordering comparison is false,
  // lands here too and gives 0.
  if (!(value < kLimit))
    return value != value ? 0 : static_cast<std::int64_t>(kLimit);
  if (!(value > -kLimit))
    return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(value);
}

char EbcdicToText(std::uint8_t byte) {
  // EBCDIC letters lie in three separate runs, so each has its own distance to ASCII: 0xC1 (193)
  // less 128 is 65, "A"; 0xD1 (209) less 135 is 74, "J"; 0xE2 (226) less 143 is 83, "S".
  if (byte >= 0xC1 && byte <= 0xC9)
    return static_cast<char>(byte - 128);
  if (byte >= 0xD1 && byte <= 0xD9)
    return static_cast<char>(byte - 135);
  if (byte >= 0xE2 && byte <= 0xE9)
    return static_cast<char>(byte - 143);
  if (byte >= 0xF0 && byte <= 0xF9)
    return static_cast<char>(byte - 192);
  if (byte == 0x60)
    return '-';
  if (byte == 0x05)
    return '.';
  if (byte == 0x50)
    return '&';
  return ' ';
}

MonthAndDay DayOfYearToDate(std::int64_t dayOfYear, std::int64_t year) {
  // A leap year's February 29 moves the end of every month from February on by one day.
  const int leapDay = year % 4 == 0 ? 1 : 0;
  if (dayOfYear >= 1 && dayOfYear <= 365 + leapDay) {
    const auto& date =
        kDatesOfDays[static_cast<std::size_t>(leapDay)][static_cast<std::size_t>(dayOfYear)];
    return {date[0], date[1]};
  }
  int before = 0;
  // Only days outside the year get here. Day 0 or below leaves at January with its number
  // unchanged; a day past the end runs through all twelve months.
  for (int m = 1; m <= 12; ++m) {
    const int through = kDaysThrough[m] + (m >= 2 ? leapDay : 0);
    if (dayOfYear <= through)
      return {m, dayOfYear - before};
    before = through;
  }
  // Past the last day of December: day 366 of 2005 is 13/32.
  return {13, dayOfYear - (kDaysThrough[11] + leapDay)};
}

bool SplitBcdTime(std::string_view hhmmss, int& hour, int& minute, int& second) {
  int* const parts[3] = {&hour, &minute, &second};
  for (std::size_t p = 0; p < 3; ++p) {
    const std::size_t at = 2 * p;
    // A text that is too short fails at the pair it lacks, and characters after the sixth are
    // ignored. Only digits are checked, not ranges: "256199" gives 25, 61 and 99.
    if (at + 2 > hhmmss.size() || !IsDecimal(hhmmss[at]) || !IsDecimal(hhmmss[at + 1])) {
      return false;
    }
    *parts[p] = (hhmmss[at] - '0') * 10 + (hhmmss[at + 1] - '0');
  }
  return true;
}

std::string DecimalText(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace varnex
