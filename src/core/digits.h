// Digits: the writers of the decimal and hex digits that fill every record line, millions of
// times a run. Each trick lives here once, with its test beside it (tests/digits_test.cpp).
//
// Every Put* takes its destination first, writes its digits at `at` and returns their end. Some
// store a few bytes past that end, which the next item then covers; kDigitsWritePast is the most
// any of them stores past it, and a caller that composes in place keeps that many bytes of room
// after its last item. Those that read their digits from bytes may read past the bytes they
// convert: see each.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/always_inline.h"

namespace varnex {

// The writers store whole words and vectors and read them back by lanes in the byte order of a
// little-endian machine, as every machine the program is built for is.
static_assert(std::endian::native == std::endian::little,
              "the digit writers store words in little-endian byte order");

// The uppercase hex digits, by value: the one alphabet of every hex text of the program.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The most bytes a Put* below stores past the end it returns.
inline constexpr std::size_t kDigitsWritePast = 16;

// The decimal digits of `value`: no sign, no leading zeros. Stores nothing past them.
inline char* PutDecimal(char* at, std::uint64_t value) {
  return std::to_chars(at, at + 20, value).ptr;
}
// The same with "-" before a negative value.
inline char* PutSignedDecimal(char* at, std::int64_t value) {
  return std::to_chars(at, at + 20, value).ptr;
}

namespace digits_detail {

// The decimal digits of every byte value in the low three bytes of a word, as they lie in
// memory, and their number in the high byte.
inline constexpr std::array<std::uint32_t, 256> kByteDecimals = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t value = 0; value < 256; ++value) {
    const std::uint32_t length = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    std::uint32_t word = 0;
    for (std::uint32_t i = 0, v = value; i < length; ++i, v /= 10)
      word |= ('0' + v % 10) << (8 * (length - 1 - i));
    table[value] = word | length << 24;
  }
  return table;
}();

// The two uppercase hex digits of every byte value as they lie in memory.
inline constexpr std::array<std::uint16_t, 256> kHexPairs = [] {
  std::array<std::uint16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto high = static_cast<std::uint16_t>(kHexDigits[b >> 4]);
    const auto low = static_cast<std::uint16_t>(kHexDigits[b & 15]);
    table[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(high | low << 8);
  }
  return table;
}();

using Vector16 = std::uint8_t __attribute__((vector_size(16)));
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

}  // namespace digits_detail

// The decimal digits of a byte value, in one store of four bytes: stores up to 3 past the end.
VARNEX_ALWAYS_INLINE inline char* PutByteDecimal(char* at, std::uint8_t value) {
  const std::uint32_t word = digits_detail::kByteDecimals[value];
  std::memcpy(at, &word, 4);
  return at + (word >> 24);
}

// The two uppercase hex digits of a byte, high nibble first. Stores nothing past them.
VARNEX_ALWAYS_INLINE inline char* PutHexPair(char* at, std::uint8_t byte) {
  std::memcpy(at, &digits_detail::kHexPairs[byte], 2);
  return at + 2;
}

// A time of the switch, three BCD bytes hh, mm, ss, as "hh:mm:ss" with its digits as they stand
// (a damaged pair stays as it is). Stores nothing past them.
VARNEX_ALWAYS_INLINE inline char* PutBcdTime(char* at, const std::uint8_t* bytes) {
  at = PutHexPair(at, bytes[0]);
  *at++ = ':';
  at = PutHexPair(at, bytes[1]);
  *at++ = ':';
  return PutHexPair(at, bytes[2]);
}

// The decimal digits of a value below 10^8, all made at once in the lanes of one word (a
// multiply and a shift standing for each division). Stores 8 bytes: up to 7 past the end.
VARNEX_ALWAYS_INLINE inline char* PutShortDecimal(char* at, std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t low = value % 10000;
  std::uint64_t lanes = high | low << 32;
  const std::uint64_t hundreds = (lanes * 10486) >> 20 & 0x0000007F0000007F;  // n / 100
  lanes = hundreds | (lanes - hundreds * 100) << 16;
  const std::uint64_t tens = (lanes * 103) >> 10 & 0x000F000F000F000F;  // n / 10
  lanes = tens | (lanes - tens * 10) << 8;
  // The first digit in the lowest byte: the leading zeros are the low zero bytes, and the last
  // digit stays even when it is 0.
  const int zeros = std::countr_zero(lanes | std::uint64_t{1} << 56) / 8;
  const std::uint64_t characters = (lanes + 0x3030303030303030) >> (8 * zeros);
  std::memcpy(at, &characters, 8);
  return at + (8 - zeros);
}

// What becomes of the filler digit F in a digit string: kept as it stands, each F a space (the
// length stays), or the string cut before its first F.
enum class Filler { Keep, ToSpace, Cut };

// The hex digits of `count` bytes (1 to 8), high nibble first, with the filler rule. Reads 8
// bytes from `bytes` (up to 7 past those it converts) and stores 16 at `at` (up to 14 past the
// end). The digits of all 8 bytes are made at once in the lanes of one vector.
template <Filler kFiller>
VARNEX_ALWAYS_INLINE inline char* PutHexDigits(char* at, const std::uint8_t* bytes,
                                               std::size_t count) {
  using namespace digits_detail;
  Bytes8 eight;
  std::memcpy(&eight, bytes, 8);
  // Each byte in a 16-bit lane, its high nibble into the lane's first byte, its low nibble
  // into the second: the nibbles in digit order.
  const Lanes8 wide = __builtin_convertvector(eight, Lanes8);
  const Lanes8 ordered = (wide >> 4) | (wide & 0x0F) << 8;
  Vector16 nibbles;
  std::memcpy(&nibbles, &ordered, 16);
  // 0-9 to "0"-"9", 10-15 to "A"-"F".
  Vector16 digits = nibbles + '0' + (static_cast<Vector16>(nibbles > 9) & 7);
  const std::size_t length = 2 * count;
  if constexpr (kFiller == Filler::ToSpace) {
    const auto filler = static_cast<Vector16>(nibbles == 15);
    digits = (digits & ~filler) | (filler & ' ');
  }
  std::memcpy(at, &digits, 16);
  if constexpr (kFiller == Filler::Cut) {
    const auto filler = static_cast<Vector16>(nibbles == 15);
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, &filler, 8);
    std::memcpy(&second, reinterpret_cast<const char*>(&filler) + 8, 8);
    const std::size_t before = first != 0    ? std::countr_zero(first) / 8
                               : second != 0 ? 8 + std::countr_zero(second) / 8
                                             : 16;
    return at + (before < length ? before : length);
  }
  return at + length;
}

}  // namespace varnex
