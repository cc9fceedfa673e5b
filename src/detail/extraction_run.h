// The extraction run: Proceed in the Basic Information dialog. Reads the filters, writes the
// status line, prepares the output directory, counts the blocks, and walks the file block by
// block and record by record into the output files, ending with the summary message.
//
// A walk that fails (an output file that cannot be created, written or closed, an output file
// that is the input itself, or an input that cannot be read) ends at once: what was written
// stays, every file is closed, the pointer is restored, and then one critical "ERROR" message
// names the file and the system's reason. A failed run never shows the summary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/outcome.h"
#include "core/run_state.h"
#include "core/status.h"
#include "detail/call_record.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "detail/walk_context.h"

namespace Modmain {

// The Click of "Proceed". Completed when the summary was shown; Warned when the summary was
// followed by warnings (RunWarnings); Stopped when the file was not usable or the run was
// refused before anything was created; Failed when the walk failed.
varnex::Outcome RunExtraction(varnex::RunState& state);

// A merge converts several inputs into one output, one RunExtraction after another on the same
// run state (state.merge.active, with every input in state.merge.inputs): the first input claims
// the output (its folder, or the single file), each later one continues it.
//
// After an input of a merge that ran to its end: its counts join those of the inputs before it,
// and the next input continues the output.
void ContinueMerge(varnex::RunState& state);
// The end of a merge, after its last input or the first that did not run to its end: the
// output folder is let go.
void EndMerge(varnex::RunState& state);

// Chooses and runs one walk by the option snapshot, then closes every file. Fails when the walk
// failed: an output file that could not be written, or an input that could not be read.
varnex::Status RunWalk(varnex::RunState& state);
void StartRun(varnex::RunState& state);
varnex::Status WalkSingleFile(varnex::RunState& state);
varnex::Status WalkByCount(varnex::RunState& state);
varnex::Status WalkByDate(varnex::RunState& state);

// The context of the record path of the run `state` is starting: its snapshot, filters, block
// count, header date, field list, delimiter and form.
WalkContext WalkContextOf(const varnex::RunState& state);

// What one walk keeps: the context of its record path, read-only while it runs; the path's
// scratch; and the copy of a record that does not lie whole in the input's piece read ahead.
struct RecordWalk {
  explicit RecordWalk(const varnex::RunState& state)
      : context(WalkContextOf(state)), scratch(context) {}
  const WalkContext context;
  RecordScratch scratch;
  std::array<std::uint8_t, kRecordSize + kRecordReadPast> copy{};
};

// The bytes of record r (0-47) of block `block`, where they lie in the input's piece read ahead
// or in walk.copy, followed by kRecordReadPast readable bytes; they stay valid until the next
// read. nullptr when the record does not lie whole in the file (the walk ends there) or the
// input failed.
const std::uint8_t* ReadRecord(varnex::RunState& state, RecordWalk& walk, std::int64_t block,
                               int r);
void ShowProgress(varnex::RunState& state, std::int64_t blocksDone);
void ShowBlockLabel(varnex::RunState& state);
// Closes the output file and checks it (a failure there fails the walk, without summary); then
// the end time, the elapsed seconds (monotonic, whole seconds rounded down) and the summary.
varnex::Status FinishRun(varnex::RunState& state);

// The message of a failed walk: the output file's path + " could not be written: " + reason,
// inputPath + " could not be read: " + reason, or inputPath + " is the input file; choose
// another output file".
std::string WalkFailureMessage(const varnex::RunState& state, const varnex::Status& failure);

}  // namespace Modmain
