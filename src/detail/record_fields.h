// The texts of the fields of a call record, made from its 42 bytes by the rows of the layout
// (core/call_record_layout.h) and put straight where they go: into the record line being
// composed, or into the decoder's fields. The layout says where each field lies and what kind of
// value it holds; here each kind of value is made into its text, once, and the fields are handed
// on in line order by a fold over the layout's rows made at compile time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/always_inline.h"
#include "core/call_record_layout.h"
#include "core/date_memo.h"
#include "core/digits.h"
#include "core/field_codecs.h"
#include "core/field_text.h"

namespace Modmain {

// The bytes a field may be read past the 42 of its record: digit strings are read eight bytes at
// a time. A record handed to PutFields has them readable after it (their values do not matter).
inline constexpr std::size_t kRecordReadPast = [] {
  int past = 0;
  for (const varnex::CallField& rule : varnex::kCallRecordLayout) {
    if (rule.kind == varnex::FieldKind::DigitString) {
      for (const int offset : {rule.offset, rule.swappedOffset}) {
        const int lastRead = offset + (rule.length > 8 ? 16 : 8);
        past =
            lastRead - varnex::kCallRecordSize > past ? lastRead - varnex::kCallRecordSize : past;
      }
    }
  }
  return static_cast<std::size_t>(past);
}();

// The most characters the text of a field takes, and the most a field puts past it.
inline constexpr std::size_t kFieldTextMax = varnex::FieldText::kCapacity;
inline constexpr std::size_t kFieldWritePast = varnex::kDigitsWritePast;
static_assert(kFieldWritePast >= varnex::kPutTextMove);

// Whether the function type of a record makes its calling number and incoming trunk trade places.
inline bool SwapsCallingAndTrunk(const std::uint8_t* record) {
  const std::uint8_t type = record[varnex::CallFieldRule(varnex::kFunctionTypeField).offset];
  for (const std::uint8_t swapping : varnex::kSwappingFunctionTypes) {
    if (type == swapping)
      return true;
  }
  return false;
}

namespace fields_detail {

// The rows of the layout in line order: by field number.
inline constexpr auto kRowsInLineOrder = [] {
  std::array<std::size_t, varnex::kCallRecordLayout.size()> rows{};
  for (std::size_t k = 0; k < rows.size(); ++k)
    rows[k] = varnex::RowOfField(static_cast<int>(k) + 1);
  return rows;
}();

}  // namespace fields_detail

// The text of the field of layout row kRow of `record` at `at`; its end. Writes at most
// kFieldTextMax characters and stores up to kFieldWritePast bytes past their end; reads up to
// kRecordReadPast bytes past the record.
template <varnex::Filler kFiller, std::size_t kRow>
VARNEX_ALWAYS_INLINE inline char* PutField(char* at, const std::uint8_t* record, bool swapped,
                                           varnex::DateMemo& dates) {
  using varnex::FieldKind;
  constexpr varnex::CallField kRule = varnex::kCallRecordLayout[kRow];
  const std::uint8_t* const bytes =
      record +
      (kRule.swappedOffset != kRule.offset && swapped ? kRule.swappedOffset : kRule.offset);
  if constexpr (kRule.kind == FieldKind::Code) {
    static_assert(kRule.length == 1);
    return varnex::PutHexPair(at, bytes[0]);
  } else if constexpr (kRule.kind == FieldKind::Number) {
    if constexpr (kRule.length == 1)
      return varnex::PutByteDecimal(at, bytes[0]);
    else
      return varnex::PutDecimal(at, varnex::BigEndianNumber<kRule.length>(bytes));
  } else if constexpr (kRule.kind == FieldKind::Date) {
    return varnex::PutText(at, dates.Of(bytes));
  } else if constexpr (kRule.kind == FieldKind::Time) {
    static_assert(kRule.length == 3);
    return varnex::PutBcdTime(at, bytes);
  } else if constexpr (kRule.kind == FieldKind::DigitString) {
    if constexpr (kRule.length <= 8) {
      return varnex::PutHexDigits<kFiller>(at, bytes, kRule.length);
    } else {
      static_assert(kRule.length <= 16);
      char* const end = varnex::PutHexDigits<kFiller>(at, bytes, 8);
      if (kFiller == varnex::Filler::Cut && end < at + 16)
        return end;  // cut before the first filler
      return varnex::PutHexDigits<kFiller>(at + 16, bytes + 8, kRule.length - 8);
    }
  } else {
    static_assert(kRule.kind == FieldKind::Pair && kRule.length == 2);
    at = varnex::PutHexPair(at, bytes[0]);
    *at++ = '-';
    return varnex::PutHexPair(at, bytes[1]);
  }
}

// Hands the fields of `wanted` (bit k for field k) to sink(field, put) in line order, where
// put(at) puts the field's text at `at` (as PutField) and returns its end. The call date is the
// text `dates` gives its day bytes.
template <varnex::Filler kFiller, class Sink>
VARNEX_ALWAYS_INLINE inline void PutFields(const std::uint8_t* record, std::uint32_t wanted,
                                           varnex::DateMemo& dates, Sink&& sink) {
  const bool swapped = SwapsCallingAndTrunk(record);
  [&]<std::size_t... kInLine>(std::index_sequence<kInLine...>) VARNEX_ALWAYS_INLINE {
    const auto one = [&]<std::size_t kRow>() VARNEX_ALWAYS_INLINE {
      constexpr int kField = varnex::kCallRecordLayout[kRow].field;
      if ((wanted & std::uint32_t{1} << kField) != 0) {
        sink(kField, [record, swapped, &dates](char* at) VARNEX_ALWAYS_INLINE {
          return PutField<kFiller, kRow>(at, record, swapped, dates);
        });
      }
    };
    (one.template operator()<fields_detail::kRowsInLineOrder[kInLine]>(), ...);
  }
  (std::make_index_sequence<varnex::kCallRecordLayout.size()>());
}

}  // namespace Modmain
