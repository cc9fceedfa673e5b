#include "detail/output_layout.h"

#include <cstring>

#include "core/always_inline.h"
#include "core/field_codecs.h"
#include "core/text_writer.h"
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

namespace {

// How each field of a record line goes into the line: fixed width (kForm Fixed), each field
// from a zone start with nothing after the last; delimited, the fields joined by the delimiter,
// one character (the usual case, stored as it is) or a text.
enum class LineForm { Fixed, OneCharacter, Delimited };

template <LineForm kForm>
class RecordLineSink {
 public:
  RecordLineSink(varnex::LineText& line, const RecordLineForm& form)
      : line_(line), form_(form), character_(form.delimiter.empty() ? '\0' : form.delimiter[0]) {}

  template <class Put>
  VARNEX_ALWAYS_INLINE void operator()(int field, Put put) {
    if constexpr (kForm == LineForm::Fixed) {
      if (field == form_.lastField)
        line_.Plain(put);
      else
        line_.Zoned(put);
    } else {
      if (!first_) {
        if constexpr (kForm == LineForm::OneCharacter)
          line_.Char(character_);
        else
          line_.Text(form_.delimiter);
      }
      first_ = false;
      line_.Plain(put);
    }
  }

 private:
  varnex::LineText& line_;
  const RecordLineForm& form_;
  const char character_;
  bool first_ = true;
};

template <LineForm kForm>
constexpr varnex::Filler kFillerOf =
    kForm == LineForm::Fixed ? varnex::Filler::ToSpace : varnex::Filler::Cut;

LineForm FormOf(const RecordLineForm& form) {
  if (!form.delimited)
    return LineForm::Fixed;
  return form.delimiter.size() == 1 ? LineForm::OneCharacter : LineForm::Delimited;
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

// The line of a record's fields, each put straight from its bytes.
template <LineForm kForm>
void ComposeFromBytes(varnex::RunState& state, const RecordLineForm& form,
                      const std::uint8_t* record, CallDates& dates) {
  varnex::LineText line(state.outputFileNo, form.longest);
  PutFields<kFillerOf<kForm>>(record, form.fields, dates, RecordLineSink<kForm>(line, form));
  line.End();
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
  // Every field at its longest, with its zone spaces or its delimiter.
  const auto count = static_cast<std::size_t>(state.fieldCount);
  form.longest = count * (kFieldTextMax + varnex::kZoneWidth) +
                 (count > 0 ? (count - 1) * form.delimiter.size() : 0);
  return form;
}

// Fixed width: each field from a zone start, nothing after the last. Delimited: the fields
// joined by the delimiter. An empty field list gives an empty line.
void WriteRecordLine(varnex::RunState& state) {
  if (!state.recordSelected)
    return;
  const RecordLineForm form = LineFormOf(state);
  switch (FormOf(form)) {
    case LineForm::Fixed:
      ComposeFromFields<LineForm::Fixed>(state, form);
      break;
    case LineForm::OneCharacter:
      ComposeFromFields<LineForm::OneCharacter>(state, form);
      break;
    case LineForm::Delimited:
      ComposeFromFields<LineForm::Delimited>(state, form);
      break;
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
  }
  state.outputFileNo.CountLine();
  ++state.recordCount;
}

}  // namespace Modmain
