#include "core/field_codecs.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnex {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two hex digits of every byte value, so that a byte costs one table load.
constexpr std::array<std::array<char, 2>, 256> MakeHexTable() {
  std::array<std::array<char, 2>, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[b] = {kHexDigits[b >> 4], kHexDigits[b & 15]};
  return table;
}
constexpr auto kHexTable = MakeHexTable();

constexpr std::array<std::int8_t, 256> MakeHexValueTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& value : table)
    value = -1;
  for (int d = 0; d < 10; ++d)
    table['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    table['A' + d] = static_cast<std::int8_t>(10 + d);
    table['a' + d] = static_cast<std::int8_t>(10 + d);
  }
  return table;
}

constexpr std::array<char, 200> MakeDecimalPairs() {
  std::array<char, 200> pairs{};
  for (int v = 0; v < 100; ++v) {
    pairs[2 * v] = static_cast<char>('0' + v / 10);
    pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
  }
  return pairs;
}

#if defined(__SSE2__)
void WriteHex16(char* out, const std::uint8_t* bytes) {
  const HexOf16 hex = HexDigitsOf16(bytes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), hex.low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), hex.high);
}
#endif

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

// The days of a year of 365 days up to the end of each month ([0] = 0).
constexpr std::array<int, 13> kDaysThrough = {0,   31,  59,  90,  120, 151, 181,
                                              212, 243, 273, 304, 334, 365};

// The month and day of every day 1..366 of a year without and with February 29.
using DatesOfDays = std::array<std::array<std::array<std::uint8_t, 2>, 367>, 2>;
constexpr DatesOfDays MakeDatesOfDays() {
  DatesOfDays dates{};
  for (int leap = 0; leap < 2; ++leap) {
    int day = 1;
    for (int m = 1; m <= 12; ++m) {
      const int length = kDaysThrough[m] - kDaysThrough[m - 1] + (m == 2 ? leap : 0);
      for (int d = 1; d <= length; ++d, ++day)
        dates[leap][day] = {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
    }
  }
  return dates;
}
constexpr DatesOfDays kDatesOfDays = MakeDatesOfDays();

}  // namespace

constexpr std::array<std::int8_t, 256> kHexDigitValues = MakeHexValueTable();
constexpr std::array<char, 200> kDecimalPairs = MakeDecimalPairs();
constexpr std::array<std::array<char, 2>, 256> kHexDigitPairs = kHexTable;

std::string HexOfByte(std::uint8_t byte) {
  return {kHexTable[byte][0], kHexTable[byte][1]};
}

void WriteHex(char* out, const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= count; i += 16)
    WriteHex16(out + 2 * i, bytes + i);
  // A tail of a longer run is done again with the sixteen bytes that end it.
  if (i < count && count >= 16) {
    WriteHex16(out + 2 * (count - 16), bytes + count - 16);
    return;
  }
#endif
  for (; i < count; ++i)
    std::memcpy(out + 2 * i, kHexTable[bytes[i]].data(), 2);
}

void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + 2 * count);
  WriteHex(out.data() + start, bytes, count);
}

void AssignHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  if (out.size() != 2 * count)
    out.resize(2 * count);
  WriteHex(out.data(), bytes, count);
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
  while (i < bcd.size() && IsDecimal(bcd[i]) && i < 15)
    whole = whole * 10 + (bcd[i++] - '0');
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
    number += 'E';
    number += bcd.substr(i + 1, j - i - 1);
  }
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value))
    return std::nullopt;
  return value;
}

std::int64_t WholeNumber(double value) {
  constexpr double kLimit = 9.2e18;
  if (!(value < kLimit))
    return value != value ? 0 : static_cast<std::int64_t>(kLimit);
  if (!(value > -kLimit))
    return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(value);
}

std::string_view CutAtFiller(std::string_view digits) {
  std::size_t i = 0;
  // Eight digits at a time while none of them is a filler.
  for (; i + 8 <= digits.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, digits.data() + i, 8);
    if (FillerToSpaceWord(word) != word)
      break;
  }
  while (i < digits.size() && digits[i] != 'F')
    ++i;
  return digits.substr(0, i);
}

std::string FillerToSpace(std::string_view digits) {
  std::string text(digits.size(), ' ');
  CopyFillerToSpace(digits.data(), digits.size(), text.data());
  return text;
}

char EbcdicToText(std::uint8_t byte) {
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
    if (at + 2 > hhmmss.size() || !IsDecimal(hhmmss[at]) || !IsDecimal(hhmmss[at + 1])) {
      return false;
    }
    *parts[p] = (hhmmss[at] - '0') * 10 + (hhmmss[at + 1] - '0');
  }
  return true;
}

std::string_view DecimalDigits(std::uint64_t value, char* room) {
  return {room, static_cast<std::size_t>(PutDecimalDigits(value, room) - room)};
}

std::string DecimalText(std::int64_t value) {
  char room[24];
  return std::string(room, PutDecimal(value, room));
}

}  // namespace varnex
