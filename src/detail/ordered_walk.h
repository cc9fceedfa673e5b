// The walk of one input on several threads: workers make the chunks of its blocks (their
// verdicts, the lines of their calls, what each record is: detail/block_chunks.h) into the slots
// of a ring (core/chunk_ring.h), and this thread, the one that owns the run state and the UI
// port, takes them strictly in file order and keeps every decision that depends on order: the
// file each line goes to (the split every N records, the date files), the counts and the damage
// account, progress and the block label after each block, a stop, the first failure. What a
// worker made past the end of the data is never taken.
//
// The output is that of the walk on one thread (extraction_run.cpp), byte for byte. A worker
// that cannot start, or cannot get its room, is one worker fewer, without a message; with none
// the walk runs on one thread.
#pragma once

#include <optional>

#include "core/run_state.h"
#include "core/status.h"
#include "detail/walk_context.h"

namespace Modmain {

// The three walks, by the option snapshot.
enum class WalkKind { SingleFile, ByCount, ByDate };

// What the walk shows after each block: its progress and block label (detail/extraction_run.h).
using AfterBlock = void (*)(varnex::RunState& state);

// Walks blocks 0 to blockCount - 1 by `context` with `threads` threads (this one and threads - 1
// workers), after StartRun and the opening of a single file, calling `afterBlock` after each
// block. nullopt
// when the walk has no worker (one thread asked for, too few blocks to share, or no worker could
// start or have its room): then nothing was read or written, and the walk of one thread is to run.
// Otherwise how the walk ended: Ok when it reached the end of the data (the run then finishes as
// FinishRun says), or the failure (or stop) that ended it.
std::optional<varnex::Status> WalkWithWorkers(varnex::RunState& state, const WalkContext& context,
                                              WalkKind kind, int threads, AfterBlock afterBlock);

}  // namespace Modmain
