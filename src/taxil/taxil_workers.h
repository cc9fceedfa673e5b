// The records of a TAXIL report on several threads: workers make the lines of runs of blocks
// (chunks) into the slots of a ring (core/chunk_ring.h), and the thread of the run, which owns
// the run state, writes them strictly in file order, counts them and stops at the end marker, at
// the last whole record or at the first read that fails, as the body of one thread does. A
// worker that cannot start or have its room is one worker fewer, without a message.
#pragma once

#include <cstdint>
#include <optional>

#include "core/run_state.h"
#include "core/status.h"

namespace ModTaxil {

// The record lines of state.inputFileNo after the column head, with state.threads threads (0:
// the default), the records ending at or before `dataEnd` (the end of the file's data).
// nullopt when the records have no worker (one thread asked for, too few blocks to share, or no
// worker could start or have its room): nothing was written then, and the body of one thread
// writes them. Otherwise as WriteTaxilBody ends: `recordsWritten`, state.counts.recordsBlank and
// state.counts.endMarkerMet set, and the first failure.
std::optional<varnex::Status> WriteTaxilRecordsWithWorkers(varnex::RunState& state,
                                                           std::int64_t dataEnd,
                                                           std::int64_t& recordsWritten);

}  // namespace ModTaxil
