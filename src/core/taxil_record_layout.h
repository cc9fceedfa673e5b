// The layout of a TAXIL metering record, once: for each of the ten report columns, in the order
// they are written, where its bytes lie in the 32-byte record, what they hold, the column name,
// the name and caption of its box on the "TAXIL REPORT" page and whether the box is ticked when
// the window opens. docs/formats.md, "TAXIL record", describes the same columns.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
  const char* box;      // the name of its box
  const char* caption;  // the caption of its box
};

inline constexpr int kTaxilRecordSize = 32;

inline constexpr std::array<TaxilColumnRule, 10> kTaxilRecordLayout = {{
    // offset, length, kind, ticked, column, box, caption
    {0, 1, TaxilKind::Number, false, "HEAD_FN", "chkHFT1", "Header Function Type"},
    {1, 1, TaxilKind::Number, false, "HEAD_ENTY", "chkHET1", "Header Entity Type"},
    {2, 2, TaxilKind::Date, true, "DATE", "chkCD1", "Date"},
    {4, 3, TaxilKind::Time, true, "TIME", "chkCT1", "Time"},
    {7, 5, TaxilKind::DigitString, true, "CIRCUIT_ID", "chkID1", "Circuit Identification"},
    {13, 3, TaxilKind::Number, true, "COUNTER_1", "chkCntr1", "Counter 1"},
    {17, 3, TaxilKind::Number, true, "COUNTER_2", "chkCntr2", "Counter 2"},
    {21, 3, TaxilKind::Number, true, "COUNTER_3", "chkCntr3", "Counter 3"},
    {25, 3, TaxilKind::Number, true, "COUNTER_4", "chkCntr4", "Counter 4"},
    {28, 4, TaxilKind::ExtraInfo, true, "EXTRA_INFO", "chkADInfo", "Additional Information"},
}};

inline constexpr int kTaxilColumnCount = static_cast<int>(kTaxilRecordLayout.size());

// The column (0-based, in the order the columns are written) of the box named `box`; a name
// that no row has is an error at compile time.
consteval int TaxilColumnOfBox(std::string_view box) {
  for (std::size_t column = 0; column < kTaxilRecordLayout.size(); ++column) {
    if (box == kTaxilRecordLayout[column].box)
      return static_cast<int>(column);
  }
  throw "no column of the TAXIL layout has this box";
}

// The columns by the names of their boxes, as the window and the tests name them.
inline constexpr int kChkHFT1 = TaxilColumnOfBox("chkHFT1");
inline constexpr int kChkHET1 = TaxilColumnOfBox("chkHET1");
inline constexpr int kChkCD1 = TaxilColumnOfBox("chkCD1");
inline constexpr int kChkCT1 = TaxilColumnOfBox("chkCT1");
inline constexpr int kChkID1 = TaxilColumnOfBox("chkID1");
inline constexpr int kChkCntr1 = TaxilColumnOfBox("chkCntr1");
inline constexpr int kChkCntr2 = TaxilColumnOfBox("chkCntr2");
inline constexpr int kChkCntr3 = TaxilColumnOfBox("chkCntr3");
inline constexpr int kChkCntr4 = TaxilColumnOfBox("chkCntr4");
inline constexpr int kChkADInfo = TaxilColumnOfBox("chkADInfo");

}  // namespace varnex
