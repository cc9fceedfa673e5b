// DamageAccount: the damage a detail-billing run met in its input, stretch by stretch, so that the
// run can say where and how much was lost (its warning, the manifest, the --summary line) and a
// billing system can claim the missing calls from the switch. A stretch is a run of blank bytes
// (a bad sector, copied as zeros or FF) before the end of the data, or all-zero call records in
// a row; detail/block_rule.h says which is which. docs/formats.md, "Damage", describes both.
#pragma once

#include <cstdint>
#include <vector>

#include "core/call_record_layout.h"

namespace varnex {

struct DamagedStretch {
  std::int64_t firstBlock = 0;  // the first and the last block whose records it touches
  std::int64_t lastBlock = 0;
  std::int64_t offset = 0;        // the file offset of its first byte
  std::int64_t blankBlocks = 0;   // blocks all of whose records it touches: skipped, not read
  std::int64_t blankRecords = 0;  // the records it touches in the blocks that are read

  std::int64_t Blocks() const { return lastBlock - firstBlock + 1; }
  // The calls it may have held: every record it touches.
  std::int64_t Calls() const { return blankBlocks * kCallRecordsPerBlock + blankRecords; }
  bool operator==(const DamagedStretch&) const = default;
};

class DamageAccount {
 public:
  const std::vector<DamagedStretch>& stretches() const { return stretches_; }
  bool empty() const { return stretches_.empty(); }
  void Clear() { *this = DamageAccount(); }

  // The stretches are kept in file order. A stretch of blank bytes, given when the walk comes to
  // the block it begins in, before the records of that block.
  void Add(const DamagedStretch& stretch) { stretches_.push_back(stretch); }
  // An all-zero call record, record `record` of block `block` at file offset `offset`, given as
  // the walk meets it: it grows the stretch of the zero record just before it, or starts a
  // stretch of its own.
  void AddZeroRecord(std::int64_t block, int record, std::int64_t offset);

  // The sums over the stretches: the blocks they touch, the blocks skipped, the records counted
  // damaged in the blocks read, and the calls that may be missing.
  std::int64_t Blocks() const;
  std::int64_t BlocksSkipped() const;
  std::int64_t Records() const;
  std::int64_t Calls() const;

 private:
  std::vector<DamagedStretch> stretches_;
  // The place (block × 48 + record) of the last zero record added, -2 for none, and the offset
  // of the stretch it is in.
  std::int64_t lastZeroRecord_ = -2;
  std::int64_t zeroStretchOffset_ = -1;
};

}  // namespace varnex
