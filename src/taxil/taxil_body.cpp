#include "taxil/taxil_body.h"

#include <cstring>
#include <string_view>
#include <vector>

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

// A number field of the record: its bytes, high byte first.
template <std::size_t kOffset, std::size_t kBytes>
std::int64_t NumberField(const std::uint8_t* record) {
  static_assert(kOffset + kBytes <= kTaxilRecordSize);
  std::int64_t value = 0;
  for (std::size_t i = 0; i < kBytes; ++i)
    value = value << 8 | record[kOffset + i];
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

// day/month/year: the day of the year of the four day digits, dated in the header year.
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

// The record dates of a run, each made the first time its two day bytes are met: the records
// of a file share a few days, in runs or interleaved. Day bytes from 0400 up (no day of a
// year, or a damaged first digit) are made each time.
class RecordDates {
 public:
  explicit RecordDates(int year) : year_(year), texts_(kKept) {}

  // The date of the day bytes of a record, whose four hex digits are `dayDigits`.
  const varnex::FieldText& Of(const std::uint8_t* dayBytes, const char* dayDigits) {
    const unsigned bytes = static_cast<unsigned>(dayBytes[0]) << 8 | dayBytes[1];
    varnex::FieldText& text = bytes < kKept ? texts_[bytes] : other_;
    // A date text always holds its two slashes, so an empty one is not made yet.
    if (text.empty() || bytes >= kKept)
      AssignRecordDate(text, std::string_view(dayDigits, 4), year_);
    return text;
  }

 private:
  static constexpr unsigned kKept = 0x400;
  int year_;
  std::vector<varnex::FieldText> texts_;
  varnex::FieldText other_;
};

// hh:mm:ss, the six digits as they stand.
std::string_view RecordTime(const char* digits, char* room) {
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
void AssignExtraInfo(varnex::FieldText& out, const std::uint8_t* record) {
  const std::int64_t a = NumberField<28, 2>(record);
  const std::int64_t b = NumberField<30, 2>(record);
  char* const room = out.Room();
  char* end = varnex::PutDecimal(a, room);
  for (const std::int64_t part : {b / 32, b % 32}) {
    *end++ = '-';
    if (part < 10)
      *end++ = '0';
    end = varnex::PutDecimal(part, end);
  }
  out.Resize(static_cast<std::size_t>(end - room));
}

// The additional information made again only when its four bytes change: it is a date of the
// switch, shared by runs of records.
class ExtraInfos {
 public:
  const varnex::FieldText& Of(const std::uint8_t* record) {
    std::uint32_t bytes;
    std::memcpy(&bytes, record + 28, 4);
    if (!made_ || bytes != bytes_) {
      AssignExtraInfo(text_, record);
      bytes_ = bytes;
      made_ = true;
    }
    return text_;
  }

 private:
  bool made_ = false;
  std::uint32_t bytes_ = 0;
  varnex::FieldText text_;
};

// The checked boxes, read once for the run, and what their columns keep from record to record.
struct RecordColumns {
  explicit RecordColumns(const varnex::RunState& state) : dates(state.takenYear) {
    for (int column = 0; column < varnex::kTaxilColumnCount; ++column)
      chosen[column] = state.window.taxilColumns[column] == varnex::CheckState::Checked;
    digitsNeeded = chosen[varnex::kChkCD1] || chosen[varnex::kChkCT1] || chosen[varnex::kChkID1];
  }

  bool chosen[varnex::kTaxilColumnCount] = {};
  // Whether a checked column takes hex digits of the record (date, time, circuit).
  bool digitsNeeded = false;
  RecordDates dates;
  ExtraInfos extras;
};

// The items of one record line, in column order.
void PutRecordLine(varnex::LineText& line, const std::uint8_t* record, RecordColumns& columns) {
  const bool* const chosen = columns.chosen;
  // The date, time and circuit digits all lie in the first sixteen bytes.
  char digits[32];
  if (columns.digitsNeeded)
    varnex::WriteHex(digits, record, 16);
  char room[16];
  if (chosen[varnex::kChkHFT1])
    line.ZonedNumber(record[0]);
  if (chosen[varnex::kChkHET1])
    line.ZonedNumber(record[1]);
  if (chosen[varnex::kChkCD1])
    line.Zoned(columns.dates.Of(record + 2, digits + 4));
  if (chosen[varnex::kChkCT1])
    line.Zoned(RecordTime(digits + 8, room));
  if (chosen[varnex::kChkID1]) {
    varnex::CopyFillerToSpace(digits + 14, 10, room);
    line.Zoned(std::string_view(room, 10));
  }
  if (chosen[varnex::kChkCntr1])
    line.ZonedNumber(NumberField<13, 3>(record));
  if (chosen[varnex::kChkCntr2])
    line.ZonedNumber(NumberField<17, 3>(record));
  if (chosen[varnex::kChkCntr3])
    line.ZonedNumber(NumberField<21, 3>(record));
  if (chosen[varnex::kChkCntr4])
    line.ZonedNumber(NumberField<25, 3>(record));
  if (chosen[varnex::kChkADInfo])
    line.Zoned(columns.extras.Of(record));
}

}  // namespace

varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten) {
  varnex::InputReader& input = state.inputFileNo;
  varnex::TextWriter& out = state.outputFileNo;
  recordsWritten = 0;
  state.taxilEndMarkerMet = false;

  // The boxes cannot change while the report runs: read them once.
  RecordColumns columns(state);

  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    if (columns.chosen[column])
      PrintItem(out, kTaxilColumnNames[column], Ending::ZoneAdvance);
  }
  PrintItem(out, "", Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);

  std::int64_t position = kTaxilFirstRecordPosition;
  int inBlock = 0;
  std::uint8_t copied[kTaxilRecordSize];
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
    varnex::LineText line(out);
    PutRecordLine(line, record, columns);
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
