// The block count: every block from block 0 to the last block of the file that continues
// block 0's run of sequence numbers, in both layouts (928-byte prefix with 4-byte gaps, and
// bare blocks).
#include "detail/block_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "port/system_calls.h"
#include "support/recording_port.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::DetailFileSpec;
using varnex::testing::TempDir;
using varnex::testing::TestBench;
using varnex::testing::WriteFileBytes;

std::string Six(std::int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(value % 1000000));
  return text;
}

struct Layout {
  bool withPrefix;
  int headerOffset;
  int blockExtra;
};
constexpr Layout kWithPrefix{true, 928, 4};
constexpr Layout kBare{false, 0, 0};

struct ProbeCase {
  const char* name;
  std::int64_t blocks;
  std::uint32_t firstSequence;
  // Sequence number of block k >= 1; empty: the run continues throughout.
  std::function<std::string(std::int64_t)> sequenceOf;
  // Bytes kept of the last block; -1: all of it.
  int lastBlockBytes;
  std::int64_t expected;
};

std::function<std::string(std::int64_t)> RunThenForeign(std::uint32_t first,
                                                        std::int64_t runLength) {
  return [first, runLength](std::int64_t k) {
    return k < runLength ? Six(first + k) : Six(700000 + 3 * k);
  };
}

const ProbeCase kProbeCases[] = {
    {"OneBlock", 1, 1, {}, -1, 1},
    {"FiveBlocks", 5, 1, {}, -1, 5},
    {"ElevenBlocks", 11, 1, {}, -1, 11},
    {"TwelveBlocks", 12, 1, {}, -1, 12},
    {"FourThousandNinetyFive", 4095, 1, {}, -1, 4095},
    {"EightThousandOneNinetyOne", 8191, 1, {}, -1, 8191},
    {"HundredThenFiftyForeign", 150, 1, RunThenForeign(1, 100), -1, 100},
    {"FiveThenOneForeign", 6, 1, RunThenForeign(1, 5), -1, 5},
    {"OnlyBlockZeroInRun", 4, 40, RunThenForeign(40, 1), -1, 1},
    {"WrapThroughZero", 30, 999990, {}, -1, 30},
    {"WrapThenForeign", 35, 999990, RunThenForeign(999990, 30), -1, 30},
    {"DamagedNumbersInsideRun", 20, 1,
     [](std::int64_t k) { return k == 5   ? "12A456"
                                 : k == 9 ? "999999"
                                          : Six(1 + k); }, -1, 20},
    // A block is in the file when its three sequence bytes are.
    {"LastBlockCutAfterItsNumber", 6, 1, {}, 5, 6},
    {"LastBlockCutInsideItsNumber", 6, 1, {}, 4, 5},
    {"BlockZeroCutInsideItsNumber", 1, 1, {}, 4, 0},
    {"NothingOfBlockZero", 1, 1, {}, 0, 0},
};

void PrintTo(const Layout& layout, std::ostream* os) {
  *os << (layout.withPrefix ? "prefix" : "bare");
}
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name;
}

// The block count of a file of `bytes` in `layout`; -1 when the count fails.
std::int64_t CountOf(const std::string& bytes, const Layout& layout) {
  TempDir dir;
  TestBench bench;
  bench.state.inputPath = dir.File("file0001.dat");
  WriteFileBytes(bench.state.inputPath, bytes);
  bench.state.headerOffset = layout.headerOffset;
  bench.state.blockExtra = layout.blockExtra;
  std::int64_t count = -1;
  const varnex::Status status = Modmain::ProbeBlockCount(bench.state, count);
  EXPECT_TRUE(status.ok()) << status.reason();
  return status.ok() ? count : -1;
}

class BlockProbeTest : public ::testing::TestWithParam<std::tuple<Layout, ProbeCase>> {};

TEST_P(BlockProbeTest, CountsEveryBlockOfTheRun) {
  const Layout& layout = std::get<0>(GetParam());
  const ProbeCase& c = std::get<1>(GetParam());
  DetailFileSpec spec;
  spec.withPrefix = layout.withPrefix;
  spec.firstSequence = c.firstSequence;
  spec.minimumBlocks = c.blocks;
  if (c.sequenceOf)
    spec.sequenceOf = [&c](std::int64_t k) {
      return k == 0 ? Six(c.firstSequence) : c.sequenceOf(k);
    };
  std::string bytes = BuildDetailFile(spec, {});
  const std::int64_t stride = 2048 + layout.blockExtra;
  ASSERT_EQ(static_cast<std::int64_t>(bytes.size()),
            layout.headerOffset + c.blocks * stride - layout.blockExtra);
  if (c.lastBlockBytes >= 0) {
    bytes.resize(
        static_cast<std::size_t>(layout.headerOffset + (c.blocks - 1) * stride + c.lastBlockBytes));
  }
  EXPECT_EQ(CountOf(bytes, layout), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockProbeTest,
                         ::testing::Combine(::testing::Values(kWithPrefix, kBare),
                                            ::testing::ValuesIn(kProbeCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).withPrefix ? "Prefix_"
                                                                                 : "Bare_") +
                                  std::get<1>(info.param).name;
                         });

// A file of more than a million blocks passes through 999999 to 0 more than once. The file is
// sparse: only block 0 and the last block carry their numbers, the blocks between read as
// zeros, and the count still reaches the last block.
TEST(BlockProbe, RunWrappingManyTimesIsCountedInFull) {
  for (const Layout layout : {kWithPrefix, kBare}) {
    constexpr std::int64_t kBlocks = 2'300'007;
    const std::int64_t stride = 2048 + layout.blockExtra;
    TempDir dir;
    const std::string path = dir.File("big.dat");
    DetailFileSpec spec;
    spec.withPrefix = layout.withPrefix;
    spec.firstSequence = 999998;
    spec.minimumBlocks = 1;
    const std::string head = BuildDetailFile(spec, {});  // block 0 alone
    const std::string last = varnex::switch_files::BytesOfHex("C6C4" + Six(999998 + kBlocks - 1));
    const std::int64_t lastStart = layout.headerOffset + (kBlocks - 1) * stride;
    if (varnex::testing::WriteSparseFile(path, lastStart + 2048, {{0, head}, {lastStart, last}}) ==
        varnex::testing::Sparse::NotSupported)
      GTEST_SKIP() << varnex::testing::kNoSparseFiles;

    TestBench bench;
    bench.state.inputPath = path;
    bench.state.headerOffset = layout.headerOffset;
    bench.state.blockExtra = layout.blockExtra;
    std::int64_t count = -1;
    ASSERT_TRUE(Modmain::ProbeBlockCount(bench.state, count).ok());
    EXPECT_EQ(count, kBlocks);
  }
}

TEST(BlockProbe, EmptyOrMissingFileInAnExistingFolderGivesNoBlock) {
  TempDir dir;
  TestBench bench;
  bench.state.headerOffset = 928;
  bench.state.blockExtra = 4;
  for (const std::string& path : {dir.File("missing.dat"), dir.File("empty.dat")}) {
    if (path == dir.File("empty.dat"))
      WriteFileBytes(path, "");
    bench.state.inputPath = path;
    std::int64_t count = -1;
    ASSERT_TRUE(Modmain::ProbeBlockCount(bench.state, count).ok());
    EXPECT_EQ(count, 0) << path;
  }
}

TEST(BlockProbe, InputThatCannotBeOpenedIsAFailureNamingIt) {
  TempDir dir;
  TestBench bench;
  for (const std::string& path : {dir.File("no-folder/file0001.dat"), dir.path().string()}) {
    bench.state.inputPath = path;
    std::int64_t count = -1;
    const varnex::Status status = Modmain::ProbeBlockCount(bench.state, count);
    EXPECT_FALSE(status.ok()) << path;
    EXPECT_EQ(status.path(), path);
    EXPECT_EQ(count, 0);
  }
}

TEST(BlockProbe, SequenceNumberOfABlockReadsItsThreeBcdBytes) {
  DetailFileSpec spec;
  spec.sequenceOf = [](std::int64_t k) {
    return k == 0 ? std::string("000042") : k == 1 ? "123456" : "1E9999";
  };
  spec.minimumBlocks = 3;
  TempDir dir;
  const std::string path = dir.File("file0001.dat");
  WriteFileBytes(path, BuildDetailFile(spec, {}));
  varnex::InputReader input;
  ASSERT_TRUE(input.Open(path).ok());
  EXPECT_EQ(Modmain::BlockSequenceNumber(input, 928, 4, 0), 42.0);
  EXPECT_EQ(Modmain::BlockSequenceNumber(input, 928, 4, 1), 123456.0);
  EXPECT_EQ(Modmain::BlockSequenceNumber(input, 928, 4, 2), std::nullopt);  // exponent too large
  EXPECT_EQ(Modmain::BlockSequenceNumber(input, 928, 4, 3), 0.0);           // past the end
}

// Reads of the probe, counted by a hook of the reader's system call.
int probeReads = 0;
std::int64_t probeBytes = 0;
varnex::port::NativeSize CountingPread(varnex::port::NativeHandle fd, void* buffer,
                                       std::size_t count, varnex::port::NativeOffset offset) {
  ++probeReads;
  probeBytes += static_cast<std::int64_t>(count);
  return varnex::port::NativePread(fd, buffer, count, offset);
}

// A blank tail (zeros or FF, dense or a hole of a sparse file) is no data: the count is the
// run's blocks before it, also where the run's next number is 000000 as a zero block's is, and
// a tail of any length costs a few dozen reads of at most a block each.
TEST(BlockProbe, BlankTailIsNoDataAndCostsFewReads) {
  struct Case {
    const char* name;
    std::uint32_t firstSequence;
    char pad;
    std::int64_t tailBlocks;
    bool sparse;
  };
  const Case cases[] = {
      {"zeros", 1, '\0', 20000, false},
      {"FF", 1, '\xFF', 20000, false},
      {"zeros numbered as the run's next", 999990, '\0', 300, false},
      {"hole", 1, '\0', 5'000'000, true},
      {"one blank block", 1, '\0', 1, false},
  };
  for (const Layout layout : {kWithPrefix, kBare}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (layout.withPrefix ? ", prefix" : ", bare"));
      DetailFileSpec spec;
      spec.withPrefix = layout.withPrefix;
      spec.firstSequence = c.firstSequence;
      spec.minimumBlocks = 10;
      std::string bytes = BuildDetailFile(spec, {});
      const std::int64_t stride = 2048 + layout.blockExtra;
      bytes.resize(static_cast<std::size_t>(layout.headerOffset + 10 * stride));
      TempDir dir;
      const std::string path = dir.File("file0001.dat");
      if (c.sparse) {
        WriteFileBytes(path, bytes);
        std::filesystem::resize_file(path, bytes.size() + c.tailBlocks * stride);
      } else {
        WriteFileBytes(path,
                       bytes + std::string(static_cast<std::size_t>(c.tailBlocks * stride), c.pad));
      }
      TestBench bench;
      bench.state.inputPath = path;
      bench.state.headerOffset = layout.headerOffset;
      bench.state.blockExtra = layout.blockExtra;
      probeReads = 0;
      probeBytes = 0;
      varnex::port::systemCalls.pread = &CountingPread;
      std::int64_t count = -1;
      const varnex::Status status = Modmain::ProbeBlockCount(bench.state, count);
      varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
      ASSERT_TRUE(status.ok()) << status.reason();
      EXPECT_EQ(count, 10);
      EXPECT_LT(probeReads, 120);
      EXPECT_LE(probeBytes, std::int64_t{probeReads} * 2048);
    }
  }
}

// A hole inside the run (blank blocks where a copy met a bad sector) leaves the count as it is:
// the count ends at the last block that carries its number, and the walk skips the hole.
TEST(BlockProbe, HoleInsideTheRunKeepsTheCount) {
  for (const Layout layout : {kWithPrefix, kBare}) {
    DetailFileSpec spec;
    spec.withPrefix = layout.withPrefix;
    spec.minimumBlocks = 40;
    const std::int64_t stride = 2048 + layout.blockExtra;
    const std::string bytes = varnex::switch_files::WithBlankBytes(
        BuildDetailFile(spec, {}), varnex::switch_files::DetailBlockOffset(layout.withPrefix, 10),
        10 * stride);
    EXPECT_EQ(CountOf(bytes, layout), 40) << (layout.withPrefix ? "prefix" : "bare");
  }
}

// The count reads nothing at or past the size the run took, though the file has grown since.
TEST(BlockProbe, ReadsNothingPastTheSizeTheRunTook) {
  DetailFileSpec spec;
  spec.minimumBlocks = 30;
  const std::string bytes = BuildDetailFile(spec, {});
  TempDir dir;
  TestBench bench;
  bench.state.inputPath = dir.File("file0001.dat");
  WriteFileBytes(bench.state.inputPath, bytes);
  bench.state.headerOffset = 928;
  bench.state.blockExtra = 4;
  std::int64_t count = -1;
  ASSERT_TRUE(Modmain::ProbeBlockCount(bench.state, count, 928 + 12 * 2052 + 5).ok());
  EXPECT_EQ(count, 13);
}

}  // namespace
