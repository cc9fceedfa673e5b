// The TAXIL record body: the column-name line and one line per 32-byte metering record, from
// the record after the label to the end marker, then the "DONE" message. The record layout is
// described in docs/formats.md, "TAXIL record".
#pragma once

#include "core/run_state.h"
#include "core/status.h"

namespace ModTaxil {

inline constexpr int kTaxilRecordSize = 32;
inline constexpr int kTaxilRecordsPerBlock = 63;

// The column names of the ten columns, in column order.
extern const char* const kTaxilColumnNames[varnex::kTaxilColumnCount];

// Writes the body into state.outputFileNo from state.inputFileNo. Fails on a read or write
// error; the caller then shows the run's failure message.
varnex::Status WriteTaxilBody(varnex::RunState& state);

}  // namespace ModTaxil
