// Field codecs: the small conversions from switch bytes to text and numbers that every reader
// of the switch files uses. Plain functions without state; the digit writers of the record
// lines are in core/digits.h. The formats they read are described in docs/formats.md.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/always_inline.h"

namespace varnex {

// The kLength bytes (1 to 4) as an unsigned number, high byte first: 0E 10 gives 3600.
template <std::size_t kLength>
VARNEX_ALWAYS_INLINE inline std::uint32_t BigEndianNumber(const std::uint8_t* bytes) {
  static_assert(kLength >= 1 && kLength <= 4);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kLength; ++i)
    value = value << 8 | bytes[i];
  return value;
}

// Whether `count` bytes are all 00 or all FF: erased or never written, as a blank block of a
// detail-billing file or a blank TAXIL record.
inline bool IsBlank(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0)
    return true;
  const std::uint8_t first = bytes[0];
  if (first != 0x00 && first != 0xFF)
    return false;
  return std::all_of(bytes, bytes + count, [first](std::uint8_t b) { return b == first; });
}

// Appends the two hex digits of each byte to `out`.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count);

// The decimal digits at the start of a BCD text, with an optional power-of-ten exponent after
// an E or a D that is followed by a digit: "0123" gives 123, "12A4" 12, "1E03" 1000, "A123" 0.
// Fails (nullopt) only when the exponent makes the value too large for a double.
std::optional<double> BcdToNumber(std::string_view bcd);

// A BCD value as a whole number, saturated to the range of 64 bits (only damaged digits with
// an exponent come near it).
std::int64_t WholeNumber(double value);

// The character of an EBCDIC byte: letters, digits, "-", "." and "&"; a space for any other.
char EbcdicToText(std::uint8_t byte);

struct MonthAndDay {
  int month = 0;  // 1..12, or 13 for a day beyond the year's length
  std::int64_t day = 0;
};
// The month and day of a day of the year, with February of 29 days when `year` is divisible by
// 4. No check makes them a real date: day 0 gives 1/0, day 366 of 2005 gives 13/32.
MonthAndDay DayOfYearToDate(std::int64_t dayOfYear, std::int64_t year);

// Splits six BCD digits hhmmss into hour, minute and second. Fails (false) at the first pair
// that is not two decimal digits; the values before it are stored, the rest keep theirs.
bool SplitBcdTime(std::string_view hhmmss, int& hour, int& minute, int& second);

// Plain decimal text: no sign space, no leading zeros, no grouping; "-" for negative values.
std::string DecimalText(std::int64_t value);

}  // namespace varnex
