// Output layout: the pieces of an output text file built from PrintItem. The report header
// block is written by both jobs; the field list, the column-name line and the record line are
// those of the detail-billing files.
#pragma once

#include <array>

#include "core/run_state.h"

namespace Modmain {

// The column names of the call record fields 1..18 ([0] unused).
extern const std::array<const char*, varnex::kFieldCount + 1> kColumnNames;
// The captions of the "Data Options" boxes 1..18 ([0] unused).
extern const std::array<const char*, varnex::kFieldCount + 1> kFieldCaptions;

// The six labelled header lines and two empty lines, into state.outputFileNo.
void WriteReportHeader(varnex::RunState& state);
// fieldList and fieldCount from the checked optData boxes.
void BuildFieldList(varnex::RunState& state);
// The column-name line of the checked boxes and one empty line.
void WriteColumnNames(varnex::RunState& state);
// The line of the current record when it is selected, fixed-width or delimited; counts it.
void WriteRecordLine(varnex::RunState& state);
// The same line with the fields of fieldsInLine put straight from the record (recordBytes when
// the walk has them, else recordHex), as DecodeCallRecord would decode them for a selected
// record: the walk's way, which leaves fields as they are.
void WriteCallRecordLine(varnex::RunState& state);

}  // namespace Modmain
