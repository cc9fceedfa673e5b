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
#include "core/date_memo.h"
#include "core/digits.h"
#include "core/field_codecs.h"
#include "core/stop_request.h"
#include "core/taxil_record_layout.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
#include "core/tool_line.h"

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

// The record dates of a report: day/month/year in the header's year; in the tools' forms
// YYYY-MM-DD where month and day are a date of that year.
varnex::DateRule TaxilDateRule(const varnex::RunState& state) {
  varnex::DateRule rule;
  rule.year = state.takenYear;
  rule.order = varnex::DateRule::Order::DayFirst;
  rule.iso = state.toolForm != ToolForm::None;
  return rule;
}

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
  explicit RecordColumns(const varnex::RunState& state) : dates(TaxilDateRule(state)) {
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
  varnex::DateMemo dates;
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
    return varnex::PutBcdTime(at, bytes);
  } else if constexpr (kRule.kind == TaxilKind::DigitString) {
    constexpr varnex::Filler kFiller =
        kForm == ToolForm::None ? varnex::Filler::ToSpace : varnex::Filler::Cut;
    return varnex::PutHexDigits<kFiller>(at, bytes, kRule.length);
  } else {
    return varnex::PutText(at, columns.extras.Of(bytes));
  }
}

// The items of one record line, in column order: each with its zone advance; in the tools' forms
// the items of a ToolLine, a number a JSON number and the other kinds strings.
template <ToolForm kForm, class Line>
VARNEX_ALWAYS_INLINE inline void PutRecordLine(Line& line, const std::uint8_t* record,
                                               RecordColumns& columns) {
  const auto one = [&]<std::size_t kColumn>() VARNEX_ALWAYS_INLINE {
    if (!columns.checked[kColumn])
      return;
    constexpr varnex::TaxilColumnRule kRule = varnex::kTaxilRecordLayout[kColumn];
    const auto put = [&](char* at) VARNEX_ALWAYS_INLINE {
      return PutColumn<kForm, kColumn>(at, record, columns);
    };
    if constexpr (kForm == ToolForm::None)
      line.Zoned(put);
    else
      line.Item(columns.jsonKeys[kColumn], varnex::JsonKeyLength(kRule.column),
                kRule.kind != TaxilKind::Number, put);
  };
  [&]<std::size_t... kColumn>(std::index_sequence<kColumn...>) VARNEX_ALWAYS_INLINE {
    (one.template operator()<kColumn>(), ...);
  }
  (std::make_index_sequence<varnex::kTaxilRecordLayout.size()>());
}

// The most characters of a line: every item at its longest, with its zone spaces, or with its
// key, quotes and comma and the braces of a JSON line.
constexpr std::size_t kLongestLine =
    varnex::kTaxilColumnCount * (2 * varnex::FieldText::kCapacity + varnex::kZoneWidth) + 2;

static_assert(varnex::KeysFitOneMove(varnex::kTaxilRecordLayout),
              "every column name is short enough for one key move");

// The line of a record in the form of the run, composed at `room` from `column` on; its end,
// after its line break.
template <ToolForm kForm>
VARNEX_ALWAYS_INLINE inline char* ComposeRecordLine(char* room, int column,
                                                    const std::uint8_t* record,
                                                    RecordColumns& columns) {
  varnex::LineComposer line(room, column);
  if constexpr (kForm == ToolForm::None) {
    PutRecordLine<kForm>(line, record, columns);
    return line.Break(varnex::LineBreak::CrLf);
  } else {
    varnex::ToolLine<kForm> tool(line);
    PutRecordLine<kForm>(tool, record, columns);
    return tool.End();
  }
}

// The line of a record in the form of the run, where the writer takes it.
template <ToolForm kForm>
void WriteRecordLine(varnex::TextWriter& out, const std::uint8_t* record, RecordColumns& columns) {
  char* const room = out.RoomForLine(kLongestLine);
  const char* const end = ComposeRecordLine<kForm>(room, out.column(), record, columns);
  out.TakeLines(room, static_cast<std::size_t>(end - room));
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

varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten,
                              TaxilRecordsWithWorkers withWorkers) {
  varnex::InputReader& input = state.inputFileNo;
  varnex::TextWriter& out = state.outputFileNo;
  recordsWritten = 0;
  state.counts.endMarkerMet = false;
  state.counts.recordsBlank = 0;

  // The boxes cannot change while the report runs: read them once.
  RecordColumns columns(state);

  WriteColumnHead(state, columns);
  // Only the end marker ends the records in the switch's files; a file cut before it ends
  // them at its last whole record. Past the end of the file's data (the holes of a sparse
  // file) every record would read as zeros and be blank: the records end there.
  const std::int64_t dataEnd = input.DataEnd();
  if (withWorkers != nullptr) {
    if (const std::optional<varnex::Status> written = withWorkers(state, dataEnd, recordsWritten))
      return *written;
  }

  std::int64_t position = kTaxilFirstRecordPosition;
  int inBlock = 0;
  // The digit strings are read eight bytes at a time: a record copied has them after it.
  std::uint8_t copied[kTaxilRecordSize + 8];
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

struct TaxilLineMaker::Columns : RecordColumns {
  using RecordColumns::RecordColumns;
};

TaxilLineMaker::TaxilLineMaker(const varnex::RunState& state)
    : columns_(std::make_unique<Columns>(state)), form_(state.toolForm) {}
TaxilLineMaker::~TaxilLineMaker() = default;

std::size_t TaxilLineMaker::LongestLine() {
  return kLongestLine + 2;
}

namespace {

std::size_t Taken(const char* room, const char* end) {
  return static_cast<std::size_t>(end - room);
}

}  // namespace

std::size_t TaxilLineMaker::Put(char* room, const std::uint8_t* record) {
  switch (form_) {
    case ToolForm::None:
      return Taken(room, ComposeRecordLine<ToolForm::None>(room, 1, record, *columns_));
    case ToolForm::Csv:
      return Taken(room, ComposeRecordLine<ToolForm::Csv>(room, 1, record, *columns_));
    case ToolForm::JsonLines:
      break;
  }
  return Taken(room, ComposeRecordLine<ToolForm::JsonLines>(room, 1, record, *columns_));
}

}  // namespace ModTaxil
