// The extraction run: Proceed in the Basic Information dialog. Reads the filters, writes the
// status line, prepares the output directory, counts the blocks, and walks the file block by
// block and record by record into the output files, ending with the summary message.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "core/status.h"

namespace Modmain {

// The Click of "Proceed".
void RunExtraction(varnex::RunState& state);

// Chooses and runs one walk by the option snapshot, then closes every file. Fails when the walk
// failed: an output file that could not be written, or an input that could not be read.
varnex::Status RunWalk(varnex::RunState& state);
void StartRun(varnex::RunState& state);
varnex::Status WalkSingleFile(varnex::RunState& state);
varnex::Status WalkByCount(varnex::RunState& state);
varnex::Status WalkByDate(varnex::RunState& state);

// Reads record `recordOffset / 42` of block `blockIndex` into recordHex. Returns false when the
// record does not lie whole inside the file (the walk ends there) or the input failed.
bool ReadRecord(varnex::RunState& state, std::int64_t blockBase, int recordOffset,
                std::int64_t blockIndex);
void ShowProgress(varnex::RunState& state, std::int64_t blocksDone);
void ShowBlockLabel(varnex::RunState& state);
// End time, elapsed seconds, and the summary message.
varnex::Status FinishRun(varnex::RunState& state);

}  // namespace Modmain
