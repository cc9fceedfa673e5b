// Output files of a detail-billing run: the output directory and the location line, the single
// file, the numbered files of the No of Records mode and the date files of the Datewise mode.
// Each opening writes the header block and column-name line unless the run is delimited.
#pragma once

#include <string>

#include "core/run_state.h"
#include "core/status.h"

namespace Modmain {

// The output directory's name: the folder of the file named in txtIPF (the current folder when
// it names none), then D-M-YY_FDTIL of the header date; absolute and lexically normalised.
std::string OutputDirectoryName(const varnex::RunState& state);
// Step 1 of the directory rule: outputDir.
void BuildOutputDir(varnex::RunState& state);
// Step 2: creates outputDir when "Multi File " is selected now; failures are ignored.
void CreateOutputDir(varnex::RunState& state);
// Steps 3 and 4: the caption of lbldir.
void SetOutputLocationLine(varnex::RunState& state);

// Whether `path` names the input file itself (by file identity).
bool IsInputFile(const varnex::RunState& state, const std::string& path);

varnex::Status OpenSingleFile(varnex::RunState& state);
varnex::Status CheckSplitByCount(varnex::RunState& state);
varnex::Status SwitchDateFile(varnex::RunState& state);

}  // namespace Modmain
