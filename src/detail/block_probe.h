// The block-count probe: how many 2048-byte blocks of a detail-billing file the walk reads.
// Every block carries a six-digit BCD sequence number that rises by one from block to block
// (modulo 1000000); the count runs from block 0 to the last block of the file that continues
// block 0's run.
#pragma once

#include <cstdint>
#include <optional>

#include "core/input_reader.h"
#include "core/run_state.h"
#include "core/status.h"

namespace Modmain {

// The sequence number of block k: bytes 2..4 of the block as six BCD digits. nullopt when the
// digits do not convert.
std::optional<double> BlockSequenceNumber(varnex::InputReader& input, int headerOffset,
                                          int blockExtra, std::int64_t block);

// Counts the blocks of inputPath (through a handle of its own, closed again on every path)
// with headerOffset and blockExtra of the run state. Fails when the input cannot be opened or
// read.
varnex::Status ProbeBlockCount(const varnex::RunState& state, std::int64_t& blockCount);

}  // namespace Modmain
