// Extract Data: the first half of a detail-billing extraction. Takes the option snapshot,
// checks the input and the single output file name, opens and identifies the input, and shows
// the Basic Information dialog with the decoded header.
#pragma once

#include "core/run_state.h"

namespace Modmain {

// The Click of cmdGO "Extract Data": copies the eight option buttons into `options`, then
// RequestExtraction.
void ClickExtractData(varnex::RunState& state);

void RequestExtraction(varnex::RunState& state);

// Opens the Basic Information dialog when it is closed (its load fills the six rows from the
// run state); brings it to the front, keeping its values, when it is open.
void ShowBasicInformation(varnex::RunState& state);
// The six values of the dialog's rows, from the run state.
void LoadBasicInformation(varnex::RunState& state);
// "Abort", and the dialog's close box: closes the dialog.
void AbortBasicInformation(varnex::RunState& state);
// Closes the dialog if it is open.
void CloseBasicInformation(varnex::RunState& state);

}  // namespace Modmain
