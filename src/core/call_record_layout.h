// The layout of a detail-billing call record, once: every field's place in the 42 bytes, what
// kind of value it holds, its column name, the caption of its Data Options box and whether that
// box is ticked when the window opens. The decoder, the record-line writer, the captions and
// column names, the start-up ticks, the number filters, the end-of-data test and the date key
// all read it from here. docs/formats.md, "Call record", describes the same fields.
//
// A new field, or a field that moves, is one row here and its test: a row of the record
// { 16, 38, 1, 38, FieldKind::Number, false, "RESERV", "Reserved Bit Information" }
// makes field 16 the decimal number of byte 38, its box not ticked at start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnex {

// What a field's bytes hold, and so how its text is made.
enum class FieldKind {
  Code,         // one byte as its two hex digits, as they stand
  Number,       // the bytes as an unsigned number, high byte first, in decimal
  Date,         // the BCD day of the year of the call, as the call date
  Time,         // three BCD bytes hh, mm, ss joined by ":", as they stand
  DigitString,  // BCD digits with the filler F: the filler rule of the line form
  Pair,         // two bytes as two pairs of hex digits joined by "-", as they stand
};

// Whether the text of every value of a kind is made only of hex and decimal digits, ":", "-"
// and (the filler of the fixed-width form) spaces: a text that needs no quoting in a CSV line
// and no escaping in a JSON string, so the tools' forms put it as it is. A new kind answers here.
constexpr bool IsPlainText(FieldKind kind) {
  switch (kind) {
    case FieldKind::Code:
    case FieldKind::Number:
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DigitString:
    case FieldKind::Pair:
      return true;
  }
  return false;
}

struct CallField {
  int field;          // 1-18: the Data Options box, and the place of the field in a line
  int offset;         // of its bytes in the record
  int length;         // in bytes
  int swappedOffset;  // where its bytes lie when the function type swaps (offset otherwise)
  FieldKind kind;
  bool tickedAtStart;
  const char* column;   // the column name
  const char* caption;  // the caption of its Data Options box
};

inline constexpr int kCallRecordSize = 42;
// A block of a detail-billing file holds 48 call records after its 32-byte header.
inline constexpr int kCallRecordsPerBlock = 48;

// In record order. Fields 6 and 15 trade places when the function type is 30 or 10: the calling
// number then lies where the incoming trunk lies otherwise.
inline constexpr std::array<CallField, 18> kCallRecordLayout = {{
    // field, offset, length, swapped, kind, ticked, column, caption
    {1, 0, 1, 0, FieldKind::Code, false, "HEAD_FN", "Header Function Type"},
    {2, 1, 1, 1, FieldKind::Number, false, "HEAD_ENTY", "Header Entity Type"},
    {3, 2, 1, 2, FieldKind::Number, false, "CALLING_CAT", "Calling Party Category"},
    {4, 3, 2, 3, FieldKind::Date, true, "DATE", "Date Of Call"},
    {5, 5, 3, 5, FieldKind::Time, true, "TIME", "Time Of Call"},
    {6, 8, 5, 13, FieldKind::DigitString, true, "CALLIN_ID", "Calling Number ID"},
    {15, 13, 5, 8, FieldKind::DigitString, true, "ITGP_ID", "I/C TGP Identification"},
    {8, 18, 9, 18, FieldKind::DigitString, true, "DIALLED_DIGITS", "Called Number"},
    {9, 27, 1, 27, FieldKind::Number, false, "TRAF_TYP", "Type Of Traffic"},
    {10, 28, 1, 28, FieldKind::Number, false, "SRV_TYP", "Type Of Service"},
    {11, 29, 1, 29, FieldKind::Number, false, "BR_CAPAC", "Bearer Capacity"},
    {12, 30, 2, 30, FieldKind::Number, true, "DURATION", "Chargable Duration"},
    {13, 32, 3, 32, FieldKind::Number, true, "UNITS", "Number Of Charged Units"},
    {14, 35, 2, 35, FieldKind::DigitString, true, "OTGP_ID", "O/G TGP Identification"},
    {7, 37, 1, 37, FieldKind::Number, false, "NO_ACC_AF", "No of Access to Acc Fields"},
    {16, 38, 1, 38, FieldKind::Number, false, "RESERV", "Reserved Bit Information"},
    {17, 39, 2, 39, FieldKind::Pair, false, "OPTR_ID", "Operator Identification"},
    {18, 41, 1, 41, FieldKind::Number, false, "OPTR_CLS", "Operator Service Class"},
}};

inline constexpr int kCallFieldCount = static_cast<int>(kCallRecordLayout.size());

// The row of field `field` (1-18) in the layout.
constexpr std::size_t RowOfField(int field) {
  for (std::size_t row = 0; row < kCallRecordLayout.size(); ++row) {
    if (kCallRecordLayout[row].field == field)
      return row;
  }
  return kCallRecordLayout.size();  // no such field: a compile-time error where it is indexed
}
constexpr const CallField& CallFieldRule(int field) {
  return kCallRecordLayout[RowOfField(field)];
}

// The fields the rest of the program names.
inline constexpr int kFunctionTypeField = 1;
inline constexpr int kDateField = 4;
inline constexpr int kCallingNumberField = 6;
inline constexpr int kCalledNumberField = 8;
inline constexpr int kIncomingTrunkField = 15;
// The function types that swap the calling number and the incoming trunk.
inline constexpr std::uint8_t kSwappingFunctionTypes[] = {0x30, 0x10};

static_assert(
    [] {
      // Every field 1-18 once, each inside the record.
      std::uint32_t seen = 0;
      for (const CallField& rule : kCallRecordLayout) {
        if (rule.offset + rule.length > kCallRecordSize ||
            rule.swappedOffset + rule.length > kCallRecordSize)
          return false;
        seen |= std::uint32_t{1} << rule.field;
      }
      return seen == 0x7FFFE;
    }(),
    "the layout names each of the fields 1 to 18 once, inside the 42 bytes");

}  // namespace varnex
