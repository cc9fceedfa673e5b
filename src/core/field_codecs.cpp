#include "core/field_codecs.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// The same two digits as one 16-bit value each, in memory order, for stores of two at once.
std::array<std::uint16_t, 256> MakeHexPairs() {
  std::array<std::uint16_t, 256> pairs{};
  for (int b = 0; b < 256; ++b)
    std::memcpy(&pairs[b], kHexTable[b].data(), 2);
  return pairs;
}
const std::array<std::uint16_t, 256> kHexPairs = MakeHexPairs();

// The decimal text of every byte value: its length, then up to three digits.
constexpr std::array<std::array<char, 4>, 256> MakeDecimalTable() {
  std::array<std::array<char, 4>, 256> table{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 100) {
      table[b] = {3, static_cast<char>('0' + b / 100), static_cast<char>('0' + b / 10 % 10),
                  static_cast<char>('0' + b % 10)};
    } else if (b >= 10) {
      table[b] = {2, static_cast<char>('0' + b / 10), static_cast<char>('0' + b % 10), 0};
    } else {
      table[b] = {1, static_cast<char>('0' + b), 0, 0};
    }
  }
  return table;
}
constexpr auto kDecimalOfByte = MakeDecimalTable();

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

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

constexpr std::array<int, 12> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

constexpr std::array<std::int8_t, 256> kHexDigitValues = MakeHexValueTable();

std::string HexOfByte(std::uint8_t byte) {
  return {kHexTable[byte][0], kHexTable[byte][1]};
}

void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + 2 * count);
  char* dst = out.data() + start;
  for (std::size_t i = 0; i < count; ++i) {
    dst[2 * i] = kHexTable[bytes[i]][0];
    dst[2 * i + 1] = kHexTable[bytes[i]][1];
  }
}

void AssignHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  if (out.size() != 2 * count)
    out.resize(2 * count);
  char* const dst = out.data();
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(dst + 2 * i, &kHexPairs[bytes[i]], 2);
}

std::string_view DecimalOfByte(std::uint8_t value) {
  const auto& entry = kDecimalOfByte[value];
  return {entry.data() + 1, static_cast<std::size_t>(entry[0])};
}

std::optional<double> BcdToNumber(std::string_view bcd) {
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
  return digits.substr(0, std::min(digits.find('F'), digits.size()));
}

std::string FillerToSpace(std::string_view digits) {
  std::string text(digits);
  for (char& c : text) {
    if (c == 'F')
      c = ' ';
  }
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
  std::array<int, 12> lengths = kMonthLengths;
  if (year % 4 == 0)
    lengths[1] = 29;
  std::int64_t value = dayOfYear;
  for (int m = 1; m <= 12; ++m) {
    const std::int64_t before = value;
    value -= lengths[m - 1];
    if (value < 1)
      return {m, before};
    if (m == 12)
      return {13, before};
  }
  return {13, value};  // not reached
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
  char* end = room + 20;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return {p, static_cast<std::size_t>(end - p)};
}

std::string DecimalText(std::int64_t value) {
  char room[24];
  const std::uint64_t magnitude =
      value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text(DecimalDigits(magnitude, room));
  if (value < 0)
    text.insert(text.begin(), '-');
  return text;
}

}  // namespace varnex
