// The block-count probe: how many 2048-byte blocks of a detail-billing file the walk reads.
// Every block carries a six-digit BCD sequence number that rises by one from block to block
// (modulo 1000000); the count runs from block 0 to the last block of the file that continues
// block 0's run. A blank block (its 2048 bytes all 00 or all FF, as a file padded with zeros, a
// sparse file or erased media gives) is no data: it never continues the run. The block rule
// (detail/block_rule.h) tells a blank block; the walk then asks it about every block counted.
#pragma once

#include <cstdint>
#include <optional>

#include "core/field_codecs.h"
#include "core/input_reader.h"
#include "core/run_state.h"
#include "core/status.h"
#include "detail/block_layout.h"

namespace Modmain {

// The sequence number of block k: bytes 2..4 of the block as six BCD digits. nullopt when the
// digits do not convert.
std::optional<double> BlockSequenceNumber(varnex::InputReader& input, int headerOffset,
                                          int blockExtra, std::int64_t block);

// Counts the blocks of inputPath (through a handle of its own, closed again on every path)
// with headerOffset and blockExtra of the run state, reading nothing at or past `sizeLimit`
// bytes (the size the run took when it opened the input). Fails when the input cannot be opened
// or read. Each block it looks at costs at most one read of that block, and a blank or sparse
// tail of any length a few dozen.
inline constexpr std::int64_t kWholeFile = INT64_MAX;
varnex::Status ProbeBlockCount(const varnex::RunState& state, std::int64_t& blockCount,
                               std::int64_t sizeLimit = kWholeFile);

}  // namespace Modmain
