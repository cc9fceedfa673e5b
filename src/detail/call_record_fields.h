// The texts of the 18 fields of a call record, each put straight where it goes: into the
// decoder's fields, or into the record line being composed. The rule of every field is here
// once; the record layout is described in docs/formats.md, "Call record".
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/field_codecs.h"
#include "core/field_text.h"
#include "core/run_state.h"

namespace Modmain::record_fields {

// Hex digits `first` (1-based) to `first + count - 1` of the record; shorter at its end.
inline std::string_view Digits(std::string_view hex, std::size_t first, std::size_t count) {
  if (first > hex.size())
    return {};
  return hex.substr(first - 1, count);
}

// The slices of a record text: checked for a text of any length, taken as they are from the
// 84 digits of a whole record.
template <bool kWhole>
struct Slices {
  std::string_view hex;
  std::string_view operator()(std::size_t first, std::size_t count) const {
    if constexpr (kWhole)
      return {hex.data() + first - 1, count};
    else
      return Digits(hex, first, count);
  }
};

// Every Put writes at most FieldText::kCapacity characters at `at` and returns their end.

// The digits as they stand.
[[gnu::always_inline]] inline char* PutAsIs(char* at, std::string_view digits) {
  varnex::CopyShort(at, digits.data(), digits.size());
  return at + digits.size();
}

// A hex number field as plain decimal text. The digits come from the record's own hex text,
// so they always convert; a text of other characters gives 0.
[[gnu::always_inline]] inline char* PutHexNumber(char* at, std::string_view hex) {
  const std::int64_t value = varnex::HexToNumber(hex).value_or(0);
  return varnex::PutDecimalDigits(static_cast<std::uint64_t>(value), at);
}

// Digit strings lose their filler: cut at the first F for delimited lines, every F a space for
// fixed-width lines so that the columns keep their widths.
[[gnu::always_inline]] inline char* PutCleaned(char* at, std::string_view digits, bool delimited) {
  if (delimited)
    return PutAsIs(at, varnex::CutAtFiller(digits));
  const std::size_t size = std::min(digits.size(), varnex::FieldText::kCapacity);
  varnex::CopyFillerToSpace(digits.data(), size, at);
  return at + size;
}

// Two slices joined by one separator character, as they stand.
inline char* PutJoined(char* at, std::string_view a, char separator, std::string_view b) {
  at = PutAsIs(at, a);
  *at++ = separator;
  return PutAsIs(at, b);
}

// The three pairs of digits, joined by ":", as they stand.
[[gnu::always_inline]] inline char* PutTime(char* at, std::string_view hours,
                                            std::string_view minutes, std::string_view seconds) {
  if constexpr (std::endian::native == std::endian::little) {
    // Six digits that follow each other in the record text: moved as one word.
    if (hours.size() == 2 && minutes.data() == hours.data() + 2 && minutes.size() == 2 &&
        seconds.data() == hours.data() + 4 && seconds.size() == 2) {
      std::uint64_t digits = 0;
      std::memcpy(&digits, hours.data(), 6);
      const std::uint64_t time = (digits & 0xFFFF) | (digits & 0xFFFF0000) << 8 |
                                 (digits & 0xFFFF00000000) << 16 | std::uint64_t{':'} << 16 |
                                 std::uint64_t{':'} << 40;
      std::memcpy(at, &time, 8);
      return at + 8;
    }
  }
  for (const std::string_view pair : {hours, minutes, seconds}) {
    for (const char c : pair)
      *at++ = c;
    *at++ = ':';
  }
  return at - 1;
}

// A field text made before (the call date of the memo): its whole buffer in one move.
[[gnu::always_inline]] inline char* PutFieldText(char* at, const varnex::FieldText& text) {
  std::memcpy(at, text.data(), varnex::FieldText::kCapacity);
  return at + text.size();
}

// The record date of a call, "Y-M-D" without padding: a day later in the year than the day
// the file was taken belongs to the year before.
void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int takenYear,
                      int takenDayOfYear);

// The same through the memo of the last record's date: the calls of a file come in date order,
// so the digits seldom change from one record to the next. `word` holds the four digits as
// they lie in memory.
[[gnu::always_inline]] inline const varnex::FieldText& RecordDateOfWord(varnex::FieldMemo& memo,
                                                                        std::uint32_t word,
                                                                        int takenYear,
                                                                        int takenDayOfYear) {
  auto& key = memo.key;
  if (!memo.valid || key[0] != word || key[1] != takenYear || key[2] != takenDayOfYear) {
    char digits[4];
    std::memcpy(digits, &word, 4);
    AssignRecordDate(memo.text, std::string_view(digits, 4), takenYear, takenDayOfYear);
    key = {word, takenYear, takenDayOfYear};
    memo.valid = true;
  }
  return memo.text;
}

// The same for digits of any length; only four digits are kept in the memo.
[[gnu::always_inline]] inline const varnex::FieldText& RecordDateOnce(varnex::FieldMemo& memo,
                                                                      std::string_view dayDigits,
                                                                      int takenYear,
                                                                      int takenDayOfYear) {
  if (dayDigits.size() != 4) {
    AssignRecordDate(memo.text, dayDigits, takenYear, takenDayOfYear);
    memo.valid = false;
    return memo.text;
  }
  std::uint32_t word;
  std::memcpy(&word, dayDigits.data(), 4);
  return RecordDateOfWord(memo, word, takenYear, takenDayOfYear);
}

// Hands the fields of `wanted` (bit k for field k) to `sink(field, put)` in field order, where
// put(at) puts the field's text at `at` and returns its end. The fields after the called number
// in the record are for selected records only: an unselected record gets only fields 1 to 6,
// 8 and 15.
template <bool kWhole, class Sink>
[[gnu::always_inline]] inline void PutRecordFields(varnex::RunState& state, std::string_view hex,
                                                   std::uint32_t wanted, bool selected,
                                                   Sink&& sink) {
  if (wanted == 0)
    return;
  const Slices<kWhole> digits{hex};
  const bool delimited = state.options.delimited;
  const auto wants = [wanted](int field) __attribute__((always_inline)) {
    return (wanted >> field & 1) != 0;
  };
  const auto number = [&sink, &digits ](int field, std::size_t first, std::size_t count)
      __attribute__((always_inline)) {
    sink(
        field, [d = digits(first, count)](char* at)
                   __attribute__((always_inline)) { return PutHexNumber(at, d); });
  };
  const auto cleaned = [&sink, &digits, delimited ](int field, std::size_t first, std::size_t count)
      __attribute__((always_inline)) {
    sink(
        field, [ d = digits(first, count), delimited ](char* at)
                   __attribute__((always_inline)) { return PutCleaned(at, d, delimited); });
  };

  const std::string_view functionType = digits(1, 2);
  // Function types 30 and 10 carry the caller in the incoming trunk place and the trunk in the
  // calling number place.
  const bool swapped = functionType == "30" || functionType == "10";
  if (wants(1))
    sink(
        1, [functionType](char* at)
               __attribute__((always_inline)) { return PutAsIs(at, functionType); });
  if (wants(2))
    number(2, 3, 2);
  if (wants(3))
    number(3, 5, 2);
  if (wants(4)) {
    const varnex::FieldText& date =
        RecordDateOnce(state.recordDateMemo, digits(7, 4), state.takenYear, state.takenDayOfYear);
    sink(
        4, [&date](char* at) __attribute__((always_inline)) { return PutFieldText(at, date); });
  }
  if (wants(5)) {
    sink(
        5, [&digits](char* at) __attribute__((always_inline)) {
          return PutTime(at, digits(11, 2), digits(13, 2), digits(15, 2));
        });
  }
  if (wants(6))
    cleaned(6, swapped ? 27 : 17, 10);
  if (selected && wants(7))
    number(7, 75, 2);
  if (wants(8))
    cleaned(8, 37, 18);
  if (selected) {
    if (wants(9))
      number(9, 55, 2);
    if (wants(10))
      number(10, 57, 2);
    if (wants(11))
      number(11, 59, 2);
    if (wants(12))
      number(12, 61, 4);
    if (wants(13))
      number(13, 65, 6);
    if (wants(14))
      cleaned(14, 71, 4);
  }
  if (wants(15))
    cleaned(15, swapped ? 17 : 27, 10);
  if (selected) {
    if (wants(16))
      number(16, 77, 2);
    if (wants(17)) {
      sink(
          17, [ a = digits(79, 2), b = digits(81, 2) ](char* at)
                  __attribute__((always_inline)) { return PutJoined(at, a, '-', b); });
    }
    if (wants(18))
      number(18, 83, 2);
  }
}

// The same fields of a selected record from its 42 bytes, for the record lines of the walk:
// the digits are made in registers, never read back from a text. `bytes` must be followed by
// at least kBytesReadPast readable bytes (their values do not matter).
inline constexpr std::size_t kBytesReadPast = 16;

namespace from_bytes {

// Two digits of a byte as they stand.
[[gnu::always_inline]] inline char* PutPair(char* at, std::uint8_t byte) {
  varnex::PutHexOfByte(byte, at);
  return at + 2;
}

[[gnu::always_inline]] inline char* PutNumber(char* at, std::uint32_t value) {
  return varnex::PutDecimalDigits(value, at);
}

// The digits of `count` bytes (at most 9), cleaned of their filler as PutCleaned cleans them.
[[gnu::always_inline]] inline char* PutCleaned(char* at, const std::uint8_t* bytes,
                                               std::size_t count, bool delimited) {
  const std::size_t digits = 2 * count;
  if (digits <= 16) {
    const std::size_t kept = varnex::PutHexOfEight(bytes, digits, !delimited, at);
    return at + (delimited ? kept : digits);
  }
  const std::size_t kept = varnex::PutHexOfEight(bytes, 16, !delimited, at);
  if (delimited && kept < 16)
    return at + kept;
  const std::size_t rest = varnex::PutHexOfEight(bytes + 8, digits - 16, !delimited, at + 16);
  return at + (delimited ? 16 + rest : digits);
}

// hh:mm:ss from three bytes.
[[gnu::always_inline]] inline char* PutTime(char* at, const std::uint8_t* bytes) {
  at = PutPair(at, bytes[0]);
  *at++ = ':';
  at = PutPair(at, bytes[1]);
  *at++ = ':';
  return PutPair(at, bytes[2]);
}

}  // namespace from_bytes

template <class Sink>
[[gnu::always_inline]] inline void PutLineFieldsFromBytes(varnex::RunState& state,
                                                          const std::uint8_t* bytes,
                                                          std::uint32_t wanted, Sink&& sink) {
  using namespace from_bytes;
  if (wanted == 0)
    return;
  const bool delimited = state.options.delimited;
  const auto wants = [wanted](int field) { return (wanted >> field & 1) != 0; };
  const auto number = [&sink](int field, std::uint32_t value) __attribute__((always_inline)) {
    sink(field, [value](char* at) { return PutNumber(at, value); });
  };
  const auto byteNumber = [&sink](int field, std::uint8_t value) __attribute__((always_inline)) {
    sink(field, [value](char* at) { return varnex::PutByteDecimal(value, at); });
  };
  const auto cleaned = [&sink, bytes, delimited ](int field, std::size_t first, std::size_t count)
      __attribute__((always_inline)) {
    sink(field, [d = bytes + first, count, delimited](char* at) {
      return from_bytes::PutCleaned(at, d, count, delimited);
    });
  };
  const auto word = [bytes](std::size_t first, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
      value = value << 8 | bytes[first + i];
    return value;
  };

  // Function types 30 and 10: the caller in the incoming trunk place (as in PutRecordFields).
  const bool swapped = bytes[0] == 0x30 || bytes[0] == 0x10;
  if (wants(1))
    sink(1, [bytes](char* at) { return PutPair(at, bytes[0]); });
  if (wants(2))
    byteNumber(2, bytes[1]);
  if (wants(3))
    byteNumber(3, bytes[2]);
  if (wants(4)) {
    const std::uint32_t word =
        varnex::HexPairWord(bytes[3]) | std::uint32_t{varnex::HexPairWord(bytes[4])} << 16;
    const varnex::FieldText& date =
        RecordDateOfWord(state.recordDateMemo, word, state.takenYear, state.takenDayOfYear);
    sink(4, [&date](char* at) { return PutFieldText(at, date); });
  }
  if (wants(5))
    sink(5, [bytes](char* at) { return from_bytes::PutTime(at, bytes + 5); });
  if (wants(6))
    cleaned(6, swapped ? 13 : 8, 5);
  if (wants(7))
    byteNumber(7, bytes[37]);
  if (wants(8))
    cleaned(8, 18, 9);
  if (wants(9))
    byteNumber(9, bytes[27]);
  if (wants(10))
    byteNumber(10, bytes[28]);
  if (wants(11))
    byteNumber(11, bytes[29]);
  if (wants(12))
    number(12, word(30, 2));
  if (wants(13))
    number(13, word(32, 3));
  if (wants(14))
    cleaned(14, 35, 2);
  if (wants(15))
    cleaned(15, swapped ? 8 : 13, 5);
  if (wants(16))
    byteNumber(16, bytes[38]);
  if (wants(17)) {
    sink(17, [bytes](char* at) {
      at = PutPair(at, bytes[39]);
      *at++ = '-';
      return PutPair(at, bytes[40]);
    });
  }
  if (wants(18))
    byteNumber(18, bytes[41]);
}

}  // namespace Modmain::record_fields
