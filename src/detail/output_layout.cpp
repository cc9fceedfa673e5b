#include "detail/output_layout.h"

#include <cstring>
#include <vector>

#include "core/always_inline.h"
#include "core/field_codecs.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
#include "core/tool_line.h"
#include "detail/call_record.h"
#include "detail/record_fields.h"

namespace Modmain {

namespace {

// Column names or captions of the fields 1..18, from the layout.
constexpr std::array<const char*, varnex::kFieldCount + 1> ByField(
    const char* varnex::CallField::*text) {
  std::array<const char*, varnex::kFieldCount + 1> texts{};
  texts[0] = "";
  for (const varnex::CallField& rule : varnex::kCallRecordLayout)
    texts[static_cast<std::size_t>(rule.field)] = rule.*text;
  return texts;
}

}  // namespace

const std::array<const char*, varnex::kFieldCount + 1> kColumnNames =
    ByField(&varnex::CallField::column);
const std::array<const char*, varnex::kFieldCount + 1> kFieldCaptions =
    ByField(&varnex::CallField::caption);

void WriteReportHeader(varnex::RunState& state) {
  using varnex::DecimalText;
  using varnex::Ending;
  using varnex::PrintItem;
  varnex::TextWriter& out = state.outputFileNo;
  PrintItem(out, "REPORT TAKEN   ON               :", Ending::ZoneAdvance);
  PrintItem(out, DecimalText(state.takenDay) + "/" + DecimalText(state.takenMonth) + "/",
            Ending::Nothing);
  PrintItem(out, state.takenYear, Ending::EndOfLine);
  PrintItem(out, "REPORT TAKEN TIME               :", Ending::ZoneAdvance);
  PrintItem(out,
            DecimalText(state.takenHour) + ":" + DecimalText(state.takenMinute) + ":" +
                DecimalText(state.takenSecond),
            Ending::EndOfLine);
  PrintItem(out, "VOLUME NAME (VOL)               :", Ending::ZoneAdvance);
  PrintItem(out, state.volumeName, Ending::EndOfLine);
  PrintItem(out, "FILE NAME (IDFIC)               :", Ending::ZoneAdvance);
  PrintItem(out, state.idficName, Ending::EndOfLine);
  PrintItem(out, "REPORT TYPE                     :", Ending::ZoneAdvance);
  PrintItem(out, state.reportType, Ending::EndOfLine);
  PrintItem(out, "REPORT TAKEN FROM DISK          :", Ending::ZoneAdvance);
  PrintItem(out, state.fromDisk, Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);
  PrintItem(out, "", Ending::EndOfLine);
}

void BuildFieldList(varnex::RunState& state) {
  int n = 0;
  for (int i = 1; i <= varnex::kFieldCount; ++i) {
    if (state.window.optData[i] == varnex::CheckState::Checked)
      state.fieldList[++n] = i;
  }
  state.fieldCount = n;
}

// Every name takes whole zones, and the line keeps the zone advance after its last name, so
// the columns line up with the fixed-width record lines below it.
void WriteColumnNames(varnex::RunState& state) {
  using varnex::Ending;
  varnex::TextWriter& out = state.outputFileNo;
  for (int i = 1; i <= varnex::kFieldCount; ++i) {
    if (state.window.optData[i] == varnex::CheckState::Checked) {
      varnex::PrintItem(out, kColumnNames[i], Ending::ZoneAdvance);
    }
  }
  varnex::PrintItem(out, "", Ending::EndOfLine);
  varnex::PrintItem(out, "", Ending::EndOfLine);
}

void WriteFileHead(varnex::RunState& state) {
  switch (state.toolForm) {
    case varnex::ToolForm::None:
      if (!state.options.delimited) {
        WriteReportHeader(state);
        WriteColumnNames(state);
      }
      break;
    case varnex::ToolForm::Csv: {
      std::vector<const char*> names;
      for (int k = 1; k <= state.fieldCount; ++k)
        names.push_back(
            kColumnNames[static_cast<std::size_t>(state.fieldList[static_cast<std::size_t>(k)])]);
      varnex::WriteCsvHeaderRow(state.outputFileNo, names);
      break;
    }
    case varnex::ToolForm::JsonLines:
      break;
  }
}

namespace {

// How each field of a record line goes into the line: fixed width (kForm Fixed), each field
// from a zone start with nothing after the last; delimited, the fields joined by the delimiter,
// one character (the usual case, stored as it is) or a text; CSV and JSON Lines, ToolLine's.
enum class LineForm { Fixed, OneCharacter, Delimited, Csv, JsonLines };

// The field texts and column names go into CSV and JSON lines as they are put.
static_assert(varnex::PutsPlainText(varnex::kCallRecordLayout),
              "a field whose text or name may need quoting in CSV or escaping in JSON goes "
              "through CsvField and JsonString");

// Whether the JSON value of a field is a string: every kind but numbers, by field number.
constexpr std::array<bool, varnex::kFieldCount + 1> kJsonString = [] {
  std::array<bool, varnex::kFieldCount + 1> strings{};
  for (const varnex::CallField& rule : varnex::kCallRecordLayout)
    strings[static_cast<std::size_t>(rule.field)] = rule.kind != varnex::FieldKind::Number;
  return strings;
}();

static_assert(varnex::KeysFitOneMove(varnex::kCallRecordLayout),
              "every column name is short enough for one key move");

// The longest text before the value of a field in a JSON line, by field number.
constexpr std::array<std::size_t, varnex::kFieldCount + 1> kLongestKey = [] {
  std::array<std::size_t, varnex::kFieldCount + 1> longest{};
  for (const varnex::CallField& rule : varnex::kCallRecordLayout)
    longest[static_cast<std::size_t>(rule.field)] = varnex::JsonKeyLength(rule.column);
  return longest;
}();

// The window's forms: each field put as its form puts it.
template <LineForm kForm>
class WindowLineSink {
 public:
  WindowLineSink(varnex::LineComposer& line, const RecordLineForm& form)
      : line_(line), form_(form), character_(form.delimiter.empty() ? '\0' : form.delimiter[0]) {}

  // Every field goes in with what follows it: its zone advance, or the delimiter; Finish takes
  // back what follows the last.
  template <class Put>
  VARNEX_ALWAYS_INLINE void operator()(int, Put put) {
    if constexpr (kForm == LineForm::Fixed) {
      lastEnd_ = line_.ZonedItem(put);
    } else {
      line_.Plain(put);
      if constexpr (kForm == LineForm::OneCharacter)
        line_.Char(character_);
      else
        line_.Text(form_.delimiter);
      any_ = true;
    }
  }
  VARNEX_ALWAYS_INLINE void Finish() {
    if constexpr (kForm == LineForm::Fixed) {
      if (lastEnd_ != nullptr)
        line_.CutAt(lastEnd_);
    } else if (any_) {
      line_.TakeBack(kForm == LineForm::OneCharacter ? 1 : form_.delimiter.size());
    }
  }

 private:
  varnex::LineComposer& line_;
  const RecordLineForm& form_;
  const char character_;
  char* lastEnd_ = nullptr;
  bool any_ = false;
};

// The tools' forms: each field an item of the ToolLine, its key the form's.
template <varnex::ToolForm kTool>
class ToolLineSink {
 public:
  ToolLineSink(varnex::ToolLine<kTool>& line, const RecordLineForm& form)
      : line_(line), form_(form) {}

  template <class Put>
  VARNEX_ALWAYS_INLINE void operator()(int field, Put put) {
    const auto index = static_cast<std::size_t>(field);
    line_.Item(form_.jsonKeys[index], kLongestKey[index], kJsonString[index], put);
  }

 private:
  varnex::ToolLine<kTool>& line_;
  const RecordLineForm& form_;
};

// The window's form of the line.
LineForm WindowFormOf(const RecordLineForm& form) {
  if (!form.delimited)
    return LineForm::Fixed;
  return form.delimiter.size() == 1 ? LineForm::OneCharacter : LineForm::Delimited;
}

LineForm FormOf(const RecordLineForm& form) {
  switch (form.tool) {
    case varnex::ToolForm::Csv:
      return LineForm::Csv;
    case varnex::ToolForm::JsonLines:
      return LineForm::JsonLines;
    case varnex::ToolForm::None:
      break;
  }
  return WindowFormOf(form);
}

// The line of a record in a window's form, each field put straight from its bytes. Inlined where
// the form is chosen: a call per record costs about a twentieth of a fixed-width line.
template <LineForm kForm>
VARNEX_ALWAYS_INLINE inline char* ComposeWindowLine(const RecordLineForm& form,
                                                    varnex::DateMemo& dates,
                                                    const std::uint8_t* record, char* dst) {
  constexpr varnex::Filler kFiller =
      kForm == LineForm::Fixed ? varnex::Filler::ToSpace : varnex::Filler::Cut;
  varnex::LineComposer line(dst);
  WindowLineSink<kForm> sink(line, form);
  PutFields<kFiller>(record, form.fields, dates, sink);
  sink.Finish();
  return line.Break(varnex::LineBreak::CrLf);
}

// The line of a record in the tools' forms, kept out of the switch of WriteRecordLine so that
// the window's forms compose there as tightly as before the tools' forms came. Digit strings end
// before their first filler, as in the delimited form.
template <varnex::ToolForm kTool>
[[gnu::noinline]] char* ComposeToolLine(const WalkContext& context, RecordScratch& scratch,
                                        const std::uint8_t* record, char* dst) {
  varnex::LineComposer composer(dst);
  varnex::ToolLine<kTool> line(composer);
  PutFields<varnex::Filler::Cut>(record, context.form.fields, scratch.dates,
                                 ToolLineSink<kTool>(line, context.form));
  return line.End();
}

}  // namespace

RecordLineForm LineFormOf(const varnex::RunState& state) {
  RecordLineForm form;
  for (int k = 1; k <= state.fieldCount; ++k)
    form.fields |= std::uint32_t{1} << state.fieldList[static_cast<std::size_t>(k)];
  form.lastField =
      state.fieldCount > 0 ? state.fieldList[static_cast<std::size_t>(state.fieldCount)] : 0;
  form.delimited = state.options.delimited;
  form.delimiter = state.delimiter;
  form.tool = state.toolForm;
  // Every field at its longest, with its zone spaces or the delimiter after it (the last one's
  // taken back at the end).
  const auto count = static_cast<std::size_t>(state.fieldCount);
  form.longest = count * (kFieldTextMax + varnex::kZoneWidth + form.delimiter.size());
  if (form.tool == varnex::ToolForm::JsonLines) {
    // The braces, and every field at its longest after its key and in its quotes.
    form.longest = 2;
    for (int k = 1; k <= state.fieldCount; ++k) {
      const auto field = static_cast<std::size_t>(state.fieldList[static_cast<std::size_t>(k)]);
      form.jsonKeys[field] = varnex::JsonKey(kColumnNames[field], k == 1, kJsonString[field]);
      form.longest += form.jsonKeys[field].size() + kFieldTextMax + 1;
    }
  }
  return form;
}

char* WriteRecordLine(const WalkContext& context, RecordScratch& scratch,
                      const std::uint8_t* record, char* dst) {
  switch (FormOf(context.form)) {
    case LineForm::Fixed:
      return ComposeWindowLine<LineForm::Fixed>(context.form, scratch.dates, record, dst);
    case LineForm::OneCharacter:
      return ComposeWindowLine<LineForm::OneCharacter>(context.form, scratch.dates, record, dst);
    case LineForm::Delimited:
      return ComposeWindowLine<LineForm::Delimited>(context.form, scratch.dates, record, dst);
    case LineForm::Csv:
      return ComposeToolLine<varnex::ToolForm::Csv>(context, scratch, record, dst);
    case LineForm::JsonLines:
      break;
  }
  return ComposeToolLine<varnex::ToolForm::JsonLines>(context, scratch, record, dst);
}

}  // namespace Modmain
