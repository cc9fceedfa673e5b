// A detail-billing file above 2 GiB, walked to its end through varnex-cli. Its blocks all run on
// (their sequence numbers wrap past 999999 on the way), and a few calls that the calling-number
// filter selects lie near its start, across the 2 GiB mark and just before the end-of-data
// record: every one of them is written, in file order, and the summary counts them.
//
// Writing and walking the file takes a while and 2 GiB of disk, so the quick suite skips it;
// tests/ci/70-large-file.sh runs it with VARNEX_LARGE_FILE_TESTS=1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailFileSpec;
using varnex::testing::SimpleCall;

constexpr std::int64_t kTwoGib = std::int64_t{1} << 31;
constexpr std::int64_t kPrefix = 928;
constexpr std::int64_t kStride = 2048 + 4;
constexpr std::int64_t kBlocks = 1050000;  // 2154600928 bytes
constexpr std::int64_t kRecords = kBlocks * 48;

// The 0-based file offset of record `index`.
std::int64_t RecordOffset(std::int64_t index) {
  return kPrefix + index / 48 * kStride + 32 + index % 48 * 42;
}

// The first record that holds a byte at or beyond `offset`.
std::int64_t FirstRecordReaching(std::int64_t offset) {
  std::int64_t index = (offset - kPrefix) / kStride * 48;
  while (RecordOffset(index) + 42 <= offset)
    ++index;
  return index;
}

TEST(LargeFile, WalksPastTwoGibibytesToItsEnd) {
  if (std::getenv("VARNEX_LARGE_FILE_TESTS") == nullptr)
    GTEST_SKIP() << "set VARNEX_LARGE_FILE_TESTS=1 to write and walk a file above 2 GiB";

  const std::int64_t acrossTwoGib = FirstRecordReaching(kTwoGib);
  ASSERT_LT(RecordOffset(acrossTwoGib), kTwoGib + 42);
  const std::vector<std::int64_t> picked = {
      0, 1, 47, acrossTwoGib - 1, acrossTwoGib, acrossTwoGib + 1, kRecords - 3, kRecords - 2};
  std::vector<SimpleCall> calls;
  std::map<std::int64_t, std::string> selected;  // record index: its bytes
  for (std::size_t i = 0; i < picked.size(); ++i) {
    calls.push_back({"987650" + std::to_string(i), "0123", "2005-5-3"});
    selected[picked[i]] = calls.back().Spec().Bytes();
  }
  const std::string other = CallRecordSpec().Bytes();
  const std::string end = CallRecordSpec::EndOfData().Bytes();

  varnex::testing::TempDir dir;
  const std::string input = dir.File("file0001.dat");
  const std::string output = dir.File("selected.txt");
  {
    varnex::switch_files::FileSink file(input);
    varnex::switch_files::StreamDetailFile(
        DetailFileSpec(), kRecords,
        [&](std::int64_t index, std::uint8_t* record) {
          const auto found = selected.find(index);
          const std::string& bytes = index == kRecords - 1     ? end
                                     : found != selected.end() ? found->second
                                                               : other;
          std::memcpy(record, bytes.data(), 42);
        },
        file.sink());
    file.Close();
  }
  ASSERT_GT(std::filesystem::file_size(input), static_cast<std::uintmax_t>(kTwoGib));

  const varnex::testing::ProgramResult result = varnex::testing::RunProgram(
      VARNEX_CLI_PATH, {"extract", input, "--single", output, "--calling", "98765"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Data Extraction Completed: Successfully Done.   Total " +
                            std::to_string(picked.size()) + "   Records have been Written in "),
            std::string::npos)
      << result.out;
  std::vector<int> all;
  for (std::size_t i = 0; i < calls.size(); ++i)
    all.push_back(static_cast<int>(i));
  EXPECT_EQ(varnex::testing::ReadFileBytes(output),
            varnex::testing::ExpectedFile(true, false, calls, all));
}

}  // namespace
