#include "detail/output_layout.h"

#include <cstring>
#include <vector>

#include "core/always_inline.h"
#include "core/field_codecs.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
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
// one character (the usual case, stored as it is) or a text; CSV, joined by commas; JSON Lines,
// each field after its key, a number as it is and every other kind as a string.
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

// The text before a value of a JSON line in one fixed move: "{" or ",", the key, its colon and
// a string's quote come to at most kKeyMove characters, within the room of a field text and the
// slack of a line, since every column name is a plain word JsonString only puts in quotes.
constexpr std::size_t kKeyMove = 32;
static_assert(varnex::FieldText::kCapacity >= kKeyMove &&
              varnex::TextWriter::kLineSlack >= kKeyMove);
static_assert(
    [] {
      for (const varnex::CallField& rule : varnex::kCallRecordLayout) {
        if (std::string_view(rule.column).size() + 5 > kKeyMove)
          return false;
      }
      return true;
    }(),
    "every column name is short enough for one key move");
// The longest text before a field's value, by field number: a move of 16 takes most of them.
constexpr std::array<std::size_t, varnex::kFieldCount + 1> kLongestKey = [] {
  std::array<std::size_t, varnex::kFieldCount + 1> longest{};
  for (const varnex::CallField& rule : varnex::kCallRecordLayout)
    longest[static_cast<std::size_t>(rule.field)] = std::string_view(rule.column).size() + 5;
  return longest;
}();
VARNEX_ALWAYS_INLINE inline char* PutKey(char* at, const varnex::FieldText& key, int field) {
  if (kLongestKey[static_cast<std::size_t>(field)] <= 16)
    std::memcpy(at, key.data(), 16);
  else
    std::memcpy(at, key.data(), kKeyMove);
  return at + key.size();
}

template <LineForm kForm>
class RecordLineSink {
 public:
  RecordLineSink(varnex::LineText& line, const RecordLineForm& form)
      : line_(line), form_(form), character_(CharacterOf(form)) {}

  template <class Put>
  VARNEX_ALWAYS_INLINE void operator()(int field, Put put) {
    if constexpr (kForm == LineForm::Fixed) {
      if (field == form_.lastField)
        line_.Plain(put);
      else
        line_.Zoned(put);
    } else if constexpr (kForm == LineForm::JsonLines) {
      // The key holds what comes before the value: the brace or comma, and a string's quote.
      const varnex::FieldText& key = form_.jsonKeys[static_cast<std::size_t>(field)];
      line_.Plain([&key, field](char* at) VARNEX_ALWAYS_INLINE { return PutKey(at, key, field); });
      line_.Plain(put);
      if (kJsonString[static_cast<std::size_t>(field)])
        line_.Char('"');
    } else {
      if (!first_) {
        if constexpr (kForm == LineForm::OneCharacter || kForm == LineForm::Csv)
          line_.Char(character_);
        else
          line_.Text(form_.delimiter);
      }
      first_ = false;
      line_.Plain(put);
    }
  }

 private:
  static char CharacterOf(const RecordLineForm& form) {
    if (kForm == LineForm::Csv)
      return ',';
    return form.delimiter.empty() ? '\0' : form.delimiter[0];
  }

  varnex::LineText& line_;
  const RecordLineForm& form_;
  const char character_;
  bool first_ = true;
};

template <LineForm kForm>
constexpr varnex::Filler kFillerOf =
    kForm == LineForm::Fixed ? varnex::Filler::ToSpace : varnex::Filler::Cut;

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

// The line of the fields in state.fields, as they stand.
template <LineForm kForm>
void ComposeFromFields(varnex::RunState& state, const RecordLineForm& form) {
  varnex::LineText line(state.outputFileNo, form.longest);
  RecordLineSink<kForm> sink(line, form);
  for (int k = 1; k <= state.fieldCount; ++k) {
    const int field = state.fieldList[static_cast<std::size_t>(k)];
    const varnex::FieldText& text = state.fields[static_cast<std::size_t>(field)];
    sink(field, [&text](char* at) {
      std::memcpy(at, text.data(), text.size());
      return at + text.size();
    });
  }
  line.End();
}

// The line of a record's fields, each put straight from its bytes. Inlined where the form is
// chosen: a call per record costs about a twentieth of a fixed-width line.
template <LineForm kForm>
VARNEX_ALWAYS_INLINE inline void ComposeFromBytes(varnex::RunState& state,
                                                  const RecordLineForm& form,
                                                  const std::uint8_t* record, CallDates& dates) {
  varnex::LineText line(state.outputFileNo, form.longest);
  if constexpr (kForm == LineForm::JsonLines) {
    if (form.fields == 0)
      line.Char('{');  // else the first key's
    PutFields<varnex::Filler::Cut, DateText::Iso>(record, form.fields, dates,
                                                  RecordLineSink<kForm>(line, form));
    line.Char('}');
    line.End(varnex::LineBreak::Lf);
  } else {
    // CSV gives the call date as JSON Lines does, a date that tools read as one.
    constexpr DateText kDate = kForm == LineForm::Csv ? DateText::Iso : DateText::Printed;
    PutFields<kFillerOf<kForm>, kDate>(record, form.fields, dates,
                                       RecordLineSink<kForm>(line, form));
    line.End();
  }
}

// The line of a record in the tools' forms, kept out of the switch of WriteCallRecordLine so
// that the window's forms compose there as tightly as before the tools' forms came.
[[gnu::noinline]] void ComposeToolFormLine(varnex::RunState& state, const RecordLineForm& form,
                                           const std::uint8_t* record, CallDates& dates) {
  if (form.tool == varnex::ToolForm::Csv)
    ComposeFromBytes<LineForm::Csv>(state, form, record, dates);
  else
    ComposeFromBytes<LineForm::JsonLines>(state, form, record, dates);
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
  // Every field at its longest, with its zone spaces or its delimiter.
  const auto count = static_cast<std::size_t>(state.fieldCount);
  form.longest = count * (kFieldTextMax + varnex::kZoneWidth) +
                 (count > 0 ? (count - 1) * form.delimiter.size() : 0);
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

// Fixed width: each field from a zone start, nothing after the last. Delimited: the fields
// joined by the delimiter. An empty field list gives an empty line.
void WriteRecordLine(varnex::RunState& state) {
  if (!state.recordSelected)
    return;
  const RecordLineForm form = LineFormOf(state);
  switch (WindowFormOf(form)) {
    case LineForm::Fixed:
      ComposeFromFields<LineForm::Fixed>(state, form);
      break;
    case LineForm::OneCharacter:
      ComposeFromFields<LineForm::OneCharacter>(state, form);
      break;
    case LineForm::Delimited:
      ComposeFromFields<LineForm::Delimited>(state, form);
      break;
    case LineForm::Csv:
    case LineForm::JsonLines:
      break;  // the tools' forms are put from the record bytes only
  }
  state.outputFileNo.CountLine();
  ++state.recordCount;
}

void WriteCallRecordLine(varnex::RunState& state, const RecordLineForm& form,
                         const std::uint8_t* record, CallDates& dates) {
  switch (FormOf(form)) {
    case LineForm::Fixed:
      ComposeFromBytes<LineForm::Fixed>(state, form, record, dates);
      break;
    case LineForm::OneCharacter:
      ComposeFromBytes<LineForm::OneCharacter>(state, form, record, dates);
      break;
    case LineForm::Delimited:
      ComposeFromBytes<LineForm::Delimited>(state, form, record, dates);
      break;
    case LineForm::Csv:
    case LineForm::JsonLines:
      ComposeToolFormLine(state, form, record, dates);
      break;
  }
  state.outputFileNo.CountLine();
  ++state.recordCount;
}

}  // namespace Modmain
