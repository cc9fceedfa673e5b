// The digit writers of the record lines against the plain conversions they stand for, over every
// value they can meet where that is cheap (every byte, every value of up to three bytes) and the
// edges of every length elsewhere; and what each stores past the end it returns.
#include "core/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/field_codecs.h"

#include "support/call_record_oracle.h"

namespace varnex {
namespace {

// The hex-text codecs of the oracle (tests/support/call_record_oracle.h).
using testing::CutAtFiller;
using testing::FillerToSpace;
using testing::HexOfByte;

// Room for one item and what it may store past its end, then a guard that must stay untouched.
struct Room {
  static constexpr char kGuard = '#';
  char bytes[64];
  Room() { std::memset(bytes, kGuard, sizeof bytes); }
  char* at() { return bytes; }
  std::string Text(const char* end) const {
    return std::string(bytes, static_cast<std::size_t>(end - bytes));
  }
  // Whether nothing was stored further than kDigitsWritePast past `end`.
  bool GuardKept(const char* end) const {
    for (const char* c = end + kDigitsWritePast; c < bytes + sizeof bytes; ++c) {
      if (*c != kGuard)
        return false;
    }
    return true;
  }
};

std::vector<std::uint64_t> EdgesOfEveryLength() {
  std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint64_t>::max()};
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 19; ++digits) {
    for (const std::uint64_t v : {power - 1, power, power + 1, 2 * power, 9 * power})
      values.push_back(v);
    power *= 10;
  }
  return values;
}

TEST(Digits, DecimalOfEveryLengthAndBothEnds) {
  for (const std::uint64_t v : EdgesOfEveryLength()) {
    Room room;
    const char* end = PutDecimal(room.at(), v);
    EXPECT_EQ(room.Text(end), std::to_string(v));
    EXPECT_TRUE(room.GuardKept(end)) << v;
  }
  std::vector<std::int64_t> signedValues = {std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max()};
  for (const std::uint64_t v : EdgesOfEveryLength()) {
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      signedValues.insert(signedValues.end(),
                          {static_cast<std::int64_t>(v), -static_cast<std::int64_t>(v)});
  }
  for (const std::int64_t v : signedValues) {
    Room room;
    EXPECT_EQ(room.Text(PutSignedDecimal(room.at(), v)), DecimalText(v));
  }
}

TEST(Digits, EveryByteAsDecimalAndAsHexPair) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    Room decimal;
    const char* end = PutByteDecimal(decimal.at(), byte);
    EXPECT_EQ(decimal.Text(end), std::to_string(b));
    EXPECT_TRUE(decimal.GuardKept(end)) << b;
    Room hex;
    EXPECT_EQ(hex.Text(PutHexPair(hex.at(), byte)), HexOfByte(byte));
  }
}

// Every value of up to three bytes (the TAXIL counters), then the edges of every length below
// 10^8.
TEST(Digits, ShortDecimalOfEveryThreeByteValueAndTheEdges) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < (1u << 24); ++v)
    values.push_back(v);
  for (const std::uint64_t v : EdgesOfEveryLength()) {
    if (v < 100000000)
      values.push_back(static_cast<std::uint32_t>(v));
  }
  values.push_back(99999999);
  char expected[24];
  for (const std::uint32_t v : values) {
    Room room;
    const char* end = PutShortDecimal(room.at(), v);
    const char* expectedEnd = PutDecimal(expected, v);
    ASSERT_EQ(room.Text(end), std::string(static_cast<const char*>(expected), expectedEnd)) << v;
    ASSERT_TRUE(room.GuardKept(end)) << v;
  }
}

// The plain hex digits of `count` bytes with the filler rule, one byte after the other.
std::string PlainHexDigits(const std::uint8_t* bytes, std::size_t count, Filler filler) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i)
    digits += HexOfByte(bytes[i]);
  switch (filler) {
    case Filler::Keep:
      return digits;
    case Filler::ToSpace:
      return FillerToSpace(digits);
    case Filler::Cut:
      return std::string(CutAtFiller(digits));
  }
  return digits;
}

template <Filler kFiller>
void CheckHexDigits(const std::uint8_t* bytes) {
  for (std::size_t count = 1; count <= 8; ++count) {
    Room room;
    const char* end = PutHexDigits<kFiller>(room.at(), bytes, count);
    ASSERT_EQ(room.Text(end), PlainHexDigits(bytes, count, kFiller))
        << PlainHexDigits(bytes, 8, Filler::Keep) << " count " << count;
    ASSERT_TRUE(room.GuardKept(end));
  }
}

// Runs of bytes of every nibble, with the filler F at every place, high or low nibble, alone or
// in runs, as the digit strings of damaged records hold them.
TEST(Digits, HexDigitsOfEveryCountWithEachFillerRule) {
  std::mt19937 random(11);
  std::vector<std::array<std::uint8_t, 8>> runs;
  for (int n = 0; n < 4000; ++n) {
    std::array<std::uint8_t, 8> run{};
    for (std::uint8_t& byte : run)
      byte = static_cast<std::uint8_t>(random());
    const std::size_t fillerFrom = static_cast<std::size_t>(random() % 17);  // in nibbles
    for (std::size_t nibble = fillerFrom; nibble < 16 && n % 2 == 0; ++nibble)
      run[nibble / 2] |= nibble % 2 == 0 ? 0xF0 : 0x0F;
    runs.push_back(run);
  }
  for (const auto& run : runs) {
    CheckHexDigits<Filler::Keep>(run.data());
    CheckHexDigits<Filler::ToSpace>(run.data());
    CheckHexDigits<Filler::Cut>(run.data());
  }
}

}  // namespace
}  // namespace varnex
