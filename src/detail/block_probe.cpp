#include "detail/block_probe.h"

#include <algorithm>
#include <cstring>

#include "core/field_codecs.h"
#include "detail/block_rule.h"
#include "label/file_label.h"

namespace Modmain {
namespace {

constexpr std::int64_t kSequenceModulus = 1000000;

// The 1-based position of the first sequence-number byte of block k.
std::int64_t SequencePosition(int headerOffset, int blockExtra, std::int64_t block) {
  return BlockOffset(headerOffset, blockExtra, block) + kSequenceOffset + 1;
}

// The three sequence bytes as six BCD digits.
std::optional<double> SequenceNumberOf(const std::uint8_t (&bytes)[kSequenceBytes]) {
  std::string digits;  // six characters: no heap
  varnex::AppendHex(digits, bytes, kSequenceBytes);
  return varnex::BcdToNumber(digits);
}

// The blocks of one probe: where they lie, what of the file may be read, their numbers, and the
// block rule, which tells a blank block.
class ProbeBlocks {
 public:
  ProbeBlocks(varnex::InputReader& input, const varnex::RunState& state, std::int64_t sizeLimit)
      : input_(input),
        offset_(state.headerOffset),
        extra_(state.blockExtra),
        size_(std::min(input.size(), sizeLimit)),
        rule_(input, offset_, extra_, size_, BlockRule::kCounting) {}

  // The last block whose sequence bytes lie in the readable part of the file; -1 for none.
  std::int64_t LastInFile() const {
    const std::int64_t firstSequenceEnd =
        BlockOffset(offset_, extra_, 0) + kSequenceOffset + kSequenceBytes;
    if (size_ < firstSequenceEnd)
      return -1;
    return (size_ - firstSequenceEnd) / (varnex::kBlockSize + extra_);
  }

  std::optional<double> Sequence(std::int64_t block) {
    std::uint8_t bytes[kSequenceBytes] = {};
    input_.ReadScattered(SequencePosition(offset_, extra_, block), bytes, kSequenceBytes);
    return SequenceNumberOf(bytes);
  }

  // Wholly blank: no data, the end (a hole of a sparse file is blank without being read).
  bool Blank(std::int64_t block) { return rule_.Verdict(block).kind == BlockKind::End; }

  bool Failed() const { return !input_.error().ok(); }

 private:
  varnex::InputReader& input_;
  int offset_;
  int extra_;
  std::int64_t size_;
  BlockRule rule_;
};

// The first block of the blank stretch that ends at block `last`: back in doubling steps while
// the blocks are blank, then halving between the last blank block and the first that is not.
// Block 0 holds the label, so it is never blank.
std::int64_t FirstBlankBlock(ProbeBlocks& blocks, std::int64_t last) {
  std::int64_t blank = last;
  std::int64_t notBlank = 0;
  for (std::int64_t step = 1; blank - step >= 1; step *= 2) {
    if (!blocks.Blank(blank - step)) {
      notBlank = blank - step;
      break;
    }
    blank -= step;
  }
  while (blank - notBlank > 1) {
    const std::int64_t middle = notBlank + (blank - notBlank) / 2;
    if (blocks.Blank(middle))
      blank = middle;
    else
      notBlank = middle;
  }
  return blank;
}

// A number of 00 00 00 or FF FF FF may be that of a blank block.
bool MayBeBlank(std::optional<double> number) {
  return number && *number == 0;
}

}  // namespace

std::optional<double> BlockSequenceNumber(varnex::InputReader& input, int headerOffset,
                                          int blockExtra, std::int64_t block) {
  std::uint8_t bytes[kSequenceBytes] = {};
  input.Read(SequencePosition(headerOffset, blockExtra, block), bytes, kSequenceBytes);
  return SequenceNumberOf(bytes);
}

// The count runs from block 0 to the last block in the file whose number continues block 0's
// run (block k continues it when its number is block 0's plus k, modulo 1000000) and that is not
// blank. Walking back from the last block whose sequence bytes are in the file, a file that ends
// in its own run costs one read; a foreign tail costs one read per foreign block, a blank tail a
// few dozen. Damaged numbers inside the run play no part.
varnex::Status ProbeBlockCount(const varnex::RunState& state, std::int64_t& blockCount,
                               std::int64_t sizeLimit) {
  blockCount = 0;
  varnex::InputReader input;
  varnex::Status opened = input.Open(state.inputPath);
  if (!opened.ok())
    return opened;
  ProbeBlocks blocks(input, state, sizeLimit);
  const std::int64_t lastInFile = blocks.LastInFile();
  if (lastInFile < 0)
    return varnex::Status::Ok();

  const std::optional<double> first = blocks.Sequence(0);
  if (blocks.Failed())
    return input.error();
  // A block 0 whose number is no sequence number starts no run that another block continues.
  const bool runKnown = first && *first >= 0 && *first < kSequenceModulus &&
                        *first == static_cast<double>(static_cast<std::int64_t>(*first));
  if (runKnown) {
    const std::int64_t firstNumber = static_cast<std::int64_t>(*first);
    std::int64_t block = lastInFile;
    while (block >= 1) {
      const std::optional<double> current = blocks.Sequence(block);
      const bool blank = MayBeBlank(current) && blocks.Blank(block);
      if (blocks.Failed())
        return input.error();
      if (blank) {
        block = FirstBlankBlock(blocks, block) - 1;
        if (blocks.Failed())
          return input.error();
        continue;
      }
      const auto expected = static_cast<double>((firstNumber + block) % kSequenceModulus);
      if (current && *current == expected) {
        blockCount = block + 1;
        return varnex::Status::Ok();
      }
      --block;
    }
  }
  blockCount = 1;
  return varnex::Status::Ok();
}

}  // namespace Modmain
