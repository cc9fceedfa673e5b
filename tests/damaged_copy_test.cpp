// Copies of a switch file with a bad sector, end to end through varnex-cli: a run of zero bytes
// (or FF) where the sector was. The calls after the hole are converted, those the hole touches
// are neither invented nor lost without a word: each input's one WARNING says where and how much,
// the --summary line counts the blocks skipped, the exit status is 3, and the manifest of a
// Multi File run lists every damaged stretch. A broken sequence number alone costs nothing, and
// the copy on the disk with a real hole (punched where the file system can) converts as the same
// bytes do.
#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/guarded_cli.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::DetailFileSpec;
using switch_files::WithBlankBytes;
using testing::CallsFile;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::SimpleCall;
using testing::TempDir;
using testing::WithoutSeconds;
using testing::WriteFileBytes;

// Calls on 3 May, each from its own number.
std::vector<SimpleCall> Calls(int n) {
  std::vector<SimpleCall> calls;
  calls.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    calls.push_back({std::to_string(3000000 + i), "0123", "2005-5-3"});
  return calls;
}

// The delimited lines of the calls but those from `lost` on, `count` of them.
std::string LinesWithout(const std::vector<SimpleCall>& calls, std::size_t lost,
                         std::size_t count) {
  std::string lines;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (i < lost || i >= lost + count)
      lines += calls[i].Line(true);
  }
  return lines;
}

// 100,000 calls and the end-of-data record: 2084 blocks, block k at 928 + 2052 k.
const std::vector<SimpleCall>& HundredThousand() {
  static const std::vector<SimpleCall> calls = Calls(100000);
  return calls;
}
const std::string& HundredThousandFile() {
  static const std::string file = CallsFile(HundredThousand());
  return file;
}
constexpr std::int64_t kBlock1000 = 928 + 1000 * 2052;  // 2052928

std::string DamageWarning(const std::string& input, const std::string& what) {
  return "WARNING: " + input + ": " + what + "\n";
}

struct CopyCase {
  const char* name;
  std::function<std::string()> input;
  std::size_t lost;       // the first call not written
  std::size_t lostCount;  // and how many
  std::string warning;    // after "<input>: "; empty for none
  std::string counts;     // the --summary line after "Summary: 2084 blocks, "
  int exitCode;
};

std::string WithSequence(const std::string& number) {
  DetailFileSpec spec;
  spec.sequenceOf = [number](std::int64_t block) {
    return block == 500 ? number : std::to_string(1000001 + block).substr(1);
  };
  return CallsFile(HundredThousand(), spec);
}

const CopyCase kCopyCases[] = {
    {"16 KiB hole at block 1000",
     [] { return WithBlankBytes(HundredThousandFile(), kBlock1000, 16384); }, 48000, 384,
     "1 damaged stretches, 8 blocks, up to 384 calls missing; the first at blocks 1000-1007, "
     "offset 2052928",
     "99617 records read, 99616 lines written, 0 not selected, 0 blank, end-of-data record met, "
     "8 damaged blocks skipped",
     3},
    // From inside record 23 of block 1000 to inside record 22 of block 1008: 25 + 7 × 48 + 23.
    {"16 KiB hole 1000 bytes into block 1000",
     [] { return WithBlankBytes(HundredThousandFile(), kBlock1000 + 1000, 16384); }, 48023, 384,
     "1 damaged stretches, 9 blocks, up to 384 calls missing; the first at blocks 1000-1008, "
     "offset 2053928",
     "99617 records read, 99616 lines written, 0 not selected, 0 blank, end-of-data record met, "
     "7 damaged blocks skipped",
     3},
    {"16 KiB of FF at block 1000",
     [] { return WithBlankBytes(HundredThousandFile(), kBlock1000, 16384, 0xFF); }, 48000, 384,
     "1 damaged stretches, 8 blocks, up to 384 calls missing; the first at blocks 1000-1007, "
     "offset 2052928",
     "99617 records read, 99616 lines written, 0 not selected, 0 blank, end-of-data record met, "
     "8 damaged blocks skipped",
     3},
    {"flipped sequence number at block 500", [] { return WithSequence("9A0501"); }, 0, 0, "",
     "100001 records read, 100000 lines written, 0 not selected, 0 blank, end-of-data record met",
     0},
    {"blank sequence number at block 500", [] { return WithSequence("000000"); }, 0, 0, "",
     "100001 records read, 100000 lines written, 0 not selected, 0 blank, end-of-data record met",
     0},
};

ProgramResult Extract(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"extract"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return testing::RunGuarded(VARNEX_CLI_PATH, all);
}

// The output of `extract INPUT --single OUT --delimited --summary`.
std::string SingleFileOut(const std::string& input, const std::string& out, std::size_t lines,
                          const std::string& warning, const std::string& counts) {
  return testing::kDefaultBasicInfoRows + testing::SummaryLine(static_cast<long long>(lines)) +
         (warning.empty() ? "" : DamageWarning(input, warning)) + "Report Available in  " + out +
         "\n" + testing::kDefaultStatusLine + "Summary: 2084 blocks, " + counts + "\n";
}

TEST(DamagedCopy, CallsAfterAHoleAreConvertedAndTheHoleIsAccountedFor) {
  for (const CopyCase& c : kCopyCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = dir.File("file0001.dat");
    const std::string out = dir.File("out.txt");
    WriteFileBytes(input, c.input());

    const ProgramResult result = Extract({input, "--single", out, "--delimited", "--summary"});

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(WithoutSeconds(result.out),
              SingleFileOut(input, out, 100000 - c.lostCount, c.warning, c.counts));
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(ReadFileBytes(out) == LinesWithout(HundredThousand(), c.lost, c.lostCount))
        << "the lines differ";
  }
}

// Record by record: an all-zero call record is no call but damage, counted as a stretch of its
// own with its neighbours; in the last block the first one ends the data, its called number
// being zeros, as the zeros after the data always did.
TEST(DamagedCopy, ZeroRecordsAreDamageButInTheLastBlock) {
  const std::vector<SimpleCall> calls = Calls(300);  // blocks 0-6, the end record in block 6
  const std::string file = CallsFile(calls);
  // The file with the given records all zeros.
  const auto zeroed = [&file](std::vector<std::pair<std::int64_t, int>> records) {
    std::string bytes = file;
    for (const auto& [block, record] : records)
      bytes = WithBlankBytes(bytes, switch_files::DetailRecordOffset(true, block, record), 42);
    return bytes;
  };
  const struct {
    const char* name;
    std::string input;
    std::size_t lost;
    std::size_t lostCount;
    std::string warning;
    std::string summary;
    int exitCode;
  } cases[] = {
      {"one zero record", zeroed({{2, 5}}), 101, 1,
       "1 damaged stretches, 1 blocks, up to 1 calls missing; the first at blocks 2-2, offset " +
           std::to_string(switch_files::DetailRecordOffset(true, 2, 5)),
       "Summary: 7 blocks, 300 records read, 299 lines written, 0 not selected, 0 blank, "
       "end-of-data record met",
       3},
      {"two zero records across a block", zeroed({{3, 47}, {4, 0}}), 191, 2,
       "1 damaged stretches, 2 blocks, up to 2 calls missing; the first at blocks 3-4, offset " +
           std::to_string(switch_files::DetailRecordOffset(true, 3, 47)),
       "Summary: 7 blocks, 299 records read, 298 lines written, 0 not selected, 0 blank, "
       "end-of-data record met",
       3},
      {"a zero record in the last block", zeroed({{6, 5}}), 293, 7, "",
       "Summary: 7 blocks, 294 records read, 293 lines written, 0 not selected, 0 blank, "
       "end-of-data record met",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = dir.File("file0001.dat");
    const std::string out = dir.File("out.txt");
    WriteFileBytes(input, c.input);

    const ProgramResult result = Extract({input, "--single", out, "--delimited", "--summary"});

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(WithoutSeconds(result.out),
              testing::kDefaultBasicInfoRows +
                  testing::SummaryLine(static_cast<long long>(300 - c.lostCount)) +
                  (c.warning.empty() ? "" : DamageWarning(input, c.warning)) +
                  "Report Available in  " + out + "\n" + testing::kDefaultStatusLine + c.summary +
                  "\n");
    EXPECT_EQ(ReadFileBytes(out), LinesWithout(calls, c.lost, c.lostCount));
  }
}

// A Multi File run lists every damaged stretch in its manifest, with the input it is in, and
// the counts the --summary line gives; a merge lists those of every input.
TEST(DamagedCopy, ManifestListsEveryDamagedStretch) {
  const std::vector<SimpleCall> calls = Calls(3000);  // 63 blocks
  const std::string sound = CallsFile(calls);
  const std::string damaged =
      WithBlankBytes(WithBlankBytes(sound, switch_files::DetailBlockOffset(true, 20), 2052 + 2048),
                     switch_files::DetailRecordOffset(true, 40, 10) + 5, 600, 0xFF);
  TempDir dir;
  const std::string first = dir.File("file0001.dat");
  const std::string second = dir.File("file0002.dat");
  WriteFileBytes(first, sound);
  WriteFileBytes(second, damaged);
  const std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");

  const struct Listed {
    std::int64_t firstBlock, lastBlock, offset, blankBlocks, blankRecords, calls;
  } kListed[] = {
      {20, 21, switch_files::DetailBlockOffset(true, 20), 2, 0, 96},
      // From byte 5 of record 10 through byte 17 of record 24 (its bytes 15-17 are FF
      // already): records 10 to 24.
      {40, 40, switch_files::DetailRecordOffset(true, 40, 10) + 5, 0, 15, 15},
  };
  // The calls of the second input outside the two stretches.
  std::string secondLines;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if ((i < 20 * 48 || i >= 22 * 48) && (i < 40 * 48 + 10 || i > 40 * 48 + 24))
      secondLines += calls[i].Line(true);
  }
  const std::string warning =
      second +
      ": 2 damaged stretches, 3 blocks, up to 111 calls missing; the first at blocks "
      "20-21, offset " +
      std::to_string(switch_files::DetailBlockOffset(true, 20));

  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge" : "alone");
    const ProgramResult result = merge ? Extract({"--merge", "--delimited", first, second})
                                       : Extract({"--delimited", second});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.out.find("WARNING: " + warning + "\n"), std::string::npos) << result.out;

    const auto manifest =
        nlohmann::json::parse(ReadFileBytes(folder + "/" + std::string(kManifestName)));
    const auto& listed = manifest["damagedStretches"];
    ASSERT_EQ(listed.size(), 2u) << manifest.dump(1);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(listed[i]["input"], second);
      EXPECT_EQ(listed[i]["firstBlock"], kListed[i].firstBlock);
      EXPECT_EQ(listed[i]["lastBlock"], kListed[i].lastBlock);
      EXPECT_EQ(listed[i]["offset"], kListed[i].offset);
      EXPECT_EQ(listed[i]["blankBlocks"], kListed[i].blankBlocks);
      EXPECT_EQ(listed[i]["blankRecords"], kListed[i].blankRecords);
      EXPECT_EQ(listed[i]["calls"], kListed[i].calls);
    }
    const std::int64_t inputs = merge ? 2 : 1;
    EXPECT_EQ(manifest["counts"]["damagedBlocksSkipped"], 2);
    EXPECT_EQ(manifest["counts"]["damagedRecords"], 15);
    EXPECT_EQ(manifest["counts"]["linesWritten"], inputs * 3000 - 111);
    EXPECT_EQ(manifest["counts"]["recordsRead"], inputs * 3001 - 111);
    EXPECT_EQ(manifest["warnings"], nlohmann::json::array({warning}));
    EXPECT_TRUE(ReadFileBytes(folder + "/Det_05-5-3.txt") ==
                (merge ? LinesWithout(calls, 0, 0) : "") + secondLines)
        << "the lines differ";
    fs::remove_all(folder);
  }
}

#ifdef __linux__
// The copy with a real hole where the bad sector was, as `fallocate --punch-hole` makes it: it
// reads as zeros, and converts exactly as the same bytes written out do.
TEST(DamagedCopy, PunchedHoleConvertsAsItsZeros) {
  for (const std::int64_t at : {kBlock1000, kBlock1000 + 1000}) {
    SCOPED_TRACE("hole at " + std::to_string(at));
    TempDir dir;
    const std::string punched = dir.File("punched.dat");
    const std::string written = dir.File("written.dat");
    WriteFileBytes(punched, HundredThousandFile());
    WriteFileBytes(written, WithBlankBytes(HundredThousandFile(), at, 16384));
    const int fd = ::open(punched.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int punchedHole = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, 16384);
    const int error = errno;
    ::close(fd);
    if (punchedHole != 0)
      GTEST_SKIP() << "the file system here punches no holes: " << std::strerror(error);
    ASSERT_EQ(ReadFileBytes(punched), ReadFileBytes(written));

    const ProgramResult fromHole =
        Extract({punched, "--single", dir.File("hole.txt"), "--delimited", "--summary"});
    const ProgramResult fromZeros =
        Extract({written, "--single", dir.File("zeros.txt"), "--delimited", "--summary"});
    EXPECT_EQ(fromHole.exitCode, 3);
    EXPECT_EQ(fromHole.exitCode, fromZeros.exitCode);
    EXPECT_TRUE(ReadFileBytes(dir.File("hole.txt")) == ReadFileBytes(dir.File("zeros.txt")));
    EXPECT_NE(fromHole.out.find("damaged stretches"), std::string::npos) << fromHole.out;
  }
}
#endif

}  // namespace
}  // namespace varnex
