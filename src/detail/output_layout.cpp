#include "detail/output_layout.h"

#include "core/field_codecs.h"
#include "core/text_writer.h"
#include "detail/call_record.h"
#include "detail/call_record_fields.h"

namespace Modmain {

const std::array<const char*, varnex::kFieldCount + 1> kColumnNames = {
    "",          "HEAD_FN",        "HEAD_ENTY", "CALLING_CAT", "DATE",     "TIME",     "CALLIN_ID",
    "NO_ACC_AF", "DIALLED_DIGITS", "TRAF_TYP",  "SRV_TYP",     "BR_CAPAC", "DURATION", "UNITS",
    "OTGP_ID",   "ITGP_ID",        "RESERV",    "OPTR_ID",     "OPTR_CLS",
};

const std::array<const char*, varnex::kFieldCount + 1> kFieldCaptions = {
    "",
    "Header Function Type",
    "Header Entity Type",
    "Calling Party Category",
    "Date Of Call",
    "Time Of Call",
    "Calling Number ID",
    "No of Access to Acc Fields",
    "Called Number",
    "Type Of Traffic",
    "Type Of Service",
    "Bearer Capacity",
    "Chargable Duration",
    "Number Of Charged Units",
    "O/G TGP Identification",
    "I/C TGP Identification",
    "Reserved Bit Information",
    "Operator Identification",
    "Operator Service Class",
};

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

// Fixed width: each field from a zone start, nothing after the last. Delimited: the fields
// joined by the delimiter. An empty field list gives an empty line. The line is composed in
// place and written as one text.
void WriteRecordLine(varnex::RunState& state) {
  if (!state.recordSelected)
    return;
  varnex::LineText line(state.outputFileNo);
  const int count = state.fieldCount;
  const int* const list = &state.fieldList[1];
  if (state.options.delimited) {
    line.JoinedFields(state.fields, list, count, state.delimiter);
  } else if (count > 0) {
    line.ZonedFields(state.fields, list, count - 1);
    line.Plain(state.fields[state.fieldList[count]]);
  }
  line.End();
  state.outputFileNo.CountLine();
  ++state.recordCount;
}

namespace {

// The most characters a record line of the run can take while it is composed: every field at
// its longest, with its zone spaces or its delimiter.
std::size_t LongestRecordLine(const varnex::RunState& state) {
  const auto count = static_cast<std::size_t>(state.fieldCount);
  const std::size_t delimiters = count > 0 ? (count - 1) * state.delimiter.size() : 0;
  return count * (varnex::FieldText::kCapacity + varnex::kZoneWidth) + delimiters;
}

// The fields of the line from the record bytes (kBytes) or from any record text.
template <bool kBytes, bool kWhole, class Sink>
[[gnu::always_inline]] inline void PutLineFields(varnex::RunState& state, Sink&& sink) {
  if constexpr (kBytes) {
    record_fields::PutLineFieldsFromBytes(state, state.recordBytes, state.fieldsInLine, sink);
  } else {
    record_fields::PutRecordFields<kWhole>(state, state.recordHex, state.fieldsInLine, true, sink);
  }
}

template <bool kBytes, bool kWhole>
void ComposeRecordLine(varnex::RunState& state, varnex::LineText::Cursor& line) {
  if (state.options.delimited) {
    const std::string_view delimiter = state.delimiter;
    const bool oneCharacter = delimiter.size() == 1;
    bool first = true;
    PutLineFields<kBytes, kWhole>(
        state,
        [&line, &first, delimiter, oneCharacter ](int, auto put) __attribute__((always_inline)) {
          if (!first) {
            if (oneCharacter)
              line.Plain(delimiter[0]);
            else
              line.Plain(delimiter);
          }
          first = false;
          line.Plain(put);
        });
    return;
  }
  // Fixed width: nothing after the last field.
  const int last = state.fieldCount > 0 ? state.fieldList[state.fieldCount] : 0;
  PutLineFields<kBytes, kWhole>(
      state, [&line, last ](int field, auto put) __attribute__((always_inline)) {
        if (field == last)
          line.Plain(put);
        else
          line.Zoned(put);
      });
}

}  // namespace

void WriteCallRecordLine(varnex::RunState& state) {
  if (!state.recordSelected)
    return;
  varnex::LineText line(state.outputFileNo);
  if (!line.MakeRoom(LongestRecordLine(state))) {
    // A delimiter too long for the line to be composed in one go: through the fields, from
    // the record text.
    if (state.recordBytes != nullptr)
      varnex::AssignHex(state.recordHex, state.recordBytes, kRecordSize);
    DecodeFieldsOfLine(state);
    return WriteRecordLine(state);
  }
  varnex::LineText::Cursor cursor = line.Begin();
  if (state.recordBytes != nullptr)
    ComposeRecordLine<true, true>(state, cursor);
  else if (state.recordHex.size() == 2 * kRecordSize)
    ComposeRecordLine<false, true>(state, cursor);
  else
    ComposeRecordLine<false, false>(state, cursor);
  line.Finish(cursor);
  line.End();
  state.outputFileNo.CountLine();
  ++state.recordCount;
}

}  // namespace Modmain
