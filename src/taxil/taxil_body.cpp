#include "taxil/taxil_body.h"

#include <cstring>
#include <string_view>

#include "core/field_codecs.h"
#include "core/text_writer.h"

namespace ModTaxil {

const char* const kTaxilColumnNames[varnex::kTaxilColumnCount] = {
    "HEAD_FN",   "HEAD_ENTY", "DATE",      "TIME",      "CIRCUIT_ID",
    "COUNTER_1", "COUNTER_2", "COUNTER_3", "COUNTER_4", "EXTRA_INFO",
};

namespace {

using varnex::Ending;
using varnex::PrintItem;

// The hex digits of a record field, from a 1-based digit position.
std::string_view Digits(std::string_view recordHex, std::size_t first, std::size_t count) {
  return recordHex.substr(first - 1, count);
}

// A hex field of the record: its digits start on a byte, so its value is that of its bytes,
// high byte first, read from the record itself.
template <std::size_t kFirst, std::size_t kCount>
std::int64_t HexField(const std::uint8_t* record) {
  static_assert(kFirst % 2 == 1 && kCount % 2 == 0 && kFirst - 1 + kCount <= 2 * kTaxilRecordSize);
  std::int64_t value = 0;
  for (std::size_t i = 0; i < kCount / 2; ++i)
    value = value << 8 | record[(kFirst - 1) / 2 + i];
  return value;
}

bool IsEndMarker(const std::uint8_t* record) {
  static_assert(kTaxilRecordSize % 8 == 0);
  constexpr std::uint64_t kSpaces = 0x4040404040404040;
  std::uint64_t differ = 0;
  for (int i = 0; i < kTaxilRecordSize; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, record + i, 8);
    differ |= word ^ kSpaces;
  }
  return differ == 0;
}

// day/month/year: the record's day of the year, dated in the header year.
void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int year) {
  const std::int64_t dayOfYear = varnex::WholeNumber(varnex::BcdToNumber(dayDigits).value_or(0));
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(dayOfYear, year);
  char* const room = out.Room();
  char* end = varnex::PutDecimal(date.day, room);
  *end++ = '/';
  end = varnex::PutDecimal(date.month, end);
  *end++ = '/';
  end = varnex::PutDecimal(year, end);
  out.Resize(static_cast<std::size_t>(end - room));
}

// The same made once while the day digits stay the same, as they do from record to record.
const varnex::FieldText& RecordDate(std::string_view recordHex, int year, varnex::FieldMemo& memo) {
  const std::string_view dayDigits = Digits(recordHex, 5, 4);
  std::uint32_t word;
  std::memcpy(&word, dayDigits.data(), 4);
  if (!memo.valid || memo.key[0] != word || memo.key[1] != year) {
    AssignRecordDate(memo.text, dayDigits, year);
    memo.key = {word, year, 0};
    memo.valid = true;
  }
  return memo.text;
}

// hh:mm:ss, the six digits as they stand.
std::string_view RecordTime(std::string_view recordHex, char* room) {
  const char* digits = recordHex.data() + 8;
  room[0] = digits[0];
  room[1] = digits[1];
  room[2] = ':';
  room[3] = digits[2];
  room[4] = digits[3];
  room[5] = ':';
  room[6] = digits[4];
  room[7] = digits[5];
  return {room, 8};
}

// a-qq-rr: the first number, then the second split into its 32ths and their remainder, each
// of the two with a leading zero below 10.
std::string_view ExtraInfo(const std::uint8_t* record, char* room) {
  const std::int64_t a = HexField<57, 4>(record);
  const std::int64_t b = HexField<61, 4>(record);
  char* end = varnex::PutDecimal(a, room);
  for (const std::int64_t part : {b / 32, b % 32}) {
    *end++ = '-';
    if (part < 10)
      *end++ = '0';
    end = varnex::PutDecimal(part, end);
  }
  return {room, static_cast<std::size_t>(end - room)};
}

// One column of a record line, from the record's bytes and their hex digits.
void PutColumn(varnex::LineText& line, int column, const std::uint8_t* record,
               std::string_view recordHex, int year, varnex::FieldMemo& dateMemo) {
  char room[64];
  switch (column) {
    case varnex::kChkHFT1:
      return line.ZonedNumber(HexField<1, 2>(record));
    case varnex::kChkHET1:
      return line.ZonedNumber(HexField<3, 2>(record));
    case varnex::kChkCD1:
      return line.Zoned(RecordDate(recordHex, year, dateMemo));
    case varnex::kChkCT1:
      return line.Zoned(RecordTime(recordHex, room));
    case varnex::kChkID1:
      varnex::CopyFillerToSpace(recordHex.data() + 14, 10, room);
      return line.Zoned(std::string_view(room, 10));
    case varnex::kChkCntr1:
      return line.ZonedNumber(HexField<27, 6>(record));
    case varnex::kChkCntr2:
      return line.ZonedNumber(HexField<35, 6>(record));
    case varnex::kChkCntr3:
      return line.ZonedNumber(HexField<43, 6>(record));
    case varnex::kChkCntr4:
      return line.ZonedNumber(HexField<51, 6>(record));
    case varnex::kChkADInfo:
      return line.Zoned(ExtraInfo(record, room));
    default:
      return;
  }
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
  std::uint8_t copied[kTaxilRecordSize];
  char hex[2 * kTaxilRecordSize];
  const std::string_view recordHex(hex, sizeof hex);
  varnex::FieldMemo dateMemo;
  // Only the end marker ends the records in the switch's files; a file cut before it ends
  // them at its last whole record.
  while (out.error().ok() && input.Holds(position, kTaxilRecordSize)) {
    // A record inside the piece read ahead is used where it lies.
    const std::uint8_t* record = input.Peek(position, kTaxilRecordSize);
    if (record == nullptr) {
      if (!input.Read(position, copied, kTaxilRecordSize))
        return input.error();
      record = copied;
    }
    if (IsEndMarker(record)) {
      state.taxilEndMarkerMet = true;
      break;
    }
    varnex::WriteHex(hex, record, kTaxilRecordSize);
    varnex::LineText line(out);
    for (int i = 0; i < chosenCount; ++i)
      PutColumn(line, chosen[i], record, recordHex, state.takenYear, dateMemo);
    line.End();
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
