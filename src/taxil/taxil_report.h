// The TAXIL report run: Generate Report on the "TAXIL REPORT" tab. Checks both paths, opens
// the input and creates the report, checks the label for a TAXIL file, shows its header in the
// status line, and writes the header block and the record body. Also View Report File.
#pragma once

#include "core/run_state.h"

namespace ModTaxil {

// The Click of cmdGO1 "Generate Report".
void RunTaxilReport(varnex::RunState& state);
// Reads the prefix names and the label at offset 928; leaves fileOk true only for a TAXIL
// label, and then decodes the header into the run state and lblRpt1.
varnex::Status CheckTaxilLabel(varnex::RunState& state);
// The Click of cmdVRF1 "View Report File": opens reportPath in the viewer for plain text.
void ViewReportFile(varnex::RunState& state);

}  // namespace ModTaxil
