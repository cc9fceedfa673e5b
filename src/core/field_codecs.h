// Field codecs: the small conversions from switch bytes to text and numbers that every reader
// of the switch files uses. Plain functions without state. The formats they read are described
// in docs/formats.md.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnex {

// Two uppercase hex digits, high nibble first: 10 gives "0A", 171 gives "AB".
std::string HexOfByte(std::uint8_t byte);
// Appends the two hex digits of each byte to `out`, table-driven, without reallocating when
// `out` has the room.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count);
// Makes `out` exactly the hex digits of the bytes; a string that already has that length is
// overwritten in place.
void AssignHex(std::string& out, const std::uint8_t* bytes, std::size_t count);
// Writes the 2 * count hex digits of the bytes at `out`, sixteen bytes at a time where the
// processor allows it.
void WriteHex(char* out, const std::uint8_t* bytes, std::size_t count);

// The value of one to eight hex digits (upper or lower case). Four-digit texts from 8000 up
// give the unsigned value (FFFF gives 65535). Fails (nullopt) on an empty text, a character
// that is not a hex digit, or more than eight digits.
inline std::optional<std::int64_t> HexToNumber(std::string_view hex);

// The decimal digits at the start of a BCD text, with an optional power-of-ten exponent after
// an E or a D that is followed by a digit: "0123" gives 123, "12A4" 12, "1E03" 1000, "A123" 0.
// Fails (nullopt) only when the exponent makes the value too large for a double.
std::optional<double> BcdToNumber(std::string_view bcd);

// A BCD value as a whole number, saturated to the range of 64 bits (only damaged digits with
// an exponent come near it).
std::int64_t WholeNumber(double value);

// The digits before the first filler F: "12F45FFFFF" gives "12".
std::string_view CutAtFiller(std::string_view digits);
// Every F replaced by a space; the length stays.
std::string FillerToSpace(std::string_view digits);
// The same written at `out` (count characters), eight at a time.
inline void CopyFillerToSpace(const char* digits, std::size_t count, char* out);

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
// The decimal digits of `value` written into `room` (at least 20 characters); returns them.
std::string_view DecimalDigits(std::uint64_t value, char* room);
// The decimal digits of `value` written from `at` on (20 characters at most), two at a time
// from a table; returns the end of them.
inline char* PutDecimalDigits(std::uint64_t value, char* at);
// The same with a "-" in front of a negative value.
inline char* PutDecimal(std::int64_t value, char* at);

// The decimal digits of a value below 10^8 as the characters of one word, all eight made at
// once: the first digit in the lowest byte, zero bytes after the last digit.
struct ShortDecimal {
  std::uint64_t characters = 0;
  int length = 0;
};
inline ShortDecimal ShortDecimalDigits(std::uint32_t value);
// The two hex digits of a byte written at `out`, high nibble first.
inline void PutHexOfByte(std::uint8_t byte, char* out);
#if defined(__SSE2__)
// The 32 hex digits of 16 bytes in two registers: those of bytes 0-7, then of bytes 8-15.
struct HexOf16 {
  __m128i low;
  __m128i high;
};
inline HexOf16 HexDigitsOf16(const std::uint8_t* bytes);
#endif

// The value of every hex digit character (either case), -1 for any other character.
extern const std::array<std::int8_t, 256> kHexDigitValues;
// "00" to "99": the two decimal digits of every value below 100.
extern const std::array<char, 200> kDecimalPairs;

// The 16 hex digits of the 8 bytes at `bytes`, written at `out` (16 characters), every filler
// digit F turned into a space when `fillerToSpace`. Returns the number of digits before the
// first F among the first `count` (count when there is none).
inline std::size_t PutHexOfEight(const std::uint8_t* bytes, std::size_t count, bool fillerToSpace,
                                 char* out);
// The two uppercase hex digits of every byte value, high nibble first.
extern const std::array<std::array<char, 2>, 256> kHexDigitPairs;

// 1, 10, 100, ..., 10^19.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of a value: from its bit length, then one comparison.
inline int DecimalLength(std::uint64_t value) {
  const std::uint64_t nonzero = value | 1;                   // 0 has one digit, as 1 has
  const int guess = (std::bit_width(nonzero) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + 1 - (nonzero < kPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Eight characters at once with every F turned into a space: the bytes equal to F are found as
// the zero bytes of the word xor F...F, and xor-ing F xor space into them makes them spaces.
template <typename Word>
Word FillerToSpaceWord(Word word) {
  constexpr Word kEach = static_cast<Word>(0x0101010101010101);
  constexpr Word kLow7 = static_cast<Word>(0x7F7F7F7F7F7F7F7F);
  const Word t = word ^ (kEach * 'F');
  const Word zeroBytes = ~(((t & kLow7) + kLow7) | t | kLow7);  // 0x80 where F
  return word ^ ((zeroBytes >> 7) * ('F' ^ ' '));
}

inline std::optional<std::int64_t> HexToNumber(std::string_view hex) {
  if (hex.empty() || hex.size() > 8)
    return std::nullopt;
  std::int64_t value = 0;
  int invalid = 0;
#pragma GCC unroll 8
  for (const char c : hex) {
    const int digit = kHexDigitValues[static_cast<unsigned char>(c)];
    invalid |= digit;
    value = value * 16 + digit;
  }
  if (invalid < 0)
    return std::nullopt;
  return value;
}

inline char* PutDecimalDigits(std::uint64_t value, char* at) {
  char* const end = at + DecimalLength(value);
  char* p = end;
  while (value >= 100) {
    const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    *--p = kDecimalPairs[pair + 1];
    *--p = kDecimalPairs[pair];
  }
  if (value >= 10) {
    *--p = kDecimalPairs[value * 2 + 1];
    *--p = kDecimalPairs[value * 2];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return end;
}

// Words of eight, then of four, the last of each size overlapping the one before; a copy
// that is its own source changes nothing twice, since a space is no filler.
inline void CopyFillerToSpace(const char* digits, std::size_t count, char* out) {
  const auto word = [digits, out]<typename Word>(std::size_t at, Word) {
    Word w;
    std::memcpy(&w, digits + at, sizeof w);
    w = FillerToSpaceWord(w);
    std::memcpy(out + at, &w, sizeof w);
  };
  if (count >= 8) {
#if defined(__SSE2__)
    const auto eight = [digits, out](std::size_t at) {
      __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(digits + at));
      const __m128i fillers = _mm_cmpeq_epi8(w, _mm_set1_epi8('F'));
      w = _mm_xor_si128(w, _mm_and_si128(fillers, _mm_set1_epi8('F' ^ ' ')));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), w);
    };
#else
    const auto eight = [&word](std::size_t at) { word(at, std::uint64_t{}); };
#endif
    std::size_t i = 0;
    for (; i + 8 < count; i += 8)
      eight(i);
    eight(count - 8);
  } else if (count >= 4) {
    word(0, std::uint32_t{});
    word(count - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = digits[i] == 'F' ? ' ' : digits[i];
  }
}

#if defined(__SSE2__)
// Sixteen nibbles 0-15 as the digits "0"-"9" and "A"-"F".
inline __m128i HexDigitsOfNibbles(__m128i n) {
  const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
  return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letters);
}
#endif

inline std::size_t PutHexOfEight(const std::uint8_t* bytes, std::size_t count, bool fillerToSpace,
                                 char* out) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i n =
      _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(v, 4), nibble), _mm_and_si128(v, nibble));
  __m128i digits = HexDigitsOfNibbles(n);
  const __m128i fillers = _mm_cmpeq_epi8(n, nibble);
  if (fillerToSpace)
    digits = _mm_xor_si128(digits, _mm_and_si128(fillers, _mm_set1_epi8('F' ^ ' ')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits);
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(fillers)) | 1u << count;
  return static_cast<std::size_t>(std::countr_zero(mask));
#else
  std::size_t first = count;
  for (std::size_t i = 0; i < 16; ++i) {
    const unsigned digit = i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (digit == 15 && i < first)
      first = i;
    out[i] = digit == 15 && fillerToSpace ? ' ' : "0123456789ABCDEF"[digit];
  }
  return first;
#endif
}

// The upper four digits and the lower four are split into pairs and the pairs into digits in
// parallel lanes of one word, a multiply and shift standing for each division; the first digit
// lands in the lowest byte, so the leading zeros are the word's low zero bytes.
inline ShortDecimal ShortDecimalDigits(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t low = value % 10000;
  std::uint64_t lanes = high | low << 32;
  const std::uint64_t hundreds = (lanes * 10486) >> 20 & 0x0000007F0000007F;  // n / 100
  lanes = hundreds | (lanes - hundreds * 100) << 16;
  const std::uint64_t tens = (lanes * 103) >> 10 & 0x000F000F000F000F;  // n / 10
  lanes = tens | (lanes - tens * 10) << 8;
  // The last digit stays even when it is 0.
  const int zeros = std::countr_zero(lanes | std::uint64_t{1} << 56) / 8;
  return {(lanes + 0x3030303030303030) >> (8 * zeros), 8 - zeros};
}

inline void PutHexOfByte(std::uint8_t byte, char* out) {
  std::memcpy(out, kHexDigitPairs[byte].data(), 2);
}

// The two hex digits of a byte as they lie in memory, as one number.
inline std::uint16_t HexPairWord(std::uint8_t byte) {
  std::uint16_t word;
  std::memcpy(&word, kHexDigitPairs[byte].data(), 2);
  return word;
}

#if defined(__SSE2__)
// The high and low nibbles interleaved, then 0-9 to "0"-"9" and 10-15 to "A"-"F".
inline HexOf16 HexDigitsOf16(const std::uint8_t* bytes) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
  const __m128i low = _mm_and_si128(v, nibble);
  return {HexDigitsOfNibbles(_mm_unpacklo_epi8(high, low)),
          HexDigitsOfNibbles(_mm_unpackhi_epi8(high, low))};
}
#endif

// The decimal digits of every byte value in the low three bytes of a word, as they lie in
// memory, and their number in the high byte.
inline constexpr std::array<std::uint32_t, 256> kByteDecimals = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t value = 0; value < 256; ++value) {
    char digits[3] = {};
    std::uint32_t length = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    for (std::uint32_t i = 0, v = value; i < length; ++i, v /= 10)
      digits[length - 1 - i] = static_cast<char>('0' + v % 10);
    std::uint32_t word = 0;
    for (std::uint32_t i = 0; i < 3; ++i)
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(digits[i])) << (8 * i);
    table[value] = word | length << 24;
  }
  return table;
}();

// The decimal digits of a byte value at `at`, in one store of four characters (the fourth is
// not part of the text); returns their end.
inline char* PutByteDecimal(std::uint8_t value, char* at) {
  const std::uint32_t word = kByteDecimals[value];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &word, 4);
  } else {
    for (int i = 0; i < 3; ++i)
      at[i] = static_cast<char>(word >> (8 * i));
  }
  return at + (word >> 24);
}

inline char* PutDecimal(std::int64_t value, char* at) {
  if (value < 0) {
    *at++ = '-';
    return PutDecimalDigits(-static_cast<std::uint64_t>(value), at);
  }
  return PutDecimalDigits(static_cast<std::uint64_t>(value), at);
}

}  // namespace varnex
