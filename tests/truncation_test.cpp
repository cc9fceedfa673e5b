// A small detail-billing file and a small TAXIL file cut at every byte offset. Every cut gives a
// defined result: a file cut before its type code is not identified; a cut inside the label
// leaves a report of no record; any later cut writes every record that lies whole before the
// cut exactly as the whole file does, and nothing after it. The sweep runs in-process for
// speed (under Wine at the places where the outcome changes and a spread of offsets between:
// CutsToTry); a few cut points run through varnex-cli in the other output modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "support/detail_expectations.h"
#include "support/guarded_cli.h"
#include "support/recording_port.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"
#include "taxil/taxil_report.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildTaxilFile;
using switch_files::DetailFileSpec;
using switch_files::TaxilFileSpec;
using switch_files::TaxilRecordSpec;
using testing::CallsFile;
using testing::ExpectedFile;
using testing::Message;
using testing::NoEndMarkerWarning;
using testing::NoEndOfDataWarning;
using testing::ReadFileBytes;
using testing::SimpleCall;
using testing::TempDir;
using testing::TestBench;
using testing::WriteFileBytes;

constexpr int kCalls = 60;         // block 0 full, 12 calls and the end-of-data record in block 1
constexpr int kTaxilRecords = 70;  // block 0 full, 7 records and the end marker in block 1
// The lines of the header block and the column-name line with its empty line.
constexpr int kHeadLines = 10;

const Message kWrongDetail{"File You have Selected is not a Detail Bill File", "WRONG DATA FILE",
                           MessageIcon::Critical};
const Message kWrongTaxil{"File You have Selected is not a Taxil File", "WRONG DATA FILE",
                          MessageIcon::Critical};
Message Summary(std::int64_t total) {
  return {"Successfully Done.   Total " + std::to_string(total) +
              "   Records have been Written in 0 Secs",
          "Data Extraction Completed", MessageIcon::Information};
}
Message Done(std::int64_t count) {
  return {std::to_string(count) + "    Records Have Been Written", "DONE",
          MessageIcon::Information};
}

std::vector<SimpleCall> Calls() {
  std::vector<SimpleCall> calls;
  for (int i = 1; i <= kCalls; ++i)
    calls.push_back({std::to_string(4000000 + i), "0123", "2005-5-3"});
  return calls;
}

std::string DetailFile(bool withPrefix) {
  DetailFileSpec spec;
  spec.withPrefix = withPrefix;
  return CallsFile(Calls(), spec);
}

std::string TaxilFile() {
  std::vector<TaxilRecordSpec> records(kTaxilRecords);
  for (int i = 0; i < kTaxilRecords; ++i) {
    char counter[7];
    std::snprintf(counter, sizeof counter, "%06X", i + 1);
    records[static_cast<std::size_t>(i)].counter1 = counter;
  }
  return BuildTaxilFile(TaxilFileSpec{}, records);
}

// The first `count` CR LF lines of `text`.
std::string FirstLines(const std::string& text, std::int64_t count) {
  std::size_t end = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::size_t found = text.find("\r\n", end);
    if (found == std::string::npos)
      return text;
    end = found + 2;
  }
  return text.substr(0, end);
}

std::int64_t LineCount(const std::string& text) {
  std::int64_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// Records of `size` bytes that lie whole in the first `length` bytes of a file whose record r of
// block b starts at `first` + `stride` × b + `size` × r; a block holds `perBlock` records.
std::int64_t WholeRecords(std::int64_t length, std::int64_t first, std::int64_t stride,
                          std::int64_t size, std::int64_t perBlock, std::int64_t total) {
  std::int64_t whole = 0;
  while (whole < total &&
         first + stride * (whole / perBlock) + size * (whole % perBlock + 1) <= length) {
    ++whole;
  }
  return whole;
}

// Where the layout of a switch file changes: the type code and the end of the label at `labelAt`,
// and in each of `blocks` blocks `stride` bytes apart its start, the end of its header and the
// end of each of its `perBlock` records of `size` bytes.
std::vector<std::int64_t> LayoutBoundaries(std::int64_t labelAt, std::int64_t stride,
                                           std::int64_t size, std::int64_t perBlock,
                                           std::int64_t blocks) {
  std::vector<std::int64_t> boundaries = {labelAt, labelAt + 2, labelAt + 32};
  for (std::int64_t block = 0; block < blocks; ++block) {
    const std::int64_t start = labelAt + stride * block;
    boundaries.push_back(start);
    for (std::int64_t record = 0; record <= perBlock; ++record)
      boundaries.push_back(start + 32 + size * record);
  }
  return boundaries;
}

// The lengths a sweep cuts a file of `size` bytes to, longest first: every length, where a run
// costs little. Under Wine, where each run asks the system through its server some hundred times
// (a few milliseconds), the lengths where an outcome changes, each with its neighbours (a
// boundary, one byte short of it and one past it: every case of the sweep at both of its edges),
// and every 23rd length between: 23 is prime to the sizes of records and blocks, so that the
// cuts fall at every offset inside a record somewhere in the file.
std::vector<std::int64_t> CutsToTry(std::int64_t size, std::vector<std::int64_t> boundaries) {
  std::vector<std::int64_t> cuts;
  boundaries.push_back(0);
  boundaries.push_back(size);
  for (std::int64_t length = size; length >= 0; --length) {
#ifdef _WIN32
    const bool nearBoundary =
        std::any_of(boundaries.begin(), boundaries.end(),
                    [length](std::int64_t boundary) { return std::abs(length - boundary) <= 1; });
    if (!nearBoundary && length % 23 != 0)
      continue;
#endif
    cuts.push_back(length);
  }
  return cuts;
}

struct DetailOutcome {
  std::vector<Message> messages;
  bool written = false;
  std::string bytes;
};

// Extract Data and Proceed into a single fixed-width file, as the window does.
DetailOutcome ExtractSingle(const std::string& input, const std::string& output) {
  TestBench bench;
  RunState& state = bench.state;
  state.window.txtIPF = input;
  OnInputPathChanged(state, input);
  SelectOption(state.window, kRadSingleFile);
  state.window.txtSingFile = output;
  Modmain::ClickExtractData(state);
  if (state.window.basicInfoOpen)
    Modmain::RunExtraction(state);
  CloseAllFiles(state);
  DetailOutcome outcome{bench.port.messages, fs::exists(output), ReadFileBytes(output)};
  fs::remove(output);
  return outcome;
}

struct TaxilOutcome {
  std::vector<Message> messages;
  std::string report;
};

TaxilOutcome GenerateReport(const std::string& input, const std::string& report) {
  fs::remove(report);  // the report of the cut before: a file of the wrong kind makes none
  TestBench bench;
  RunState& state = bench.state;
  state.window.txtIPF1 = input;
  OnInputPathChanged(state, input);
  state.window.txtOPF1 = report;
  OnReportPathChanged(state, report);
  ModTaxil::RunTaxilReport(state);
  CloseAllFiles(state);
  return {bench.port.messages, ReadFileBytes(report)};
}

class DetailTruncation : public ::testing::TestWithParam<bool> {};

TEST_P(DetailTruncation, EveryCutWritesTheWholeRecordsBeforeItAndNothingAfter) {
  const bool withPrefix = GetParam();
  const std::int64_t labelAt = withPrefix ? 928 : 0;
  const std::int64_t stride = withPrefix ? 2052 : 2048;
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  const std::string output = dir.File("out.txt");
  const std::string whole = DetailFile(withPrefix);

  WriteFileBytes(input, whole);
  const DetailOutcome complete = ExtractSingle(input, output);
  const std::string expected = ExpectedFile(withPrefix, false, Calls(), [] {
    std::vector<int> all;
    for (int i = 0; i < kCalls; ++i)
      all.push_back(i);
    return all;
  }());
  ASSERT_EQ(complete.bytes, expected);
  ASSERT_EQ(complete.messages.back(), Summary(kCalls));

  // Longest first, so one file is cut shorter and shorter.
  const std::int64_t size = static_cast<std::int64_t>(whole.size());
  for (const std::int64_t length :
       CutsToTry(size, LayoutBoundaries(labelAt, stride, 42, 48, size / stride + 1))) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    fs::resize_file(input, static_cast<std::uintmax_t>(length));
    const DetailOutcome cut = ExtractSingle(input, output);
    ASSERT_FALSE(cut.messages.empty());
    if (length < labelAt + 2) {
      // The type code is not whole: identified at neither offset, nothing written.
      EXPECT_EQ(cut.messages, std::vector<Message>{kWrongDetail});
      EXPECT_FALSE(cut.written);
    } else if (length < labelAt + 32) {
      // The label's missing bytes read as zeros: no record is whole, so none is written, and the
      // run warns that the data did not end.
      EXPECT_EQ(cut.messages, (std::vector<Message>{Summary(0), NoEndOfDataWarning(input)}));
      EXPECT_EQ(LineCount(cut.bytes), kHeadLines);
      EXPECT_EQ(cut.bytes.substr(cut.bytes.size() - testing::ExpectedColumnNames().size()),
                testing::ExpectedColumnNames());
    } else {
      const std::int64_t records = WholeRecords(length, labelAt + 32, stride, 42, 48, kCalls);
      const bool endOfData =
          WholeRecords(length, labelAt + 32, stride, 42, 48, kCalls + 1) == kCalls + 1;
      std::vector<Message> expectedMessages{Summary(records)};
      if (!endOfData)
        expectedMessages.push_back(NoEndOfDataWarning(input));
      EXPECT_EQ(cut.messages, expectedMessages);
      EXPECT_EQ(cut.bytes, FirstLines(expected, kHeadLines + records));
    }
    if (::testing::Test::HasFailure())
      break;  // one cut's report is enough
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DetailTruncation, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithPrefix" : "WithoutPrefix";
                         });

TEST(TaxilTruncation, EveryCutWritesTheWholeRecordsBeforeItAndNothingAfter) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  const std::string report = dir.File("report.txt");
  const std::string whole = TaxilFile();

  WriteFileBytes(input, whole);
  const TaxilOutcome complete = GenerateReport(input, report);
  ASSERT_EQ(complete.messages, std::vector<Message>{Done(kTaxilRecords)});
  ASSERT_EQ(LineCount(complete.report), kHeadLines + kTaxilRecords);
  ASSERT_EQ(FirstLines(complete.report, kHeadLines + 1),
            testing::kTaxilHeaderBlock + testing::kTaxilColumnNames +
                "5/3/2005      09:30:15      1234           1             10            0     "
                "        100000       2005-03-17    \r\n");

  const std::int64_t size = static_cast<std::int64_t>(whole.size());
  for (const std::int64_t length : CutsToTry(size, LayoutBoundaries(928, 2052, 32, 63, 2))) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    fs::resize_file(input, static_cast<std::uintmax_t>(length));
    const TaxilOutcome cut = GenerateReport(input, report);
    if (length < 930) {
      EXPECT_EQ(cut.messages, std::vector<Message>{kWrongTaxil});
      EXPECT_EQ(cut.report, "");
    } else if (length < 960) {
      EXPECT_EQ(cut.messages, (std::vector<Message>{Done(0), NoEndMarkerWarning(input)}));
      EXPECT_EQ(LineCount(cut.report), kHeadLines);
      EXPECT_EQ(cut.report.substr(cut.report.size() - testing::kTaxilColumnNames.size()),
                testing::kTaxilColumnNames);
    } else {
      const std::int64_t records = WholeRecords(length, 960, 2052, 32, 63, kTaxilRecords);
      const bool endMarker =
          WholeRecords(length, 960, 2052, 32, 63, kTaxilRecords + 1) == kTaxilRecords + 1;
      std::vector<Message> expectedMessages{Done(records)};
      if (!endMarker)
        expectedMessages.push_back(NoEndMarkerWarning(input));
      EXPECT_EQ(cut.messages, expectedMessages);
      EXPECT_EQ(cut.report, FirstLines(complete.report, kHeadLines + records));
    }
    if (::testing::Test::HasFailure())
      break;
  }
}

// A few cut points through varnex-cli, in the modes the sweep does not take: datewise and No of
// Records for detail billing, and the TAXIL report.
TEST(TruncationThroughCli, CutFilesEndWithTheirWholeRecords) {
  const std::string detail = DetailFile(true);
  const std::string taxil = TaxilFile();
  TempDir reference;
  WriteFileBytes(reference.File("in"), taxil);
  const std::string wholeReport =
      GenerateReport(reference.File("in"), reference.File("report")).report;
  std::vector<int> all;
  for (int i = 0; i < kCalls; ++i)
    all.push_back(i);
  const std::string wholeDetail = ExpectedFile(true, false, Calls(), all);

  const struct {
    const char* mode;
    std::size_t length;
    std::string out;  // the messages and captions; "<dir>" stands for the output directory
    int exitCode;
    std::int64_t records;
  } cases[] = {
      {"datewise", 929, "WRONG DATA FILE: File You have Selected is not a Detail Bill File\n", 1,
       -1},
      // Each cut file ends before the end of its data: exit status 3, the output kept.
      {"datewise", 928 + 32 + 42 * 7 + 41, "", 3, 7},
      {"datewise", 928 + 2052 + 32 + 42 * 5, "", 3, 53},
      {"records", 928 + 2052 + 1, "", 3, 48},
      {"records", 928 + 2052 + 32 + 42 * 11 + 1, "", 3, 59},
      {"taxil", 959, "", 3, 0},
      {"taxil", 960 + 32 * 63 + 35, "", 3, 63},
      {"taxil", 960 + 2052 + 32 * 3 - 1, "", 3, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " cut after " + std::to_string(c.length) + " bytes");
    TempDir dir;
    const std::string input = dir.File("file0001.dat");
    const std::string outputDir = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
    const bool isTaxil = std::string(c.mode) == "taxil";
    WriteFileBytes(input, (isTaxil ? taxil : detail).substr(0, c.length));
    std::vector<std::string> arguments{"extract", input};
    if (std::string(c.mode) == "records")
      arguments = {"extract", input, "--records", "20"};
    if (isTaxil)
      arguments = {"taxil", input, dir.File("report.txt")};

    const testing::ProgramResult result = testing::RunGuarded(VARNEX_CLI_PATH, arguments);

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, "");
    if (c.records < 0) {
      EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
      EXPECT_FALSE(fs::exists(outputDir));
    } else if (isTaxil) {
      EXPECT_NE(result.out.find("DONE: " + std::to_string(c.records) + "    Records Have"),
                std::string::npos)
          << result.out;
      EXPECT_EQ(ReadFileBytes(dir.File("report.txt")),
                FirstLines(wholeReport, kHeadLines + c.records));
    } else {
      EXPECT_NE(result.out.find("Successfully Done.   Total " + std::to_string(c.records) + " "),
                std::string::npos)
          << result.out;
      if (std::string(c.mode) == "datewise") {
        EXPECT_EQ(ReadFileBytes(outputDir + "/Det_05-5-3.txt"),
                  FirstLines(wholeDetail, kHeadLines + c.records));
      } else {
        // Files of 20 record lines each, the last one shorter.
        std::string lines;
        for (int file = 1; file <= 3; ++file) {
          const std::string path = outputDir + "/file" + std::to_string(file) + ".txt";
          const std::int64_t expectedLines =
              std::min<std::int64_t>(20, c.records - 20 * (file - 1));
          ASSERT_EQ(fs::exists(path), expectedLines > 0) << path;
          if (expectedLines <= 0)
            continue;
          const std::string text = ReadFileBytes(path);
          EXPECT_EQ(FirstLines(text, kHeadLines), FirstLines(wholeDetail, kHeadLines));
          EXPECT_EQ(LineCount(text), kHeadLines + expectedLines);
          lines += text.substr(FirstLines(text, kHeadLines).size());
        }
        EXPECT_EQ(testing::ExpectedFile(true, false, Calls(), {}) + lines,
                  FirstLines(wholeDetail, kHeadLines + c.records));
      }
    }
    fs::remove_all(outputDir);  // on Windows it lies at the root of the drive, outside dir
  }
}

}  // namespace
}  // namespace varnex
