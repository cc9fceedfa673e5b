// Output layout: the pieces of an output text file. The report header block (written by both
// jobs) and the column-name line are printed item by item (PrintItem); the record lines of the
// detail-billing files are composed in place (WriteRecordLine), with the characters PrintItem
// would give their fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/call_record_layout.h"
#include "core/field_text.h"
#include "core/run_state.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
#include "detail/walk_context.h"

namespace Modmain {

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

RecordLineForm LineFormOf(const varnex::RunState& state);

// The room WriteRecordLine needs at its destination: a line at its longest, its line break and
// the slack its items store past their ends.
inline std::size_t RecordLineRoom(const WalkContext& context) {
  return context.form.longest + 2 + varnex::TextWriter::kLineSlack;
}
// Composes the line of a selected call at `dst` in the run's form, its line break included, and
// returns its end. Fixed width: each field from a zone start (the line starting a line of its
// own), nothing after the last; delimited: the fields joined by the delimiter; CSV and JSON
// Lines: ToolLine's (core/tool_line.h). An empty field list gives an empty line.
// REQUIRES: RecordLineRoom(context) bytes writable at `dst`, which it may all store to;
// kRecordReadPast readable bytes after the record's 42 (detail/record_fields.h). Reads
// `context`, writes the dates it makes into `scratch`.
char* WriteRecordLine(const WalkContext& context, RecordScratch& scratch,
                      const std::uint8_t* record, char* dst);
// The line of a selected call composed where `out` takes it, and counted there as a record line
// (TextWriter::CountLine): the walk's way of writing a line into the file written now.
inline void PutRecordLine(varnex::TextWriter& out, const WalkContext& context,
                          RecordScratch& scratch, const std::uint8_t* record) {
  char* const room = out.RoomForLine(context.form.longest);
  const char* const end = WriteRecordLine(context, scratch, record, room);
  out.TakeLines(room, static_cast<std::size_t>(end - room));
  out.CountLine();
}

}  // namespace Modmain
