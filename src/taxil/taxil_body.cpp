#include "taxil/taxil_body.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/field_codecs.h"
#include "core/stop_request.h"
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
std::uint32_t NumberField(const std::uint8_t* record) {
  static_assert(kOffset + kBytes <= kTaxilRecordSize && kBytes <= 3);
  std::uint32_t value = 0;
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

bool IsBlankRecord(const std::uint8_t* record) {
  const std::uint8_t first = record[0];
  if (first != 0x00 && first != 0xFF)
    return false;
  for (int i = 1; i < kTaxilRecordSize; ++i) {
    if (record[i] != first)
      return false;
  }
  return true;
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

  const varnex::FieldText& Of(const std::uint8_t* dayBytes) {
    const unsigned bytes = static_cast<unsigned>(dayBytes[0]) << 8 | dayBytes[1];
    varnex::FieldText& text = bytes < kKept ? texts_[bytes] : other_;
    // A date text always holds its two slashes, so an empty one is not made yet.
    if (text.empty() || bytes >= kKept) {
      char digits[4];
      varnex::PutHexOfByte(dayBytes[0], digits);
      varnex::PutHexOfByte(dayBytes[1], digits + 2);
      AssignRecordDate(text, std::string_view(digits, 4), year_);
    }
    return text;
  }

 private:
  static constexpr unsigned kKept = 0x400;
  int year_;
  std::vector<varnex::FieldText> texts_;
  varnex::FieldText other_;
};

#if defined(__SSE2__)
// The hex digits of the record's first sixteen bytes, where the time and circuit digits lie,
// made and cut in registers: each item is then stored whole, in one move.
using RecordDigits = varnex::HexOf16;
RecordDigits DigitsOf(const std::uint8_t* record) {
  return varnex::HexDigitsOf16(record);
}

// hh:mm:ss, the six digits 9-14 as they stand.
char* PutRecordTime(char* at, const RecordDigits& hex) {
  const auto digits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(hex.low, 8)));
  const std::uint64_t time = (digits & 0xFFFF) | (digits & 0xFFFF0000) << 8 |
                             (digits & 0xFFFF00000000) << 16 | 0x00003A00003A0000;  // colons
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_cvtsi64_si128(static_cast<long long>(time)));
  return at + 8;
}

// The ten digits 15-24, each filler F a space.
char* PutCircuitId(char* at, const RecordDigits& hex) {
  __m128i digits = _mm_or_si128(_mm_srli_si128(hex.low, 14), _mm_slli_si128(hex.high, 2));
  const __m128i fillers = _mm_cmpeq_epi8(digits, _mm_set1_epi8('F'));
  digits = _mm_xor_si128(digits, _mm_and_si128(fillers, _mm_set1_epi8('F' ^ ' ')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), digits);
  return at + 10;
}

// A number item of a field of up to three bytes, as PrintItem writes a number: the sign
// position (a space, since the value is never negative), the digits, one space.
[[gnu::always_inline]] inline char* PutCounterItem(char* at, std::uint32_t value) {
  const varnex::ShortDecimal digits = varnex::ShortDecimalDigits(value);
  __m128i item = _mm_slli_si128(_mm_set_epi64x(0, static_cast<long long>(digits.characters)), 1);
  // No digit is a zero byte: the zero bytes around the digits become the spaces.
  const __m128i around = _mm_cmpeq_epi8(item, _mm_setzero_si128());
  item = _mm_or_si128(item, _mm_and_si128(around, _mm_set1_epi8(' ')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), item);
  return at + digits.length + 2;
}
#else
struct RecordDigits {
  char text[32];
};
RecordDigits DigitsOf(const std::uint8_t* record) {
  RecordDigits hex;
  varnex::WriteHex(hex.text, record, 16);
  return hex;
}

char* PutRecordTime(char* at, const RecordDigits& hex) {
  const char* digits = hex.text + 8;
  char* const room = at;
  room[0] = digits[0];
  room[1] = digits[1];
  room[2] = ':';
  room[3] = digits[2];
  room[4] = digits[3];
  room[5] = ':';
  room[6] = digits[4];
  room[7] = digits[5];
  return at + 8;
}

char* PutCircuitId(char* at, const RecordDigits& hex) {
  varnex::CopyFillerToSpace(hex.text + 14, 10, at);
  return at + 10;
}

[[gnu::always_inline]] inline char* PutCounterItem(char* at, std::uint32_t value) {
  const varnex::ShortDecimal digits = varnex::ShortDecimalDigits(value);
  char* const room = at;
  room[0] = ' ';
  for (int i = 0; i < digits.length; ++i)
    room[1 + i] = static_cast<char>(digits.characters >> (8 * i));
  room[1 + digits.length] = ' ';
  return at + digits.length + 2;
}
#endif

// The number item of a one-byte field: its digits from the table of byte decimals.
[[gnu::always_inline]] inline char* PutByteItem(char* at, std::uint8_t value) {
  *at = ' ';
  char* const end = varnex::PutByteDecimal(value, at + 1);
  *end = ' ';
  return end + 1;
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

// The checked boxes, read once for the run, the items of the current record, and what the
// columns keep from record to record.
struct RecordColumns {
  explicit RecordColumns(const varnex::RunState& state) : dates(state.takenYear) {
    for (int column = 0; column < varnex::kTaxilColumnCount; ++column)
      checked[column] = state.window.taxilColumns[column] == varnex::CheckState::Checked;
    digitsNeeded = checked[varnex::kChkCT1] || checked[varnex::kChkID1];
  }

  bool checked[varnex::kTaxilColumnCount] = {};
  // Whether a checked column takes hex digits of the record (time, circuit).
  bool digitsNeeded = false;
  RecordDates dates;
  ExtraInfos extras;
};

// The items of one record line, in column order, each put where it goes in the line.
void PutRecordLine(varnex::LineText::Cursor& line, const std::uint8_t* record,
                   RecordColumns& columns) {
  const bool* const checked = columns.checked;
  const auto number = [&line](std::uint32_t value) __attribute__((always_inline)) {
    line.Zoned([value](char* at) { return PutCounterItem(at, value); });
  };
  const auto byteNumber = [&line](std::uint8_t value) __attribute__((always_inline)) {
    line.Zoned([value](char* at) { return PutByteItem(at, value); });
  };
  const auto text = [&line](const varnex::FieldText& item) __attribute__((always_inline)) {
    line.Zoned([&item](char* at) {
      std::memcpy(at, item.data(), varnex::FieldText::kCapacity);
      return at + item.size();
    });
  };
  RecordDigits digits{};
  if (columns.digitsNeeded)
    digits = DigitsOf(record);
  if (checked[varnex::kChkHFT1])
    byteNumber(record[0]);
  if (checked[varnex::kChkHET1])
    byteNumber(record[1]);
  if (checked[varnex::kChkCD1])
    text(columns.dates.Of(record + 2));
  if (checked[varnex::kChkCT1])
    line.Zoned([&digits](char* at) { return PutRecordTime(at, digits); });
  if (checked[varnex::kChkID1])
    line.Zoned([&digits](char* at) { return PutCircuitId(at, digits); });
  if (checked[varnex::kChkCntr1])
    number(NumberField<13, 3>(record));
  if (checked[varnex::kChkCntr2])
    number(NumberField<17, 3>(record));
  if (checked[varnex::kChkCntr3])
    number(NumberField<21, 3>(record));
  if (checked[varnex::kChkCntr4])
    number(NumberField<25, 3>(record));
  if (checked[varnex::kChkADInfo])
    text(columns.extras.Of(record));
}

}  // namespace

varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten) {
  varnex::InputReader& input = state.inputFileNo;
  varnex::TextWriter& out = state.outputFileNo;
  recordsWritten = 0;
  state.taxilEndMarkerMet = false;
  state.taxilRecordsBlank = 0;

  // The boxes cannot change while the report runs: read them once.
  RecordColumns columns(state);

  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    if (columns.checked[column])
      PrintItem(out, kTaxilColumnNames[column], Ending::ZoneAdvance);
  }
  PrintItem(out, "", Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);

  std::int64_t position = kTaxilFirstRecordPosition;
  int inBlock = 0;
  std::uint8_t copied[kTaxilRecordSize];
  // Only the end marker ends the records in the switch's files; a file cut before it ends
  // them at its last whole record. Past the end of the file's data (the holes of a sparse
  // file) every record would read as zeros and be blank: the records end there.
  const std::int64_t dataEnd = input.DataEnd();
  while (out.error().ok() && input.Holds(position, kTaxilRecordSize) && position <= dataEnd) {
    // A record inside the piece read ahead is used where it lies.
    if (varnex::StopRequested())
      return varnex::Status::Failure(varnex::Status::Kind::Interrupted, state.inputPath);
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
    position += kTaxilRecordSize;
    if (++inBlock == kTaxilRecordsPerBlock) {
      position += kTaxilBlockSkip;
      inBlock = 0;
    }
    // A record of all 00 or all FF is no metering entry: erased or never written.
    if (IsBlankRecord(record)) {
      ++state.taxilRecordsBlank;
      continue;
    }
    varnex::LineText line(out);
    // Every item of a line fits at once: at most ten of FieldText::kCapacity and zone spaces.
    line.MakeRoom(varnex::kTaxilColumnCount * (varnex::FieldText::kCapacity + varnex::kZoneWidth));
    varnex::LineText::Cursor cursor = line.Begin();
    PutRecordLine(cursor, record, columns);
    line.Finish(cursor);
    line.End();
    out.CountLine();
    ++recordsWritten;
  }
  if (!input.error().ok())
    return input.error();
  return out.error();
}

}  // namespace ModTaxil
