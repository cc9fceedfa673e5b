#include "detail/block_probe.h"

#include "core/field_codecs.h"
#include "label/file_label.h"

namespace Modmain {
namespace {

constexpr std::int64_t kSequenceModulus = 1000000;
constexpr std::int64_t kSequenceBytes = 3;

// The 1-based file position of the first sequence-number byte of block k.
std::int64_t SequencePosition(int headerOffset, int blockExtra, std::int64_t block) {
  return headerOffset + 3 + block * (varnex::kBlockSize + blockExtra);
}

}  // namespace

std::optional<double> BlockSequenceNumber(varnex::InputReader& input, int headerOffset,
                                          int blockExtra, std::int64_t block) {
  std::uint8_t bytes[kSequenceBytes] = {};
  input.Read(SequencePosition(headerOffset, blockExtra, block), bytes, kSequenceBytes);
  std::string digits;  // six characters: no heap
  varnex::AppendHex(digits, bytes, kSequenceBytes);
  return varnex::BcdToNumber(digits);
}

// The count runs from block 0 to the last block in the file whose number continues block 0's
// run (block k continues it when its number is block 0's plus k, modulo 1000000). Walking back
// from the last block whose sequence bytes are in the file, a file that ends in its own run
// costs one read; a foreign tail costs one read per foreign block. Damaged numbers inside the
// run play no part.
varnex::Status ProbeBlockCount(const varnex::RunState& state, std::int64_t& blockCount) {
  blockCount = 0;
  varnex::InputReader input;
  varnex::Status opened = input.Open(state.inputPath);
  if (!opened.ok())
    return opened;

  const int offset = state.headerOffset;
  const int extra = state.blockExtra;
  if (!input.Holds(SequencePosition(offset, extra, 0), kSequenceBytes))
    return varnex::Status::Ok();

  const std::int64_t stride = varnex::kBlockSize + extra;
  const std::int64_t lastInFile =
      (input.size() - SequencePosition(offset, extra, 0) - (kSequenceBytes - 1)) / stride;

  const std::optional<double> first = BlockSequenceNumber(input, offset, extra, 0);
  if (!input.error().ok())
    return input.error();
  // A block 0 whose number is no sequence number starts no run that another block continues.
  const bool runKnown = first && *first >= 0 && *first < kSequenceModulus &&
                        *first == static_cast<double>(static_cast<std::int64_t>(*first));
  if (runKnown) {
    const std::int64_t firstNumber = static_cast<std::int64_t>(*first);
    for (std::int64_t block = lastInFile; block >= 1; --block) {
      const std::optional<double> current = BlockSequenceNumber(input, offset, extra, block);
      if (!input.error().ok())
        return input.error();
      const auto expected = static_cast<double>((firstNumber + block) % kSequenceModulus);
      if (current && *current == expected) {
        blockCount = block + 1;
        return varnex::Status::Ok();
      }
    }
  }
  blockCount = 1;
  return varnex::Status::Ok();
}

}  // namespace Modmain
