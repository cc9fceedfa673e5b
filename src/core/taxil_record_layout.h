// The layout of a TAXIL metering record, once: for each of the ten report columns, in the order
// they are written, where its bytes lie in the 32-byte record, what they hold, the column name,
// the caption of its box on the "TAXIL REPORT" page and whether the box is ticked when the window
// opens. docs/formats.md, "TAXIL record", describes the same columns.
#pragma once

#include <array>

namespace varnex {

enum class TaxilKind {
  Number,       // the bytes as an unsigned number, high byte first: a number item
  Date,         // the BCD day of the year, dated in the header year: day/month/year
  Time,         // three BCD bytes hh, mm, ss joined by ":", as they stand
  DigitString,  // BCD digits, each filler F a space
  ExtraInfo,    // two 16-bit numbers a and b: a, then b / 32 and b mod 32, each at least 2 wide
};

// Whether the text of every value of a kind is made only of digits, ":", "-", "/" and (the
// filler of the fixed-width form) spaces: a text that needs no quoting in a CSV line and no
// escaping in a JSON string, so the tools' forms put it as it is. A new kind answers here.
constexpr bool IsPlainText(TaxilKind kind) {
  switch (kind) {
    case TaxilKind::Number:
    case TaxilKind::Date:
    case TaxilKind::Time:
    case TaxilKind::DigitString:
    case TaxilKind::ExtraInfo:
      return true;
  }
  return false;
}

struct TaxilColumnRule {
  int offset;  // of its bytes in the record
  int length;  // in bytes
  TaxilKind kind;
  bool tickedAtStart;
  const char* column;   // the column name
  const char* caption;  // the caption of its box
};

inline constexpr int kTaxilRecordSize = 32;

inline constexpr std::array<TaxilColumnRule, 10> kTaxilRecordLayout = {{
    // offset, length, kind, ticked, column, caption
    {0, 1, TaxilKind::Number, false, "HEAD_FN", "Header Function Type"},
    {1, 1, TaxilKind::Number, false, "HEAD_ENTY", "Header Entity Type"},
    {2, 2, TaxilKind::Date, true, "DATE", "Date"},
    {4, 3, TaxilKind::Time, true, "TIME", "Time"},
    {7, 5, TaxilKind::DigitString, true, "CIRCUIT_ID", "Circuit Identification"},
    {13, 3, TaxilKind::Number, true, "COUNTER_1", "Counter 1"},
    {17, 3, TaxilKind::Number, true, "COUNTER_2", "Counter 2"},
    {21, 3, TaxilKind::Number, true, "COUNTER_3", "Counter 3"},
    {25, 3, TaxilKind::Number, true, "COUNTER_4", "Counter 4"},
    {28, 4, TaxilKind::ExtraInfo, true, "EXTRA_INFO", "Additional Information"},
}};

}  // namespace varnex
