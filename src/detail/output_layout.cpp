#include "detail/output_layout.h"

#include "core/field_codecs.h"
#include "core/text_writer.h"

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
  ++state.recordCount;
}

}  // namespace Modmain
