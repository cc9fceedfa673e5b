// Where the blocks and records of a detail-billing file lie: blocks of 2048 bytes, 2048 +
// blockExtra bytes apart from headerOffset, each a 32-byte header and 48 records of 42 bytes.
// docs/formats.md, "Blocks and sequence numbers", describes them.
#pragma once

#include <cstdint>

#include "core/call_record_layout.h"
#include "label/file_label.h"

namespace Modmain {

inline constexpr int kRecordsPerBlock = varnex::kCallRecordsPerBlock;
static_assert(varnex::kBlockHeaderSize + kRecordsPerBlock * varnex::kCallRecordSize ==
              varnex::kBlockSize);

// The block's sequence number: three BCD bytes from byte 2 of its header.
inline constexpr int kSequenceOffset = 2;
inline constexpr int kSequenceBytes = 3;

// The 0-based file offset of block k.
constexpr std::int64_t BlockOffset(int headerOffset, int blockExtra, std::int64_t block) {
  return headerOffset + block * (varnex::kBlockSize + blockExtra);
}
// The 0-based file offset of record r (0-47) of block k.
constexpr std::int64_t RecordOffset(int headerOffset, int blockExtra, std::int64_t block, int r) {
  return BlockOffset(headerOffset, blockExtra, block) + varnex::kBlockHeaderSize +
         std::int64_t{varnex::kCallRecordSize} * r;
}

}  // namespace Modmain
