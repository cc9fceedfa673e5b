// The TAXIL report run: Generate Report on the "TAXIL REPORT" tab. Checks both paths, opens
// the input and creates the report, checks the label for a TAXIL file, shows its header in the
// status line, and writes the header block and the record body. Also View Report File.
#pragma once

#include <string>

#include "core/outcome.h"
#include "core/run_state.h"
#include "core/status.h"

namespace ModTaxil {

// The Click of cmdGO1 "Generate Report". Every outcome is told through a message box: the
// "DONE" message with the count once the report is complete and closed without error (and
// cmdVRF1 enabled), or the message of what failed. A report path naming the input file itself
// is refused before anything is created. Completed after "DONE"; Stopped for a missing name, a
// refused report or a file that is not a TAXIL file; Failed when a file could not be read or
// written.
varnex::Outcome RunTaxilReport(varnex::RunState& state);
// Reads the prefix names and the label at offset 928; leaves fileOk true only for a TAXIL
// label, and then decodes the header into the run state and lblRpt1. Any other label gives
// the "WRONG DATA FILE" message. Fails on a read error of the input and on a label time that
// is not decimal; lblRpt1 then keeps its text.
varnex::Status CheckTaxilLabel(varnex::RunState& state);
// The Click of cmdVRF1 "View Report File": opens reportPath, as it is at the click, in the
// viewer for plain text. When no viewer starts, an information message says so.
void ViewReportFile(varnex::RunState& state);
// The text of that message for `path`; the window's link to the output folder says the same.
std::string NoProgramToShowText(const std::string& path);

}  // namespace ModTaxil
