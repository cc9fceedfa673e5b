/*
 * Builds and sums the list of damaged stretches. AddZeroRecord merges neighbouring zero records
 * into one stretch, while the totals are computed afresh from the list at each call.
 */
#include "core/damage_account.h"

#include <iterator>

namespace varnex {

void DamageAccount::AddZeroRecord(std::int64_t block, int record, std::int64_t offset) {
  const std::int64_t place = block * kCallRecordsPerBlock + record;
  // A stretch of blank bytes that begins later in this block is in the list already.
  auto at = stretches_.end();
  // Steps back past stretches with a larger offset, so the insert keeps file order.
  while (at != stretches_.begin() && std::prev(at)->offset > offset)
    --at;
  // Places run on across blocks: with 48 records a block, record 47 of block 3 is place 191 and
  // record 0 of block 4 is 192, so one stretch can span both.
  if (place == lastZeroRecord_ + 1 && at != stretches_.begin() &&
      std::prev(at)->offset == zeroStretchOffset_) {
    DamagedStretch& grown = *std::prev(at);
    grown.lastBlock = block;
    ++grown.blankRecords;
  } else {
    stretches_.insert(at, {block, block, offset, 0, 1});
    zeroStretchOffset_ = offset;
  }
  lastZeroRecord_ = place;
}

// A block touched by two stretches counts once for each.
std::int64_t DamageAccount::Blocks() const {
  std::int64_t sum = 0;
  for (const DamagedStretch& stretch : stretches_)
    sum += stretch.Blocks();
  return sum;
}

std::int64_t DamageAccount::BlocksSkipped() const {
  std::int64_t sum = 0;
  for (const DamagedStretch& stretch : stretches_)
    sum += stretch.blankBlocks;
  return sum;
}

std::int64_t DamageAccount::Records() const {
  std::int64_t sum = 0;
  for (const DamagedStretch& stretch : stretches_)
    sum += stretch.blankRecords;
  return sum;
}

std::int64_t DamageAccount::Calls() const {
  std::int64_t sum = 0;
  for (const DamagedStretch& stretch : stretches_)
    sum += stretch.Calls();
  return sum;
}

}  // namespace varnex
