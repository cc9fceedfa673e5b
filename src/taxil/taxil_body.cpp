#include "taxil/taxil_body.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/field_codecs.h"
#include "core/text_writer.h"

namespace ModTaxil {

const char* const kTaxilColumnNames[varnex::kTaxilColumnCount] = {
    "HEAD_FN",   "HEAD_ENTY", "DATE",      "TIME",      "CIRCUIT_ID",
    "COUNTER_1", "COUNTER_2", "COUNTER_3", "COUNTER_4", "EXTRA_INFO",
};

namespace {

using varnex::DecimalText;
using varnex::Ending;
using varnex::PrintItem;

// The hex digits of a record field, from a 1-based digit position.
std::string_view Digits(std::string_view recordHex, std::size_t first, std::size_t count) {
  return recordHex.substr(first - 1, count);
}

// Our own hex text only holds hex digits, so the conversion cannot fail.
std::int64_t HexField(std::string_view recordHex, std::size_t first, std::size_t count) {
  return varnex::HexToNumber(Digits(recordHex, first, count)).value_or(0);
}

bool IsEndMarker(const std::uint8_t* record) {
  for (int i = 0; i < kTaxilRecordSize; ++i) {
    if (record[i] != 0x40)
      return false;
  }
  return true;
}

// day/month/year: the record's day of the year, dated in the header year.
void AppendRecordDate(std::string& text, std::string_view recordHex, int year) {
  const std::int64_t dayOfYear =
      varnex::WholeNumber(varnex::BcdToNumber(Digits(recordHex, 5, 4)).value_or(0));
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(dayOfYear, year);
  text += DecimalText(date.day);
  text += '/';
  text += DecimalText(date.month);
  text += '/';
  text += DecimalText(year);
}

// hh:mm:ss, the six digits as they stand.
void AppendRecordTime(std::string& text, std::string_view recordHex) {
  text += Digits(recordHex, 9, 2);
  text += ':';
  text += Digits(recordHex, 11, 2);
  text += ':';
  text += Digits(recordHex, 13, 2);
}

// a-qq-rr: the first number, then the second split into its 32ths and their remainder, each
// of the two with a leading zero below 10.
void AppendExtraInfo(std::string& text, std::string_view recordHex) {
  const std::int64_t a = HexField(recordHex, 57, 4);
  const std::int64_t b = HexField(recordHex, 61, 4);
  const std::int64_t q = b / 32;
  const std::int64_t r = b % 32;
  text += DecimalText(a);
  text += q < 10 ? "-0" : "-";
  text += DecimalText(q);
  text += r < 10 ? "-0" : "-";
  text += DecimalText(r);
}

void PrintColumn(varnex::TextWriter& out, int column, std::string_view recordHex, int year,
                 std::string& text) {
  text.clear();
  switch (column) {
    case varnex::kChkHFT1:
      PrintItem(out, HexField(recordHex, 1, 2), Ending::ZoneAdvance);
      return;
    case varnex::kChkHET1:
      PrintItem(out, HexField(recordHex, 3, 2), Ending::ZoneAdvance);
      return;
    case varnex::kChkCD1:
      AppendRecordDate(text, recordHex, year);
      break;
    case varnex::kChkCT1:
      AppendRecordTime(text, recordHex);
      break;
    case varnex::kChkID1:
      text = varnex::FillerToSpace(Digits(recordHex, 15, 10));
      break;
    case varnex::kChkCntr1:
      PrintItem(out, HexField(recordHex, 27, 6), Ending::ZoneAdvance);
      return;
    case varnex::kChkCntr2:
      PrintItem(out, HexField(recordHex, 35, 6), Ending::ZoneAdvance);
      return;
    case varnex::kChkCntr3:
      PrintItem(out, HexField(recordHex, 43, 6), Ending::ZoneAdvance);
      return;
    case varnex::kChkCntr4:
      PrintItem(out, HexField(recordHex, 51, 6), Ending::ZoneAdvance);
      return;
    case varnex::kChkADInfo:
      AppendExtraInfo(text, recordHex);
      break;
    default:
      return;
  }
  PrintItem(out, text, Ending::ZoneAdvance);
}

}  // namespace

varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten) {
  varnex::InputReader& input = state.inputFileNo;
  varnex::TextWriter& out = state.outputFileNo;
  recordsWritten = 0;
  state.taxilEndMarkerMet = false;

  // The boxes cannot change while the report runs: read them once.
  int chosen[varnex::kTaxilColumnCount];
  int chosenCount = 0;
  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    if (state.window.taxilColumns[column] == varnex::CheckState::Checked) {
      chosen[chosenCount++] = column;
    }
  }

  for (int i = 0; i < chosenCount; ++i) {
    PrintItem(out, kTaxilColumnNames[chosen[i]], Ending::ZoneAdvance);
  }
  PrintItem(out, "", Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);

  std::int64_t position = kTaxilFirstRecordPosition;
  int inBlock = 0;
  std::uint8_t record[kTaxilRecordSize];
  std::string recordHex;
  recordHex.reserve(2 * kTaxilRecordSize);
  std::string text;
  text.reserve(32);
  // Only the end marker ends the records in the switch's files; a file cut before it ends
  // them at its last whole record.
  while (out.error().ok() && input.Holds(position, kTaxilRecordSize)) {
    if (!input.Read(position, record, kTaxilRecordSize))
      return input.error();
    if (IsEndMarker(record)) {
      state.taxilEndMarkerMet = true;
      break;
    }
    recordHex.clear();
    varnex::AppendHex(recordHex, record, kTaxilRecordSize);
    for (int i = 0; i < chosenCount; ++i) {
      PrintColumn(out, chosen[i], recordHex, state.takenYear, text);
    }
    PrintItem(out, "", Ending::EndOfLine);
    ++recordsWritten;
    position += kTaxilRecordSize;
    if (++inBlock == kTaxilRecordsPerBlock) {
      position += kTaxilBlockSkip;
      inBlock = 0;
    }
  }
  if (!input.error().ok())
    return input.error();
  return out.error();
}

}  // namespace ModTaxil
