#include "taxil/taxil_body.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/always_inline.h"
#include "core/digits.h"
#include "core/field_codecs.h"
#include "core/stop_request.h"
#include "core/taxil_record_layout.h"
#include "core/text_writer.h"

namespace ModTaxil {

const std::array<const char*, varnex::kTaxilColumnCount> kTaxilColumnNames = [] {
  std::array<const char*, varnex::kTaxilColumnCount> names{};
  for (std::size_t column = 0; column < names.size(); ++column)
    names[column] = varnex::kTaxilRecordLayout[column].column;
  return names;
}();

namespace {

using varnex::Ending;
using varnex::PrintItem;
using varnex::TaxilKind;

bool IsEndMarker(const std::uint8_t* record) {
  return std::all_of(record, record + kTaxilRecordSize, [](std::uint8_t b) { return b == 0x40; });
}

bool IsBlankRecord(const std::uint8_t* record) {
  const std::uint8_t first = record[0];
  return (first == 0x00 || first == 0xFF) &&
         std::all_of(record, record + kTaxilRecordSize,
                     [first](std::uint8_t b) { return b == first; });
}

// day/month/year: the day of the year of the four day digits, dated in the header year.
void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int year) {
  const std::int64_t dayOfYear = varnex::WholeNumber(varnex::BcdToNumber(dayDigits).value_or(0));
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(dayOfYear, year);
  out.assign(std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
             std::to_string(year));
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
      varnex::PutHexPair(dayBytes[0], digits);
      varnex::PutHexPair(dayBytes[1], digits + 2);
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

// a-qq-rr: the first number, then the second split into its 32ths and their remainder, each
// of the two with a leading zero below 10.
void AssignExtraInfo(varnex::FieldText& out, const std::uint8_t* bytes) {
  const std::int64_t a = varnex::BigEndianNumber<2>(bytes);
  const std::int64_t b = varnex::BigEndianNumber<2>(bytes + 2);
  std::string text = std::to_string(a);
  for (const std::int64_t part : {b / 32, b % 32})
    text += (part < 10 ? "-0" : "-") + std::to_string(part);
  out.assign(text);
}

// The additional information made again only when its four bytes change: it is a date of the
// switch, shared by runs of records.
class ExtraInfos {
 public:
  const varnex::FieldText& Of(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    if (!made_ || word != bytes_) {
      AssignExtraInfo(text_, bytes);
      bytes_ = word;
      made_ = true;
    }
    return text_;
  }

 private:
  bool made_ = false;
  std::uint32_t bytes_ = 0;
  varnex::FieldText text_;
};

// A number item (sign position, digits, one space) of a column of up to three bytes.
template <std::size_t kLength>
VARNEX_ALWAYS_INLINE inline char* PutNumberItem(char* at, const std::uint8_t* bytes) {
  *at = ' ';
  char* end = kLength == 1
                  ? varnex::PutByteDecimal(bytes[0], at + 1)
                  : varnex::PutShortDecimal(varnex::BigEndianNumber<kLength>(bytes), at + 1);
  *end = ' ';
  return end + 1;
}

// A text made before (a date, the additional information).
VARNEX_ALWAYS_INLINE inline char* PutText(char* at, const varnex::FieldText& text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The checked boxes, read once for the run, and what the columns keep from record to record.
struct RecordColumns {
  explicit RecordColumns(const varnex::RunState& state) : dates(state.takenYear) {
    for (int column = 0; column < varnex::kTaxilColumnCount; ++column)
      checked[column] = state.window.taxilColumns[column] == varnex::CheckState::Checked;
  }

  bool checked[varnex::kTaxilColumnCount] = {};
  RecordDates dates;
  ExtraInfos extras;
};

// The item of column kColumn of `record`, by the layout's row, at `at`; its end.
template <std::size_t kColumn>
VARNEX_ALWAYS_INLINE inline char* PutColumn(char* at, const std::uint8_t* record,
                                            RecordColumns& columns) {
  constexpr varnex::TaxilColumnRule kRule = varnex::kTaxilRecordLayout[kColumn];
  const std::uint8_t* const bytes = record + kRule.offset;
  if constexpr (kRule.kind == TaxilKind::Number) {
    return PutNumberItem<kRule.length>(at, bytes);
  } else if constexpr (kRule.kind == TaxilKind::Date) {
    return PutText(at, columns.dates.Of(bytes));
  } else if constexpr (kRule.kind == TaxilKind::Time) {
    at = varnex::PutHexPair(bytes[0], at);
    *at++ = ':';
    at = varnex::PutHexPair(bytes[1], at);
    *at++ = ':';
    return varnex::PutHexPair(bytes[2], at);
  } else if constexpr (kRule.kind == TaxilKind::DigitString) {
    return varnex::PutHexDigits<varnex::Filler::ToSpace>(bytes, kRule.length, at);
  } else {
    return PutText(at, columns.extras.Of(bytes));
  }
}

// The items of one record line, in column order, each with its zone advance.
void PutRecordLine(varnex::LineText& line, const std::uint8_t* record, RecordColumns& columns) {
  [&]<std::size_t... kColumn>(std::index_sequence<kColumn...>) {
    ((columns.checked[kColumn] ? line.Zoned([&](char* at) VARNEX_ALWAYS_INLINE {
       return PutColumn<kColumn>(at, record, columns);
     })
                               : void()),
     ...);
  }
  (std::make_index_sequence<varnex::kTaxilRecordLayout.size()>());
}

// The most characters of a line: every item at its longest, with its zone spaces.
constexpr std::size_t kLongestLine =
    varnex::kTaxilColumnCount * (varnex::FieldText::kCapacity + varnex::kZoneWidth);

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
      PrintItem(out, varnex::kTaxilRecordLayout[column].column, Ending::ZoneAdvance);
  }
  PrintItem(out, "", Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);

  std::int64_t position = kTaxilFirstRecordPosition;
  int inBlock = 0;
  // The digit strings are read eight bytes at a time: a record copied has them after it.
  std::uint8_t copied[kTaxilRecordSize + 8];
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
    varnex::LineText line(out, kLongestLine);
    PutRecordLine(line, record, columns);
    line.End();
    out.CountLine();
    ++recordsWritten;
  }
  if (!input.error().ok())
    return input.error();
  return out.error();
}

}  // namespace ModTaxil
