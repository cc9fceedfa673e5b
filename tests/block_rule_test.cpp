// The block rule over small damaged copies, block by block, in both layouts: which blocks are
// data, which damage is skipped and which records of a block it touches, the stretches it
// counts (each once, in the block it begins in), and where the data ends. The blank bytes are
// laid over the blocks' bytes only, so the gaps between blocks keep their bytes and show that
// they play no part.
#include "detail/block_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using Modmain::BlockKind;
using Modmain::BlockRule;
using Modmain::BlockVerdict;
using varnex::DamagedStretch;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailBlockOffset;

// 442 calls and the end-of-data record: blocks 0-8 full, block 9 (the last) with 11 records
// and 37 filler records.
constexpr std::int64_t kBlocks = 10;
std::string SoundFile(bool withPrefix) {
  std::vector<CallRecordSpec> records(9 * 48 + 10);
  records.push_back(CallRecordSpec::EndOfData());
  varnex::switch_files::DetailFileSpec spec;
  spec.withPrefix = withPrefix;
  return varnex::switch_files::BuildDetailFile(spec, records);
}

// Blank bytes over the blocks' bytes: `length` of them from byte `byte` of block `block` on,
// block after block, the gaps between blocks left as they are.
struct Blank {
  std::int64_t block;
  std::int64_t byte;
  std::int64_t length;
  std::uint8_t fill = 0x00;
};
std::string Damaged(std::string file, bool withPrefix, const std::vector<Blank>& blanks) {
  for (const Blank& blank : blanks) {
    std::int64_t at = blank.block * 2048 + blank.byte;  // in the blocks laid end to end
    for (std::int64_t left = blank.length; left > 0;) {
      const std::int64_t inBlock = std::min(left, 2048 - at % 2048);
      file = varnex::switch_files::WithBlankBytes(
          file, DetailBlockOffset(withPrefix, at / 2048) + at % 2048, inBlock, blank.fill);
      at += inBlock;
      left -= inBlock;
    }
  }
  return file;
}

// The records first to last, as the bits of a verdict.
std::uint64_t Records(int first, int last) {
  std::uint64_t bits = 0;
  for (int r = first; r <= last; ++r)
    bits |= std::uint64_t{1} << r;
  return bits;
}

struct Seen {
  BlockKind kind;
  std::uint64_t damaged;
  std::vector<DamagedStretch> begun;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& seen, std::ostream* os) {
  *os << "kind " << static_cast<int>(seen.kind) << ", damaged " << std::hex << seen.damaged
      << std::dec;
  for (const DamagedStretch& s : seen.begun) {
    *os << ", stretch " << s.firstBlock << "-" << s.lastBlock << " at " << s.offset << " ("
        << s.blankBlocks << " blocks, " << s.blankRecords << " records)";
  }
}

struct RuleCase {
  const char* name;
  std::vector<Blank> blanks;
  // The verdicts of the blocks that are not plain data, by block; the stretches as they begin
  // (offsets relative to their block's start).
  struct Expected {
    std::int64_t block;
    BlockKind kind;
    std::uint64_t damaged;
    std::vector<DamagedStretch> begun;
  };
  std::vector<Expected> expected;
};

// A stretch beginning at byte `byte` of block `first`.
DamagedStretch Stretch(std::int64_t first, std::int64_t last, std::int64_t byte,
                       std::int64_t blankBlocks, std::int64_t blankRecords) {
  return {first, last, byte, blankBlocks, blankRecords};
}

const RuleCase kCases[] = {
    {"SoundFile", {}, {}},
    // 16 KiB at block 3 in the copy, blocks 3-4 whole and all records of block 5 touched.
    {"HoleOfWholeBlocks",
     {{3, 0, 2 * 2048 + 2020}},
     {{3, BlockKind::Skipped, Records(0, 47), {Stretch(3, 5, 0, 3, 0)}},
      {4, BlockKind::Skipped, Records(0, 47), {}},
      {5, BlockKind::Skipped, Records(0, 47), {}}}},
    // From byte 1000 of block 2 (inside record 23) to byte 968 of block 4 (inside record 22).
    {"HoleInsideABlock",
     {{2, 1000, 1048 + 2048 + 968}},
     {{2, BlockKind::Data, Records(23, 47), {Stretch(2, 4, 1000, 1, 48)}},
      {3, BlockKind::Skipped, Records(0, 47), {}},
      {4, BlockKind::Data, Records(0, 22), {}}}},
    {"FFRun",
     {{3, 0, 2 * 2048 + 2020, 0xFF}},
     {{3, BlockKind::Skipped, Records(0, 47), {Stretch(3, 5, 0, 3, 0)}},
      {4, BlockKind::Skipped, Records(0, 47), {}},
      {5, BlockKind::Skipped, Records(0, 47), {}}}},
    // From the start of record 1: the bytes around the run are not zero.
    {"RunOf511BytesIsNoDamage", {{2, 74, 511}}, {}},
    {"RunOf512BytesIsDamage",
     {{2, 74, 512}},
     {{2, BlockKind::Data, Records(1, 13), {Stretch(2, 2, 74, 0, 13)}}}},
    // The last record of block 4 and the first 14 of block 5: the block's last byte tells.
    {"RunIntoTheNextBlock",
     {{4, 2006, 42 + 600}},
     {{4, BlockKind::Data, Records(47, 47), {Stretch(4, 5, 2006, 0, 15)}},
      {5, BlockKind::Data, Records(0, 13), {}}}},
    {"TwoStretchesInOneBlock",
     {{6, 74, 600}, {6, 74 + 42 * 20, 600}},
     {{6,
       BlockKind::Data,
       Records(1, 15) | Records(21, 35),
       {Stretch(6, 6, 74, 0, 15), Stretch(6, 6, 74 + 42 * 20, 0, 15)}}}},
    // Zeros up to the last block's sequence number: the end of the data, read as always.
    {"RunReachingTheLastBlock", {{8, 32, 2016 + 10}}, {}},
    {"BlankBlockReachingTheLastBlock", {{8, 0, 2048 + 10}}, {{8, BlockKind::End, 0, {}}}},
    // The last block's filler records (37 × 42 bytes of FF) lie after the end-of-data record.
    {"ZerosInTheLastBlock", {{9, 32 + 42 * 11, 2016 - 42 * 11}}, {}},
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Seen> Verdicts(const std::string& path, bool withPrefix,
                           const std::vector<std::int64_t>& order) {
  varnex::InputReader input;
  EXPECT_TRUE(input.Open(path).ok());
  BlockRule rule(input, withPrefix ? 928 : 0, withPrefix ? 4 : 0, input.size(), kBlocks - 1);
  std::vector<Seen> seen(static_cast<std::size_t>(kBlocks));
  for (const std::int64_t block : order) {
    const BlockVerdict verdict = rule.Verdict(block);
    Seen& one = seen[static_cast<std::size_t>(block)];
    one = {verdict.kind, verdict.damaged, {}};
    for (int i = 0; i < verdict.stretchesBegun; ++i)
      one.begun.push_back(rule.Begun(i));
  }
  EXPECT_TRUE(input.error().ok());
  return seen;
}

class BlockRuleTest : public ::testing::TestWithParam<std::tuple<bool, RuleCase>> {};

TEST_P(BlockRuleTest, TellsDataDamageAndTheEnd) {
  const bool withPrefix = std::get<0>(GetParam());
  const RuleCase& c = std::get<1>(GetParam());
  varnex::testing::TempDir dir;
  const std::string path = dir.File("file0001.dat");
  varnex::testing::WriteFileBytes(path, Damaged(SoundFile(withPrefix), withPrefix, c.blanks));

  std::vector<Seen> expected(static_cast<std::size_t>(kBlocks), Seen{BlockKind::Data, 0, {}});
  for (const RuleCase::Expected& e : c.expected) {
    Seen& one = expected[static_cast<std::size_t>(e.block)];
    one = {e.kind, e.damaged, e.begun};
    for (DamagedStretch& stretch : one.begun)
      stretch.offset += DetailBlockOffset(withPrefix, stretch.firstBlock);
  }
  std::vector<std::int64_t> forward(static_cast<std::size_t>(kBlocks));
  for (std::int64_t k = 0; k < kBlocks; ++k)
    forward[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(Verdicts(path, withPrefix, forward), expected);
  // Walkers that start anywhere agree: the verdicts depend on the file alone.
  std::vector<std::int64_t> backward(forward.rbegin(), forward.rend());
  EXPECT_EQ(Verdicts(path, withPrefix, backward), expected);
  const std::vector<std::int64_t> scattered = {5, 2, 9, 0, 7, 3, 3, 8, 1, 6, 4};
  EXPECT_EQ(Verdicts(path, withPrefix, scattered), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockRuleTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Prefix_" : "Bare_") +
                                  std::get<1>(info.param).name;
                         });

// While the blocks are counted no stretch is damage: a verdict tells a wholly blank block (the
// end) from any other.
TEST(BlockRule, WhileCountingTellsOnlyBlankBlocks) {
  const std::string file =
      Damaged(SoundFile(true), true, {{2, 0, 2048}, {4, 0, 2048, 0xFF}, {6, 32, 2016}});
  varnex::testing::TempDir dir;
  const std::string path = dir.File("file0001.dat");
  varnex::testing::WriteFileBytes(path, file);
  varnex::InputReader input;
  ASSERT_TRUE(input.Open(path).ok());
  BlockRule rule(input, 928, 4, input.size(), BlockRule::kCounting);
  for (std::int64_t block = 0; block < kBlocks; ++block) {
    const BlockVerdict verdict = rule.Verdict(block);
    EXPECT_EQ(verdict.kind, block == 2 || block == 4 ? BlockKind::End : BlockKind::Data) << block;
    EXPECT_EQ(verdict.damaged, 0u) << block;
  }
  // A block past the end of the file has no bytes: it is blank.
  EXPECT_EQ(rule.Verdict(kBlocks).kind, BlockKind::End);
}

}  // namespace
