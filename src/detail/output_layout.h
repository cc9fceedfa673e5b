// Output layout: the pieces of an output text file. The report header block (written by both
// jobs) and the column-name line are printed item by item (PrintItem); the record lines of the
// detail-billing files are composed in place (LineText), with the characters PrintItem would
// give their fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/call_record_layout.h"
#include "core/field_text.h"
#include "core/run_state.h"
#include "core/tool_forms.h"

namespace Modmain {

class CallDates;

// The column names and the captions of the "Data Options" boxes of the call record fields
// 1..18 ([0] unused), from the layout.
extern const std::array<const char*, varnex::kFieldCount + 1> kColumnNames;
extern const std::array<const char*, varnex::kFieldCount + 1> kFieldCaptions;

// The six labelled header lines and two empty lines, into state.outputFileNo.
void WriteReportHeader(varnex::RunState& state);
// fieldList and fieldCount from the checked optData boxes.
void BuildFieldList(varnex::RunState& state);
// The column-name line of the checked boxes and one empty line.
void WriteColumnNames(varnex::RunState& state);
// What a new output file of the run starts with: the header block and the column-name line in
// the fixed-width form, the header row in CSV, nothing delimited or in JSON Lines.
void WriteFileHead(varnex::RunState& state);

// The form of a run's record lines, as the run started: its fields, fixed-width, delimited, CSV
// or JSON Lines, and the most characters a line can take.
struct RecordLineForm {
  std::uint32_t fields = 0;  // bit k for field k of fieldList
  int lastField = 0;
  bool delimited = false;
  std::string delimiter;
  varnex::ToolForm tool = varnex::ToolForm::None;  // over the window's form when not None
  // JSON Lines: by field number ([0] unused), the text before each field's value: "{" for the
  // first field or "," for the others, its key "NAME":, and the opening quote of a string.
  std::array<varnex::FieldText, varnex::kFieldCount + 1> jsonKeys;
  std::size_t longest = 0;
};
RecordLineForm LineFormOf(const varnex::RunState& state);

// The line of the current decoded record (state.fields) when it is selected, in the window's
// form (fixed-width or delimited, whatever state.toolForm says); counts it.
void WriteRecordLine(varnex::RunState& state);
// The line of a selected record in the run's form with its fields put straight from its bytes:
// the walk's way. In the window's forms it is the line WriteRecordLine writes of the fields
// DecodeCallRecord decodes. `record` is followed by kRecordReadPast readable bytes; `dates`
// keeps the call dates of the run.
void WriteCallRecordLine(varnex::RunState& state, const RecordLineForm& form,
                         const std::uint8_t* record, CallDates& dates);

}  // namespace Modmain
