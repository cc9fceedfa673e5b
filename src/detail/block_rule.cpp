#include "detail/block_rule.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

#include "core/always_inline.h"
#include "core/field_codecs.h"

namespace Modmain {
namespace {

constexpr std::int64_t kBlock = varnex::kBlockSize;
constexpr std::int64_t kHeader = varnex::kBlockHeaderSize;
constexpr std::int64_t kRecord = varnex::kCallRecordSize;

// The words of a block looked at for blank stretches, one every 256 bytes: a stretch of 512
// bytes or more that lies inside the block holds one of them whole, one that comes from the
// block before holds the first, and one that goes on into the next block holds the block's last
// byte, which is looked at too. A sound block costs these nine looks.
constexpr std::int64_t kSampleSpacing = 256;
constexpr std::int64_t kSampleSize = 8;
static_assert(kSampleSpacing + kSampleSize <= kBlankStretchMin);
static_assert(kBlock % kSampleSpacing == 0);

constexpr std::array<std::uint8_t, kBlock> kZeros{};
constexpr std::array<std::uint8_t, kBlock> kOnes = [] {
  std::array<std::uint8_t, kBlock> bytes{};
  bytes.fill(0xFF);
  return bytes;
}();

// Whether the eight bytes are all 00 or all FF; `byte` tells which.
bool IsBlankWord(const std::uint8_t* bytes, std::uint8_t& byte) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if (word + 1 > 1)
    return false;
  byte = static_cast<std::uint8_t>(word);
  return true;
}

bool IsBlankByte(std::uint8_t byte) {
  return byte == 0x00 || byte == 0xFF;
}

// 1 when the eight bytes at `bytes` are all 00 or all FF, else 0, without a branch.
VARNEX_ALWAYS_INLINE inline unsigned BlankWordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word + 1 <= 1 ? 1U : 0U;
}

// Whether a sample word or the last byte of a whole block is blank, in one pass without a
// branch; a block cut short by the end of the file is looked at the long way.
template <std::size_t... kSample>
VARNEX_ALWAYS_INLINE inline bool AnySampleBlank(const std::uint8_t* bytes, std::int64_t size,
                                                std::index_sequence<kSample...>) {
  if (size < kBlock)
    return true;
  const unsigned lastByte = IsBlankByte(bytes[kBlock - 1]) ? 1U : 0U;
  return (lastByte | ... | BlankWordAt(bytes + kSample * kSampleSpacing)) != 0;
}
VARNEX_ALWAYS_INLINE inline bool AnySampleBlank(const std::uint8_t* bytes, std::int64_t size) {
  return AnySampleBlank(bytes, size, std::make_index_sequence<kBlock / kSampleSpacing>());
}

// The records of block `block` that the bytes [start, end) of the data touch, as bits.
std::uint64_t RecordsTouched(std::int64_t start, std::int64_t end, std::int64_t block) {
  const std::int64_t firstRecord = block * kBlock + kHeader;
  const std::int64_t low = std::max(start, firstRecord);
  const std::int64_t high = std::min(end, (block + 1) * kBlock);
  if (low >= high)
    return 0;
  const auto first = static_cast<int>((low - firstRecord) / kRecord);
  const auto last = static_cast<int>((high - 1 - firstRecord) / kRecord);
  return (kEveryRecord >> (kRecordsPerBlock - 1 - last)) & ~((std::uint64_t{1} << first) - 1);
}

}  // namespace

BlockRule::BlockRule(varnex::InputReader& input, int headerOffset, int blockExtra,
                     std::int64_t size, std::int64_t lastBlock)
    : input_(input),
      headerOffset_(headerOffset),
      blockExtra_(blockExtra),
      size_(std::min(size, input.size())),
      dataEnd_(std::min(input.DataEnd(), size_)),
      lastBlock_(lastBlock),
      home_(kBlock) {}

VARNEX_ALWAYS_INLINE inline BlockRule::Bytes BlockRule::BytesOf(std::int64_t block,
                                                                std::uint8_t* room) {
  const std::int64_t start = BlockOffset(headerOffset_, blockExtra_, block);
  const std::int64_t size = std::clamp<std::int64_t>(size_ - start, 0, kBlock);
  if (start >= dataEnd_)
    return {kZeros.data(), size};
  if (const std::uint8_t* bytes = input_.Peek(start + 1, size))
    return {bytes, size};
  input_.ReadScattered(start + 1, room, static_cast<std::size_t>(size));
  return {room, size};
}

BlockVerdict BlockRule::Verdict(std::int64_t block) {
  begunCount_ = 0;
  // Only a stretch that ends before the last block's sequence number is damage.
  const bool mayBeDamaged = block < lastBlock_;
  const std::int64_t base = block * kBlock;
  if (mayBeDamaged && memo_.valid && IsDamage(memo_) && memo_.start < base &&
      memo_.end >= base + kBlock) {
    // Inside a stretch met before: nothing to read.
    return {BlockKind::Skipped, kEveryRecord, 0};
  }
  const Bytes bytes = BytesOf(block, home_.data());
  if (!AnySampleBlank(bytes.data, bytes.size)) [[likely]]
    return {};  // a sound block: no blank stretch touches it, and it is not blank
  return VerdictOfBlankBytes(block, bytes, mayBeDamaged);
}

BlockVerdict BlockRule::VerdictOfBlankBytes(std::int64_t block, const Bytes& bytes,
                                            bool mayBeDamaged) {
  BlockVerdict verdict;
  if (mayBeDamaged) {
    FindDamage(block, bytes, verdict);
    verdict.stretchesBegun = begunCount_;
    if (verdict.damaged == kEveryRecord) {
      verdict.kind = BlockKind::Skipped;
      return verdict;
    }
  }
  if (varnex::IsBlank(bytes.data, static_cast<std::size_t>(bytes.size)))
    verdict.kind = BlockKind::End;
  return verdict;
}

void BlockRule::FindDamage(std::int64_t block, const Bytes& bytes, BlockVerdict& verdict) {
  const std::int64_t base = block * kBlock;
  std::int64_t searched = base;  // the runs found so far reach up to here
  for (std::int64_t at = 0; at + kSampleSize <= bytes.size; at += kSampleSpacing) {
    std::uint8_t byte = 0;
    if (base + at < searched || !IsBlankWord(bytes.data + at, byte))
      continue;
    const Run run = RunAround(base + at, byte, block);
    TakeRun(run, block, verdict);
    searched = run.end;
  }
  const std::int64_t last = kBlock - 1;
  if (bytes.size == kBlock && base + last >= searched && IsBlankByte(bytes.data[last]))
    TakeRun(RunAround(base + last, bytes.data[last], block), block, verdict);
}

bool BlockRule::IsDamage(const Run& run) const {
  return run.end - run.start >= kBlankStretchMin &&
         run.end <= lastBlock_ * kBlock + kSequenceOffset;
}

void BlockRule::TakeRun(const Run& run, std::int64_t block, BlockVerdict& verdict) {
  if (!IsDamage(run))
    return;
  verdict.damaged |= RecordsTouched(run.start, run.end, block);
  if (run.startKnown && run.start >= block * kBlock) {
    assert(begunCount_ < static_cast<int>(begun_.size()));
    begun_[static_cast<std::size_t>(begunCount_++)] = StretchOf(run);
  }
}

// The run of `byte` around data byte `at`, measured back to a floor 512 bytes before the block
// (far enough to tell a stretch that began before it) and on to the last block's sequence
// number (far enough to tell damage from the end of the data).
BlockRule::Run BlockRule::RunAround(std::int64_t at, std::uint8_t byte, std::int64_t block) {
  const std::int64_t base = block * kBlock;
  if (memo_.valid && memo_.byte == byte && memo_.start <= at && at < memo_.end &&
      (memo_.startKnown || memo_.start < base)) {
    return memo_;
  }
  const std::int64_t floor = std::max<std::int64_t>(0, base - kBlankStretchMin);
  const std::int64_t ceiling = lastBlock_ * kBlock + kSequenceOffset + 1;
  Run run;
  run.byte = byte;
  run.valid = true;

  std::int64_t start = at;
  while (start > floor) {
    const std::int64_t k = (start - 1) / kBlock;
    const Bytes bytes = ScannedBytesOf(k);
    const std::int64_t lowest = std::max<std::int64_t>(floor - k * kBlock, 0);
    std::int64_t j = start - 1 - k * kBlock;
    while (j >= lowest && j < bytes.size && bytes.data[j] == byte)
      --j;
    start = k * kBlock + j + 1;
    if (j >= lowest)
      break;  // another byte
  }
  run.start = start;
  run.startKnown = start > floor || floor == 0;

  std::int64_t end = at + 1;
  const std::uint8_t* const blank = byte == 0 ? kZeros.data() : kOnes.data();
  while (end < ceiling) {
    const std::int64_t k = end / kBlock;
    const Bytes bytes = ScannedBytesOf(k);
    const std::int64_t highest = std::min(bytes.size, ceiling - k * kBlock);
    std::int64_t j = end - k * kBlock;
    if (j == 0 && highest == kBlock && std::memcmp(bytes.data, blank, kBlock) == 0) {
      end += kBlock;
      continue;
    }
    while (j < highest && bytes.data[j] == byte)
      ++j;
    end = k * kBlock + j;
    if (j < kBlock)
      break;  // another byte, the ceiling or the end of the file
  }
  run.end = end;
  memo_ = run;
  return run;
}

varnex::DamagedStretch BlockRule::StretchOf(const Run& run) const {
  varnex::DamagedStretch stretch;
  stretch.firstBlock = run.start / kBlock;
  const std::int64_t lastByte = run.end - 1;
  stretch.lastBlock = lastByte / kBlock - (lastByte % kBlock < kHeader ? 1 : 0);
  stretch.offset = BlockOffset(headerOffset_, blockExtra_, stretch.firstBlock) + run.start % kBlock;
  const auto take = [&](std::int64_t block) {
    const int touched = std::popcount(RecordsTouched(run.start, run.end, block));
    if (touched == kRecordsPerBlock)
      ++stretch.blankBlocks;
    else
      stretch.blankRecords += touched;
  };
  take(stretch.firstBlock);
  if (stretch.lastBlock > stretch.firstBlock) {
    // The blocks between lie in the stretch whole.
    stretch.blankBlocks += stretch.lastBlock - stretch.firstBlock - 1;
    take(stretch.lastBlock);
  }
  return stretch;
}

BlockRule::Bytes BlockRule::ScannedBytesOf(std::int64_t block) {
  const std::int64_t start = BlockOffset(headerOffset_, blockExtra_, block);
  const std::int64_t size = std::clamp<std::int64_t>(size_ - start, 0, kBlock);
  if (start >= dataEnd_)
    return {kZeros.data(), size};
  if (const std::uint8_t* bytes = input_.Peek(start + 1, size))
    return {bytes, size};
  if (start < scanStart_ || start + size > scanStart_ + scanLength_) {
    scan_.resize(static_cast<std::size_t>(kScanPiece));
    scanStart_ = start;
    scanLength_ = std::min(kScanPiece, size_ - start);
    input_.ReadScattered(start + 1, scan_.data(), static_cast<std::size_t>(scanLength_));
  }
  return {scan_.data() + (start - scanStart_), size};
}

}  // namespace Modmain
