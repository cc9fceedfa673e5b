#include "taxil/taxil_body.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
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
#include "core/tool_forms.h"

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
using varnex::ToolForm;

bool IsEndMarker(const std::uint8_t* record) {
  return std::all_of(record, record + kTaxilRecordSize, [](std::uint8_t b) { return b == 0x40; });
}

// day/month/year: the day of the year of the four day digits, dated in the header year. In the
// tools' forms (`iso`) YYYY-MM-DD instead when month and day are a date of that year.
void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int year, bool iso) {
  const std::int64_t dayOfYear = varnex::WholeNumber(varnex::BcdToNumber(dayDigits).value_or(0));
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(dayOfYear, year);
  if (iso) {
    if (const std::optional<std::string> text = varnex::IsoDate(year, date.month, date.day)) {
      out.assign(*text);
      return;
    }
  }
  out.assign(std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
             std::to_string(year));
}

// The record dates of a run, each made the first time its two day bytes are met: the records
// of a file share a few days, in runs or interleaved. Day bytes from 0400 up (no day of a
// year, or a damaged first digit) are made each time.
class RecordDates {
 public:
  RecordDates(int year, bool iso) : year_(year), iso_(iso), texts_(kKept) {}

  const varnex::FieldText& Of(const std::uint8_t* dayBytes) {
    const unsigned bytes = static_cast<unsigned>(dayBytes[0]) << 8 | dayBytes[1];
    varnex::FieldText& text = bytes < kKept ? texts_[bytes] : other_;
    // A date text always holds its two slashes, so an empty one is not made yet.
    if (text.empty() || bytes >= kKept) {
      char digits[4];
      varnex::PutHexPair(digits, dayBytes[0]);
      varnex::PutHexPair(digits + 2, dayBytes[1]);
      AssignRecordDate(text, std::string_view(digits, 4), year_, iso_);
    }
    return text;
  }

 private:
  static constexpr unsigned kKept = 0x400;
  int year_;
  bool iso_;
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

// The decimal digits of a column of up to three bytes.
template <std::size_t kLength>
VARNEX_ALWAYS_INLINE inline char* PutColumnNumber(char* at, const std::uint8_t* bytes) {
  static_assert(kLength <= 3, "three bytes hold less than 10^8, what PutShortDecimal takes");
  return kLength == 1 ? varnex::PutByteDecimal(at, bytes[0])
                      : varnex::PutShortDecimal(at, varnex::BigEndianNumber<kLength>(bytes));
}

// A number item (sign position, digits, one space) of a column of up to three bytes: what
// PutNumberItem (core/text_writer.h) puts of its value, which is never negative.
template <std::size_t kLength>
VARNEX_ALWAYS_INLINE inline char* PutColumnNumberItem(char* at, const std::uint8_t* bytes) {
  *at = ' ';
  char* end = PutColumnNumber<kLength>(at + 1, bytes);
  *end = ' ';
  return end + 1;
}

// A text made before (a date, the additional information) stores past its end within the line's
// slack.
static_assert(varnex::TextWriter::kLineSlack >= varnex::kPutTextMove);

// The checked boxes, read once for the run, and what the columns keep from record to record.
struct RecordColumns {
  explicit RecordColumns(const varnex::RunState& state)
      : dates(state.takenYear, state.toolForm != ToolForm::None) {
    for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
      checked[column] = state.window.taxilColumns[column] == varnex::CheckState::Checked;
      if (checked[column]) {
        jsonKeys[column] =
            varnex::JsonKey(kTaxilColumnNames[column], !anyChecked,
                            varnex::kTaxilRecordLayout[column].kind != TaxilKind::Number);
        anyChecked = true;
      }
    }
  }

  bool checked[varnex::kTaxilColumnCount] = {};
  bool anyChecked = false;
  // The text before the value of each checked column in a JSON line: "{" or ",", "NAME": and a
  // string's quote.
  varnex::FieldText jsonKeys[varnex::kTaxilColumnCount];
  RecordDates dates;
  ExtraInfos extras;
};

static_assert(varnex::PutsPlainText(varnex::kTaxilRecordLayout),
              "a column whose text or name may need quoting in CSV or escaping in JSON goes "
              "through CsvField and JsonString");

// The item of column kColumn of `record`, by the layout's row, at `at`; its end. In the tools'
// forms (kForm CSV or JSON Lines) a number is its digits alone and a digit string ends before
// its first filler.
template <ToolForm kForm, std::size_t kColumn>
VARNEX_ALWAYS_INLINE inline char* PutColumn(char* at, const std::uint8_t* record,
                                            RecordColumns& columns) {
  constexpr varnex::TaxilColumnRule kRule = varnex::kTaxilRecordLayout[kColumn];
  const std::uint8_t* const bytes = record + kRule.offset;
  if constexpr (kRule.kind == TaxilKind::Number) {
    if constexpr (kForm == ToolForm::None)
      return PutColumnNumberItem<kRule.length>(at, bytes);
    else
      return PutColumnNumber<kRule.length>(at, bytes);
  } else if constexpr (kRule.kind == TaxilKind::Date) {
    return varnex::PutText(at, columns.dates.Of(bytes));
  } else if constexpr (kRule.kind == TaxilKind::Time) {
    at = varnex::PutHexPair(at, bytes[0]);
    *at++ = ':';
    at = varnex::PutHexPair(at, bytes[1]);
    *at++ = ':';
    return varnex::PutHexPair(at, bytes[2]);
  } else if constexpr (kRule.kind == TaxilKind::DigitString) {
    constexpr varnex::Filler kFiller =
        kForm == ToolForm::None ? varnex::Filler::ToSpace : varnex::Filler::Cut;
    return varnex::PutHexDigits<kFiller>(at, bytes, kRule.length);
  } else {
    return varnex::PutText(at, columns.extras.Of(bytes));
  }
}

// The items of one record line, in column order: each with its zone advance; in CSV joined by
// commas; in JSON Lines each after its key, a number as it is and the other kinds as strings.
template <ToolForm kForm>
void PutRecordLine(varnex::LineText& line, const std::uint8_t* record, RecordColumns& columns) {
  bool first = true;
  const auto one = [&]<std::size_t kColumn>() VARNEX_ALWAYS_INLINE {
    if (!columns.checked[kColumn])
      return;
    const auto put = [&](char* at) VARNEX_ALWAYS_INLINE {
      return PutColumn<kForm, kColumn>(at, record, columns);
    };
    if constexpr (kForm == ToolForm::None) {
      line.Zoned(put);
    } else if constexpr (kForm == ToolForm::Csv) {
      if (!first)
        line.Char(',');
      first = false;
      line.Plain(put);
    } else {
      line.Text(columns.jsonKeys[kColumn]);
      line.Plain(put);
      if constexpr (varnex::kTaxilRecordLayout[kColumn].kind != TaxilKind::Number)
        line.Char('"');
    }
  };
  [&]<std::size_t... kColumn>(std::index_sequence<kColumn...>) {
    (one.template operator()<kColumn>(), ...);
  }
  (std::make_index_sequence<varnex::kTaxilRecordLayout.size()>());
}

// The most characters of a line: every item at its longest, with its zone spaces, or with its
// key, quotes and comma and the braces of a JSON line.
constexpr std::size_t kLongestLine =
    varnex::kTaxilColumnCount * (2 * varnex::FieldText::kCapacity + varnex::kZoneWidth) + 2;

// The line of a record in the form of the run.
template <ToolForm kForm>
void WriteRecordLine(varnex::TextWriter& out, const std::uint8_t* record, RecordColumns& columns) {
  varnex::LineText line(out, kLongestLine);
  if constexpr (kForm == ToolForm::JsonLines) {
    if (!columns.anyChecked)
      line.Char('{');  // else the first key's
    PutRecordLine<kForm>(line, record, columns);
    line.Char('}');
    line.End(varnex::LineBreak::Lf);
  } else {
    PutRecordLine<kForm>(line, record, columns);
    line.End();
  }
}

// The column-name line and its empty line; in CSV the header row; in JSON Lines nothing.
void WriteColumnHead(varnex::RunState& state, const RecordColumns& columns) {
  varnex::TextWriter& out = state.outputFileNo;
  std::vector<const char*> names;
  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    if (columns.checked[column])
      names.push_back(kTaxilColumnNames[column]);
  }
  switch (state.toolForm) {
    case ToolForm::None:
      for (const char* name : names)
        PrintItem(out, name, Ending::ZoneAdvance);
      PrintItem(out, "", Ending::EndOfLine);
      PrintItem(out, "", Ending::EndOfLine);
      break;
    case ToolForm::Csv:
      varnex::WriteCsvHeaderRow(out, names);
      break;
    case ToolForm::JsonLines:
      break;
  }
}

}  // namespace

varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten) {
  varnex::InputReader& input = state.inputFileNo;
  varnex::TextWriter& out = state.outputFileNo;
  recordsWritten = 0;
  state.counts.endMarkerMet = false;
  state.counts.recordsBlank = 0;

  // The boxes cannot change while the report runs: read them once.
  RecordColumns columns(state);

  WriteColumnHead(state, columns);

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
      state.counts.endMarkerMet = true;
      break;
    }
    position += kTaxilRecordSize;
    if (++inBlock == kTaxilRecordsPerBlock) {
      position += kTaxilBlockSkip;
      inBlock = 0;
    }
    // A record of all 00 or all FF is no metering entry: erased or never written.
    if (varnex::IsBlank(record, kTaxilRecordSize)) {
      ++state.counts.recordsBlank;
      continue;
    }
    switch (state.toolForm) {
      case ToolForm::None:
        WriteRecordLine<ToolForm::None>(out, record, columns);
        break;
      case ToolForm::Csv:
        WriteRecordLine<ToolForm::Csv>(out, record, columns);
        break;
      case ToolForm::JsonLines:
        WriteRecordLine<ToolForm::JsonLines>(out, record, columns);
        break;
    }
    out.CountLine();
    ++recordsWritten;
  }
  if (!input.error().ok())
    return input.error();
  return out.error();
}

}  // namespace ModTaxil
