// The block rule: what a block of a detail-billing file is to everything that walks its blocks
// (the block count, the extraction walk): data, damage that is skipped, or the end of the data.
//
// A copy of a switch file with a bad sector holds a run of zero bytes there (some tools write FF)
// of 512 bytes or more, and no sound file holds one before its end-of-data record: the zero
// fields of a call are shorter than a record, filler records are 42 bytes of FF. So a blank
// stretch, 512 bytes or more of the blocks all 00 or all FF (the gaps between blocks are neither
// counted nor read), is damage when the data goes on after it: when it ends before the sequence
// number of the last block of the data, a block that carries the number its place gives it (the
// block count ends at such a block). Every call record a damaged stretch touches is damaged,
// neither read as a call nor written; a block all of whose records it touches is skipped. A
// blank stretch that reaches the last block's sequence number is where the data ends, read as
// it always was: its records up to the first wholly blank block, which is the end. A block whose
// only fault is a broken or blank sequence number is data like any other.
//
// All-zero call records too short to be such a stretch are damage as well, outside the last block
// (where the first of them ends the data, its called number being zeros); the walk meets them
// record by record (BlanknessOf in detail/call_record.h).
//
// docs/formats.md, "Damage", describes the rule for the users.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/damage_account.h"
#include "core/input_reader.h"
#include "detail/block_layout.h"

namespace Modmain {

// The shortest blank stretch that is damage: a sector.
inline constexpr std::int64_t kBlankStretchMin = 512;

enum class BlockKind {
  Data,     // its records are read, but those in `damaged`
  Skipped,  // every record lies in a damaged stretch: nothing of it is read
  End,      // wholly blank, and no damage: the data has ended before it
};

struct BlockVerdict {
  BlockKind kind = BlockKind::Data;
  std::uint64_t damaged = 0;  // bit r: record r lies (in part) in a damaged stretch
  int stretchesBegun = 0;     // damaged stretches that begin in the block: BlockRule::Begun(i)
};

inline constexpr std::uint64_t kEveryRecord = (std::uint64_t{1} << kRecordsPerBlock) - 1;

// The rule over one input. Verdict(k) depends only on the file and the last block of the data,
// never on which blocks were asked about before (a memo of the last stretch met only saves
// reads), so any number of walkers, each with its own BlockRule and InputReader, agree on
// every block.
class BlockRule {
 public:
  // While the blocks are being counted the last block of the data is not known yet.
  static constexpr std::int64_t kCounting = -1;

  // The blocks of `input` (headerOffset, blockExtra), of which nothing at or past `size` bytes
  // is read. `lastBlock` is the last block of the data (the block count - 1), which carries
  // the number its place gives it; kCounting while counting: then no stretch is damage, and a
  // verdict tells only whether a block is wholly blank (End) or not (Data).
  BlockRule(varnex::InputReader& input, int headerOffset, int blockExtra, std::int64_t size,
            std::int64_t lastBlock);

  // What block `block` is. REQUIRES: block <= lastBlock unless counting. Reads the block
  // (where it is not wholly inside a damaged stretch already met) and, where blank bytes reach
  // its edges or lie where a stretch may, the bytes around them, each through the input's
  // piece read ahead or one read of the system that leaves that piece as it is, so a walk
  // reads on where it was. A read that fails reads as zeros and stays in input.error(), which
  // the caller checks after each verdict.
  BlockVerdict Verdict(std::int64_t block);

  // The damaged stretches that begin in the block of the last verdict, in file order:
  // i < stretchesBegun. Each stretch begins in exactly one block.
  const varnex::DamagedStretch& Begun(int i) const { return begun_[static_cast<std::size_t>(i)]; }

 private:
  // A run of one byte value in the blocks' data: the blocks laid end to end without their
  // gaps, block k's byte j at k × 2048 + j.
  struct Run {
    std::int64_t start = 0;
    std::int64_t end = 0;  // past its last byte
    std::uint8_t byte = 0;
    bool startKnown = false;  // false when the search back stopped at its floor
    bool valid = false;
  };
  struct Bytes {
    const std::uint8_t* data;
    std::int64_t size;  // of the block's 2048 bytes, those in the file
  };

  Bytes BytesOf(std::int64_t block, std::uint8_t* room);
  // The verdict of a block that blank bytes may touch: kept apart from the sound blocks' path.
  [[gnu::noinline]] BlockVerdict VerdictOfBlankBytes(std::int64_t block, const Bytes& bytes,
                                                     bool mayBeDamaged);
  Bytes ScannedBytesOf(std::int64_t block);
  Run RunAround(std::int64_t at, std::uint8_t byte, std::int64_t block);
  bool IsDamage(const Run& run) const;
  void FindDamage(std::int64_t block, const Bytes& bytes, BlockVerdict& verdict);
  void TakeRun(const Run& run, std::int64_t block, BlockVerdict& verdict);
  varnex::DamagedStretch StretchOf(const Run& run) const;

  varnex::InputReader& input_;
  int headerOffset_;
  int blockExtra_;
  std::int64_t size_;
  std::int64_t dataEnd_;  // after it the file holds only holes: zeros, not read
  std::int64_t lastBlock_;
  Run memo_;  // the last run measured
  std::array<varnex::DamagedStretch, 4> begun_{};
  int begunCount_ = 0;
  std::vector<std::uint8_t> home_;  // the block asked about, when it is read here
  // Bytes read for the runs that cross blocks: a piece of the file from scanStart_ on, as large
  // as the input's pieces read ahead (made at the first run that needs it).
  static constexpr std::int64_t kScanPiece = varnex::InputReader::kChunkSize;
  std::vector<std::uint8_t> scan_;
  std::int64_t scanStart_ = 0;
  std::int64_t scanLength_ = 0;
};

}  // namespace Modmain
