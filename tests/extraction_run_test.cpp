// The extraction run from Proceed to the summary: whole output files of the three modes in both
// forms and both layouts, the split and date files, the filters, the end-of-data record, the
// status line, progress and block label, the summary and its seconds, and every way a run is
// refused or a walk fails.
#include "detail/extraction_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/input_reader.h"
#include "core/run_manifest.h"
#include "detail/extraction_request.h"
#include "port/system_calls.h"
#include "support/detail_expectations.h"
#include "support/recording_port.h"
#include "support/sparse_file.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kManifest = varnex::kManifestName;
using varnex::CheckState;
using varnex::MessageIcon;
using varnex::MousePointer;
using varnex::RunState;
using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailFileSpec;
using varnex::testing::ExpectedColumnNames;
using varnex::testing::ExpectedFile;
using varnex::testing::ExpectedHeaderBlock;
using varnex::testing::FilesIn;
using varnex::testing::Message;
using varnex::testing::NoEndOfDataWarning;
using varnex::testing::ReadFileBytes;
using varnex::testing::SimpleCall;
using varnex::testing::Specs;
using varnex::testing::SystemFailure;
using varnex::testing::SystemReason;
using varnex::testing::TempDir;
using varnex::testing::TestBench;
using varnex::testing::WriteFileBytes;

constexpr const char* kStatusLine =
    "Type  : Detail Billing >-< Date : 3-5-2005 >-< Time : 9:30 >-< Disk  : A1 >";
constexpr const char* kDayA = "2005-5-1";
constexpr const char* kDayB = "2005-5-2";
constexpr const char* kDayC = "2005-5-3";

SimpleCall CallOn(char day, int n) {
  const std::string digits = std::to_string(1000000 + n);
  switch (day) {
    case 'A':
      return {digits, "0121", kDayA};
    case 'B':
      return {digits, "0122", kDayB};
    default:
      return {digits, "0123", kDayC};
  }
}

// Calls on the days spelled by `days`, numbered 1, 2, ...
std::vector<SimpleCall> CallsOn(const std::string& days) {
  std::vector<SimpleCall> calls;
  for (std::size_t i = 0; i < days.size(); ++i)
    calls.push_back(CallOn(days[i], int(i) + 1));
  return calls;
}

Message Summary(std::int64_t total, std::int64_t seconds = 0) {
  return {"Successfully Done.   Total " + std::to_string(total) +
              "   Records have been Written in " + std::to_string(seconds) + " Secs",
          "Data Extraction Completed", MessageIcon::Information};
}

enum class Mode { Single, ByCount, ByDate };

class RunFixture {
 public:
  explicit RunFixture(RunState& state) : state_(state) {}

  // The input file of `records`, the end-of-data record after them.
  void WriteInput(const std::vector<CallRecordSpec>& records, bool withPrefix = true,
                  bool endOfData = true) {
    DetailFileSpec spec;
    spec.withPrefix = withPrefix;
    std::vector<CallRecordSpec> all = records;
    if (endOfData)
      all.push_back(CallRecordSpec::EndOfData());
    WriteFileBytes(input, BuildDetailFile(spec, all));
  }

  void Choose(Mode mode, bool delimited, int recordsPerFile = 3) {
    auto& window = state_.window;
    if (mode == Mode::Single) {
      varnex::SelectOption(window, varnex::kRadSingleFile);
      window.txtSingFile = single;
    } else {
      varnex::SelectOption(window, varnex::kRadMultiFile);
      varnex::SelectOption(window,
                           mode == Mode::ByCount ? varnex::kRadByCount : varnex::kRadByDate);
      window.txtRec = std::to_string(recordsPerFile);
      varnex::OnRecordsTextChanged(state_);
    }
    varnex::SelectOption(window, delimited ? varnex::kRadDelimited : varnex::kRadFixedWidth);
  }

  void Extract() {
    state_.window.txtIPF = input;
    varnex::OnInputPathChanged(state_, input);
    Modmain::ClickExtractData(state_);
  }
  void ExtractAndProceed() {
    Extract();
    Modmain::RunExtraction(state_);
  }

  TempDir dir;
  std::string input = dir.File("file0001.dat");
  std::string single = dir.File("report.txt");
  std::string outDir = varnex::testing::OutputFolderIn(dir, "3-5-05_FDTIL");
  std::string Out(const std::string& name) const { return outDir + "/" + name; }

 private:
  RunState& state_;
};

class ExtractionRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
    varnex::port::systemCalls.write = varnex::port::kSystemCalls.write;
  }
  TestBench bench;
  RunState& state = bench.state;
  RunFixture run{state};
  std::vector<Message>& messages = bench.port.messages;
};

// Dates A A B B A B C, one record each, then the end-of-data record.
class ModeTest : public ExtractionRunTest,
                 public ::testing::WithParamInterface<std::tuple<Mode, bool, bool>> {};

TEST_P(ModeTest, WritesEveryFileByteForByte) {
  const Mode mode = std::get<0>(GetParam());
  const bool delimited = std::get<1>(GetParam());
  const bool withPrefix = std::get<2>(GetParam());
  const std::vector<SimpleCall> calls = CallsOn("AABBABC");
  run.WriteInput(Specs(calls), withPrefix);
  run.Choose(mode, delimited, 3);
  run.ExtractAndProceed();

  const auto expect = [&](const std::vector<int>& picked) {
    return ExpectedFile(withPrefix, delimited, calls, picked);
  };
  switch (mode) {
    case Mode::Single:
      EXPECT_EQ(ReadFileBytes(run.single), expect({0, 1, 2, 3, 4, 5, 6}));
      EXPECT_FALSE(fs::exists(run.outDir));
      EXPECT_EQ(state.window.lbldir, "Report Available in  " + run.single);
      break;
    case Mode::ByCount:
      EXPECT_EQ(FilesIn(run.outDir),
                (std::set<std::string>{"file1.txt", "file2.txt", "file3.txt", kManifest}));
      EXPECT_EQ(ReadFileBytes(run.Out("file1.txt")), expect({0, 1, 2}));
      EXPECT_EQ(ReadFileBytes(run.Out("file2.txt")), expect({3, 4, 5}));
      EXPECT_EQ(ReadFileBytes(run.Out("file3.txt")), expect({6}));
      break;
    case Mode::ByDate:
      EXPECT_EQ(FilesIn(run.outDir), (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt",
                                                            "Det_05-5-3.txt", kManifest}));
      EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-1.txt")), expect({0, 1, 4}));
      EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-2.txt")), expect({2, 3, 5}));
      EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-3.txt")), expect({6}));
      break;
  }
  if (mode != Mode::Single) {
    EXPECT_EQ(state.window.lbldir, "Report Files Available in  " + run.outDir + "  Directory");
  }
  EXPECT_EQ(messages, std::vector<Message>{Summary(7)});
  EXPECT_EQ(state.counts.recordsRead, 8);  // the end-of-data record too
  EXPECT_EQ(state.window.lblRpt, kStatusLine);
  EXPECT_EQ(state.window.lblProgress, "");
  EXPECT_EQ(state.window.pointer, MousePointer::Default);
  EXPECT_FALSE(state.inputFileNo.is_open());
  EXPECT_FALSE(state.outputFileNo.is_open());
}

INSTANTIATE_TEST_SUITE_P(AllModes, ModeTest,
                         ::testing::Combine(::testing::Values(Mode::Single, Mode::ByCount,
                                                              Mode::ByDate),
                                            ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           const Mode mode = std::get<0>(info.param);
                           return std::string(mode == Mode::Single    ? "Single"
                                              : mode == Mode::ByCount ? "ByCount"
                                                                      : "ByDate") +
                                  (std::get<1>(info.param) ? "Delimited" : "FixedWidth") +
                                  (std::get<2>(info.param) ? "WithPrefix" : "Bare");
                         });

TEST_F(ExtractionRunTest, SplitFileOpenedAtTheEndOfDataRecordKeepsItsHeadAlone) {
  for (const bool delimited : {false, true}) {
    TestBench local;
    RunFixture fixture(local.state);
    const std::vector<SimpleCall> calls = CallsOn("AAAAAA");
    fixture.WriteInput(Specs(calls));
    fixture.Choose(Mode::ByCount, delimited, 3);
    fixture.ExtractAndProceed();
    EXPECT_EQ(ReadFileBytes(fixture.Out("file1.txt")),
              ExpectedFile(true, delimited, calls, {0, 1, 2}));
    EXPECT_EQ(ReadFileBytes(fixture.Out("file2.txt")),
              ExpectedFile(true, delimited, calls, {3, 4, 5}));
    EXPECT_EQ(ReadFileBytes(fixture.Out("file3.txt")), ExpectedFile(true, delimited, calls, {}));
    EXPECT_FALSE(fs::exists(fixture.Out("file4.txt")));
    EXPECT_EQ(local.port.messages, std::vector<Message>{Summary(6)});
    fs::remove_all(fixture.outDir);  // on Windows it lies at the root of the drive, outside dir
  }
}

TEST_F(ExtractionRunTest, OneRecordPerFile) {
  const std::vector<SimpleCall> calls = CallsOn("ABA");
  run.WriteInput(Specs(calls));
  run.Choose(Mode::ByCount, true, 1);
  run.ExtractAndProceed();
  // The end-of-data record, read after the third line, opens a fourth file that stays empty.
  EXPECT_EQ(FilesIn(run.outDir),
            (std::set<std::string>{"file1.txt", "file2.txt", "file3.txt", "file4.txt", kManifest}));
  EXPECT_EQ(ReadFileBytes(run.Out("file2.txt")), calls[1].Line(true));
  EXPECT_EQ(ReadFileBytes(run.Out("file4.txt")), "");
}

TEST_F(ExtractionRunTest, DateThatComesBackAfterOtherDatesLosesNoRecord) {
  const std::vector<SimpleCall> calls = CallsOn("ABCA");
  run.WriteInput(Specs(calls));
  run.Choose(Mode::ByDate, false);
  run.ExtractAndProceed();
  EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-1.txt")), ExpectedFile(true, false, calls, {0, 3}));
  EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-2.txt")), ExpectedFile(true, false, calls, {1}));
  EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-3.txt")), ExpectedFile(true, false, calls, {2}));
  EXPECT_EQ(messages, std::vector<Message>{Summary(4)});
}

TEST_F(ExtractionRunTest, SecondRunStartsItsFilesAfresh) {
  const std::vector<SimpleCall> calls = CallsOn("AABBAB");
  run.WriteInput(Specs(calls));
  run.Choose(Mode::ByDate, false, 4);
  run.ExtractAndProceed();
  run.ExtractAndProceed();
  EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-1.txt")), ExpectedFile(true, false, calls, {0, 1, 4}));
  EXPECT_EQ(ReadFileBytes(run.Out("Det_05-5-2.txt")), ExpectedFile(true, false, calls, {2, 3, 5}));
  // A rerun of the same input in another mode replaces the files of the run before it.
  run.Choose(Mode::ByCount, false, 4);
  run.ExtractAndProceed();
  run.ExtractAndProceed();
  EXPECT_EQ(FilesIn(run.outDir), (std::set<std::string>{"file1.txt", "file2.txt", kManifest}));
  EXPECT_EQ(ReadFileBytes(run.Out("file1.txt")), ExpectedFile(true, false, calls, {0, 1, 2, 3}));
  EXPECT_EQ(ReadFileBytes(run.Out("file2.txt")), ExpectedFile(true, false, calls, {4, 5}));
  EXPECT_EQ(messages, std::vector<Message>(4, Summary(6)));
}

// Call n on day `day` of 2005, from 104 (14 April) to 123 (3 May).
SimpleCall CallOnDayOfYear(int day, int n) {
  const bool april = day <= 120;
  const std::string bcd = "0" + std::to_string(day);
  return {
      std::to_string(1000000 + n), bcd,
      std::string(april ? "2005-4-" : "2005-5-") + std::to_string(april ? day - 90 : day - 120)};
}

std::string DateFileName(const SimpleCall& call) {
  return "Det_05-" + call.date.substr(5) + ".txt";
}

// `rounds` times through `dates` dates, one call on each in turn.
std::vector<SimpleCall> CyclingCalls(int dates, int rounds) {
  std::vector<SimpleCall> calls;
  for (int i = 0; i < dates * rounds; ++i)
    calls.push_back(CallOnDayOfYear(104 + i % dates, i + 1));
  return calls;
}

// The indexes of the calls on the date of call `first`, when they cycle through `dates` dates.
std::vector<int> CallsOfDate(int first, int dates, std::size_t total) {
  std::vector<int> picked;
  for (std::size_t i = static_cast<std::size_t>(first); i < total; i += std::size_t(dates))
    picked.push_back(int(i));
  return picked;
}

struct CyclingCase {
  const char* name;
  int dates;
  int rounds;
};

void PrintTo(const CyclingCase& c, std::ostream* os) {
  *os << c.name;
}

class DatesCyclingTest : public ExtractionRunTest,
                         public ::testing::WithParamInterface<CyclingCase> {};

// Dates that change on every record, up to as many as the run keeps open and beyond (a date file
// closed for another and reopened later): every file holds its date's lines in order under one
// head.
TEST_P(DatesCyclingTest, EveryDateFileHoldsItsLinesUnderOneHead) {
  const CyclingCase& c = GetParam();
  const std::vector<SimpleCall> calls = CyclingCalls(c.dates, c.rounds);
  run.WriteInput(Specs(calls));
  run.Choose(Mode::ByDate, false);
  run.ExtractAndProceed();
  std::set<std::string> names = {kManifest};
  for (int d = 0; d < c.dates; ++d) {
    const std::string name = DateFileName(calls[std::size_t(d)]);
    names.insert(name);
    EXPECT_EQ(ReadFileBytes(run.Out(name)),
              ExpectedFile(true, false, calls, CallsOfDate(d, c.dates, calls.size())))
        << name;
  }
  EXPECT_EQ(FilesIn(run.outDir), names);
  EXPECT_EQ(messages, std::vector<Message>{Summary(std::int64_t(calls.size()))});
  EXPECT_EQ(state.outputFiles.linesWritten(), std::int64_t(calls.size()));
  EXPECT_FALSE(state.outputFileNo.is_open());
  EXPECT_TRUE(state.outputFiles.dates().files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DatesCyclingTest,
                         ::testing::Values(CyclingCase{"TwoAlternating", 2, 300},
                                           CyclingCase{"Sixteen", 16, 3},
                                           CyclingCase{"Seventeen", 17, 3},
                                           CyclingCase{"Twenty", 20, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The record lines of a date whose writes fail: "2005-4-14" and a space in the fixed-width form.
std::string failingDate;
varnex::port::NativeSize FailingDateWrite(varnex::port::NativeHandle fd, const void* data,
                                          std::size_t count) {
  const std::string_view bytes(static_cast<const char*>(data), count);
  if (!failingDate.empty() && bytes.find(failingDate + " ") != std::string_view::npos) {
    errno = ENOSPC;
    return -1;
  }
  return varnex::port::NativeWrite(fd, data, count);
}

struct DateFailureCase {
  const char* name;
  int dates;
  int rounds;
  int failingDate;  // the index of the date whose file fails
};

void PrintTo(const DateFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class DateFileFailureTest : public ExtractionRunTest,
                            public ::testing::WithParamInterface<DateFailureCase> {};

// A date file whose write fails, when its buffer fills beside another date's, when the buffers
// go to their files at the end, or among many dates: the run fails naming it, every file is
// closed, what was written stays, and the manifest counts what each file holds.
TEST_P(DateFileFailureTest, FailsNamingTheFileAndCountsWhatTheFilesHold) {
  const DateFailureCase& c = GetParam();
  const std::vector<SimpleCall> calls = CyclingCalls(c.dates, c.rounds);
  const SimpleCall& failing = calls[std::size_t(c.failingDate)];
  run.WriteInput(Specs(calls));
  run.Choose(Mode::ByDate, false);
  failingDate = failing.date;
  varnex::port::systemCalls.write = &FailingDateWrite;
  run.ExtractAndProceed();
  failingDate.clear();

  const std::string named = run.outDir + varnex::port::kPathSeparator + DateFileName(failing);
  EXPECT_EQ(messages, (std::vector<Message>{{named + " could not be written: " +
                                                 SystemReason(SystemFailure::DiskFull),
                                             "ERROR", MessageIcon::Critical}}));
  EXPECT_FALSE(state.outputFileNo.is_open());
  EXPECT_TRUE(state.outputFiles.dates().files().empty());
  EXPECT_FALSE(state.outputFiles.manifest().completed);
  std::int64_t lines = 0;
  for (const varnex::ManifestFile& file : state.outputFiles.manifest().files()) {
    SCOPED_TRACE(file.name);
    const std::string bytes = ReadFileBytes(run.Out(file.name));
    EXPECT_EQ(file.bytes, std::int64_t(bytes.size()));
    std::size_t held = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n2005-", at)) != std::string::npos; at += 2)
      ++held;
    EXPECT_EQ(file.lines, std::int64_t(held));
    lines += file.lines;
    int date = 0;
    while (DateFileName(calls[std::size_t(date)]) != file.name)
      ++date;
    const std::string whole =
        ExpectedFile(true, false, calls, CallsOfDate(date, c.dates, calls.size()));
    EXPECT_EQ(bytes, whole.substr(0, bytes.size())) << "not what was written";
    if (date == c.failingDate) {
      // Its head reached it when the file was made; its lines, in the write that failed, not.
      EXPECT_EQ(bytes, ExpectedFile(true, false, calls, {}));
    }
  }
  EXPECT_EQ(state.outputFiles.manifest().counts.linesWritten, lines);
  EXPECT_EQ(state.outputFiles.linesWritten(), lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFileFailureTest,
                         ::testing::Values(
                             // Written at the end, its lines all in its buffer.
                             DateFailureCase{"WrittenAtTheEnd", 2, 5, 0},
                             // Its buffer fills beside the other date's: the walk stops there.
                             DateFailureCase{"WrittenBesideAnother", 2, 8000, 1},
                             // One of twenty dates, written at the end.
                             DateFailureCase{"OneOfTwentyDates", 20, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractionRunTest, DelimiterBoxTexts) {
  const struct {
    const char* box;
    const char* delimiter;
  } cases[] = {{"Comma", ","},     {"Space", " "}, {"Tab", "\t"},
               {"Semicolon", ";"}, {"tab", "tab"}, {" | ", " | "}};
  const std::vector<SimpleCall> calls = CallsOn("A");
  run.WriteInput(Specs(calls));
  run.Choose(Mode::Single, true);
  for (const auto& c : cases) {
    state.window.combo1 = c.box;
    run.ExtractAndProceed();
    EXPECT_EQ(ReadFileBytes(run.single), calls[0].Line(true, c.delimiter)) << c.box;
  }
}

// Calls: 1 calls from 2345111 to 0442345678; 2 from 9999999 over incoming trunk 2345222 to
// 0449999999; 3 from 1111111 to 0442345678.
TEST_F(ExtractionRunTest, FiltersSelectByLeadingDigits) {
  std::vector<CallRecordSpec> records(3);
  records[0].callingNumber = "2345111FFF";
  records[1].callingNumber = "9999999FFF";
  records[1].incomingTrunk = "2345222FFF";
  records[1].dialledDigits = "0449999999FFFFFFFF";
  records[2].callingNumber = "1111111FFF";
  run.WriteInput(records);
  const struct {
    const char* calling;
    const char* called;
    std::vector<std::string> lines;
  } cases[] = {
      {"2345", "", {"2345111,0442345678", "9999999,0449999999"}},
      {"", "04423", {"2345111,0442345678", "1111111,0442345678"}},
      {"2345", "04423", {"2345111,0442345678"}},
      {"", "", {}},
      {"2345111FFF", "", {"2345111,0442345678"}},
      {"2345111fff", "", {}},
  };
  run.Choose(Mode::Single, true);
  varnex::SelectOption(state.window, varnex::kRadSelectedOnly);
  for (int i = 1; i <= varnex::kFieldCount; ++i)
    state.window.optData[i] = CheckState::Unchecked;
  state.window.optData[6] = CheckState::Checked;
  state.window.optData[8] = CheckState::Checked;
  for (const auto& c : cases) {
    messages.clear();
    state.window.txtCgID = c.calling;
    state.window.txtCdID = c.called;
    run.ExtractAndProceed();
    std::string expected;
    for (const std::string& line : c.lines)
      expected += line + "\r\n";
    EXPECT_EQ(ReadFileBytes(run.single), expected) << c.calling << "/" << c.called;
    EXPECT_EQ(messages, std::vector<Message>{Summary(std::int64_t(c.lines.size()))});
  }
}

TEST_F(ExtractionRunTest, EndOfDataRecordInTheLastBlockEndsTheWalk) {
  // 48 records fill block 0; the end-of-data record is record 5 of block 1.
  std::vector<SimpleCall> calls = CallsOn(std::string(53, 'A'));
  std::vector<CallRecordSpec> records = Specs(calls);
  // In block 0 a record of eighteen zero dialled digits is an ordinary call.
  records[3].dialledDigits = std::string(18, '0');
  run.WriteInput(records);
  run.Choose(Mode::Single, true);
  run.ExtractAndProceed();
  std::string expected;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    std::string line = calls[i].Line(true);
    if (i == 3)
      line.replace(line.find("0442345678"), 10, std::string(18, '0'));
    expected += line;
  }
  EXPECT_EQ(ReadFileBytes(run.single), expected);
  EXPECT_EQ(messages, std::vector<Message>{Summary(53)});
  EXPECT_EQ(state.window.lblrcd, "-< Tape Block Being Read :2");
  EXPECT_EQ(state.counts.recordsRead, 54);
}

// The records after the end-of-data record (filler, or stale calls left in the block) are never
// written, whatever the filters select.
TEST_F(ExtractionRunTest, UnselectedEndOfDataRecordEndsTheWalkToo) {
  const std::vector<SimpleCall> calls = {{"2345111", "0121", kDayA}, {"2345222", "0121", kDayA}};
  std::vector<CallRecordSpec> all = Specs(calls);
  all.push_back(CallRecordSpec::EndOfData());  // from 2345678
  all.push_back(calls[0].Spec());              // a stale copy of a call after the end
  WriteFileBytes(run.input, BuildDetailFile(DetailFileSpec{}, all));
  run.Choose(Mode::Single, true);
  varnex::SelectOption(state.window, varnex::kRadSelectedOnly);
  state.window.txtCgID = "23451";
  run.ExtractAndProceed();
  EXPECT_EQ(messages, std::vector<Message>{Summary(1)});
  EXPECT_EQ(ReadFileBytes(run.single), calls[0].Line(true));
  EXPECT_EQ(state.counts.recordsRead, 3);
  EXPECT_EQ(state.counts.recordsNotSelected, 1);
  EXPECT_EQ(state.window.lblrcd, "");
}

TEST_F(ExtractionRunTest, TenBlocksShowEveryPercentAndTheBlockLabels) {
  run.WriteInput(std::vector<CallRecordSpec>(480), false, false);
  run.Choose(Mode::Single, true);
  run.ExtractAndProceed();
  std::vector<std::string> expected = {std::string(kStatusLine) + " |  | "};
  for (int block = 1; block <= 10; ++block) {
    expected.push_back(std::string(kStatusLine) + " | -< Tape Block Being Read :" +
                       std::to_string(block + 1) + " | " + std::to_string(block) + "%");
  }
  expected.push_back(std::string(kStatusLine) + " | -< Tape Block Being Read :11 | 100%");
  EXPECT_EQ(bench.port.repaints, expected);
  EXPECT_EQ(messages, (std::vector<Message>{Summary(480), NoEndOfDataWarning(run.input)}));
  EXPECT_EQ(state.progressStep, 1);
  EXPECT_EQ(bench.port.pointers,
            (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default,
                                       MousePointer::Default}));
}

TEST_F(ExtractionRunTest, TwoHundredFiftyBlocksStepByThree) {
  run.WriteInput(std::vector<CallRecordSpec>(250 * 48), true, false);
  run.Choose(Mode::Single, true);
  state.window.txtSingFile = "/dev/null";
  run.ExtractAndProceed();
  const auto& repaints = bench.port.repaints;
  ASSERT_EQ(repaints.size(), 252u);
  const std::string head = std::string(kStatusLine) + " | -< Tape Block Being Read :";
  EXPECT_EQ(repaints[2], head + "3 | 0%");
  EXPECT_EQ(repaints[3], head + "4 | 1%");
  EXPECT_EQ(repaints[249], head + "250 | 83%");
  EXPECT_EQ(repaints[250], head + "251 | 83%");
  EXPECT_EQ(repaints[251], head + "251 | 100%");
  EXPECT_EQ(state.progressStep, 3);
  EXPECT_EQ(messages, (std::vector<Message>{Summary(12000), NoEndOfDataWarning(run.input)}));
}

TEST_F(ExtractionRunTest, NoBlockGivesTheSummaryOfZero) {
  // The label's type code and nothing more: no block sequence number lies in the file.
  WriteFileBytes(run.input, BuildDetailFile({}, Specs(CallsOn("A"))).substr(0, 928 + 4));
  const std::string outDir = varnex::testing::OutputFolderIn(run.dir, "0-1-00_FDTIL");
  for (const Mode mode : {Mode::Single, Mode::ByDate}) {
    messages.clear();
    run.Choose(mode, false);
    run.ExtractAndProceed();
    EXPECT_EQ(messages, (std::vector<Message>{Summary(0), NoEndOfDataWarning(run.input)}));
  }
  EXPECT_EQ(ReadFileBytes(run.single),
            "REPORT TAKEN   ON               :         0/1/ 2000 \r\n"
            "REPORT TAKEN TIME               :         0:0:0\r\n"
            "VOLUME NAME (VOL)               :         VOL001\r\n"
            "FILE NAME (IDFIC)               :         FDTIL.0001.DAT   \r\n"
            "REPORT TYPE                     :         Detail Billing\r\n"
            "REPORT TAKEN FROM DISK          :         A0\r\n"
            "\r\n\r\n" +
                ExpectedColumnNames());
  EXPECT_TRUE(fs::is_directory(outDir));
  EXPECT_EQ(FilesIn(outDir), std::set<std::string>{kManifest});
}

// A record that does not lie whole inside the file is not read: the walk ends there.
TEST_F(ExtractionRunTest, WalkEndsAtTheEndOfTheFile) {
  const std::vector<SimpleCall> calls = CallsOn(std::string(96, 'B'));
  DetailFileSpec spec;
  spec.withPrefix = false;
  const std::string bytes = BuildDetailFile(spec, Specs(calls));
  WriteFileBytes(run.input, bytes.substr(0, 2048 + 32 + 42 * 3 + 20));
  run.Choose(Mode::Single, true);
  run.ExtractAndProceed();
  std::string expected;
  for (int i = 0; i < 51; ++i)
    expected += calls[std::size_t(i)].Line(true);
  EXPECT_EQ(ReadFileBytes(run.single), expected);
  EXPECT_EQ(messages, (std::vector<Message>{Summary(51), NoEndOfDataWarning(run.input)}));
  EXPECT_EQ(state.counts.recordsRead, 51);
}

TEST_F(ExtractionRunTest, RecordPositionsReachPastTwoGiB) {
  // A sparse file whose record 5 of block 1100000 lies beyond 2^31 bytes.
  const std::int64_t block = 1100000;
  const std::int64_t offset = block * 2052 + 928 + 32 + 42 * 5;
  CallRecordSpec record;
  record.callingNumber = "7654321FFF";
  if (varnex::testing::WriteSparseFile(run.input, offset + 42, {{offset, record.Bytes()}}) ==
      varnex::testing::Sparse::NotSupported)
    GTEST_SKIP() << varnex::testing::kNoSparseFiles;
  ASSERT_TRUE(state.inputFileNo.Open(run.input).ok());
  state.headerOffset = 928;
  state.blockExtra = 4;
  state.blockCount = block + 1;
  Modmain::RecordWalk walk(state);
  const std::uint8_t* const read = Modmain::ReadRecord(state, walk, block, 5);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read), 42), record.Bytes());
  EXPECT_EQ(Modmain::ReadRecord(state, walk, block, 6), nullptr);  // past the end of the file
}

TEST_F(ExtractionRunTest, StatusLineOnlyWhenTheFileIsNotDetailBilling) {
  WriteFileBytes(run.input, std::string(4096, '\x11'));
  run.ExtractAndProceed();
  EXPECT_EQ(state.window.lblRpt, "Type  : Un Defined >-< Date : -- >-< Time : : >-< Disk  :  >");
  EXPECT_EQ(bench.port.repaints, std::vector<std::string>{state.window.lblRpt + " |  | "});
  EXPECT_EQ(messages.size(), 1u);  // WRONG DATA FILE of Extract Data
  EXPECT_EQ(FilesIn(run.dir.path().string()), std::set<std::string>{"file0001.dat"});
  EXPECT_EQ(state.window.lbldir, "");
  EXPECT_FALSE(state.inputFileNo.is_open());
  EXPECT_EQ(bench.port.pointers, std::vector<MousePointer>{MousePointer::Default});
}

TEST_F(ExtractionRunTest, NoOfRecordsWithZeroIsRefused) {
  run.WriteInput(Specs(CallsOn("A")));
  run.Choose(Mode::ByCount, false, 0);
  run.ExtractAndProceed();
  EXPECT_EQ(messages, (std::vector<Message>{{"No of Records must be at least 1", "ERROR",
                                             MessageIcon::Information}}));
  EXPECT_FALSE(fs::exists(run.outDir));
  EXPECT_EQ(state.window.lblRpt, kStatusLine);
  EXPECT_EQ(state.window.lbldir, "");
  EXPECT_FALSE(state.inputFileNo.is_open());
}

// Walk failures: the message comes after every file was closed and the pointer restored.
struct FailureCase {
  const char* name;
  Mode mode;
  // The single file name, relative to the test folder when it does not begin with "/".
  std::string singleFile;
  std::string failedFile;
  varnex::testing::SystemFailure reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkFailureTest : public ExtractionRunTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WalkFailureTest, EndsTheWalkWithOneMessage) {
  const FailureCase& c = GetParam();
  run.WriteInput(Specs(CallsOn("AB")));
  run.Choose(c.mode, false);
  if (c.mode == Mode::Single) {
    state.window.txtSingFile = c.singleFile[0] == '/' ? c.singleFile : run.dir.File(c.singleFile);
  }
  run.Extract();
  // The buttons changed after Extract Data: the walk stays the snapshot's, the directory is
  // not made.
  if (c.mode == Mode::ByDate)
    varnex::SelectOption(state.window, varnex::kRadSingleFile);
  Modmain::RunExtraction(state);
  const std::string failed = c.failedFile[0] == '/' ? c.failedFile
                             : c.mode == Mode::Single
                                 ? run.dir.File(c.failedFile)
                                 : varnex::testing::OutputFolderIn(run.dir, c.failedFile);
  EXPECT_EQ(messages,
            (std::vector<Message>{{failed + " could not be written: " + SystemReason(c.reason),
                                   "ERROR", MessageIcon::Critical}}));
  EXPECT_EQ(bench.port.pointers.back(), MousePointer::Default);
  EXPECT_FALSE(state.inputFileNo.is_open());
  EXPECT_FALSE(state.outputFileNo.is_open());
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkFailureTest,
                         ::testing::Values(FailureCase{"SingleFileInMissingFolder", Mode::Single,
                                                       "missing/out.txt", "missing/out.txt",
                                                       SystemFailure::PathMissing},
                                           // The lines wait in the writer's buffer: the failure
                                           // shows when the file is closed, before the summary.
                                           FailureCase{"FullDiskAtClose", Mode::Single, "/dev/full",
                                                       "/dev/full", SystemFailure::DiskFull},
                                           // The folder is named, before anything is read.
                                           FailureCase{"DirectoryNotMade", Mode::ByDate, "",
                                                       "3-5-05_FDTIL", SystemFailure::FileMissing}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractionRunTest, FullDiskStopsTheWalkBeforeFurtherRecords) {
  run.WriteInput(std::vector<CallRecordSpec>(100 * 48), true, false);
  run.Choose(Mode::Single, false);
  state.window.txtSingFile = "/dev/full";
  run.ExtractAndProceed();
  EXPECT_EQ(messages, (std::vector<Message>{{"/dev/full could not be written: " +
                                                 SystemReason(SystemFailure::DiskFull),
                                             "ERROR", MessageIcon::Critical}}));
  EXPECT_GT(state.counts.recordsRead, 0);
  EXPECT_LT(state.counts.recordsRead, 100 * 48);
  EXPECT_NE(state.window.lblProgress, "100%");
}

// A pread that fails once armed; the port arms it at its n-th repaint.
bool readsFail = false;
varnex::port::NativeSize FailingPread(varnex::port::NativeHandle fd, void* buffer,
                                      std::size_t count, varnex::port::NativeOffset offset) {
  if (readsFail) {
    errno = EIO;
    return -1;
  }
  return varnex::port::NativePread(fd, buffer, count, offset);
}

TEST_F(ExtractionRunTest, ReadErrorsOfTheInputEndTheRun) {
  // Armed at the status line the probe fails; armed after block 1 the walk fails: on one thread
  // in the second MiB of the file, keeping the lines of the records before; with workers in a
  // chunk that one of them reads then, keeping the lines of the chunks before it.
  const std::vector<SimpleCall> calls = CallsOn(std::string(600 * 48, 'A'));
  run.WriteInput(Specs(calls), true, false);
  std::string every;
  for (const SimpleCall& call : calls)
    every += call.Line(true);
  for (const int threads : {1, 0}) {
    for (const std::size_t armedAt : {1u, 2u}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", armed at " + std::to_string(armedAt));
      TestBench local;
      struct ArmingPort : varnex::testing::RecordingPort {
        std::size_t armAt = 0;
        void Repaint() override {
          RecordingPort::Repaint();
          if (repaints.size() == armAt)
            readsFail = true;
        }
      };
      ArmingPort port;
      port.armAt = armedAt;
      RunState arming(port, local.clock);
      arming.threads = threads;
      port.state = &arming;
      varnex::LoadMainWindow(arming);
      RunFixture fixture(arming);
      fixture.input = run.input;
      fixture.single = run.single;
      fixture.Choose(Mode::Single, true);
      fs::remove(run.single);
      readsFail = false;
      varnex::port::systemCalls.pread = &FailingPread;
      fixture.ExtractAndProceed();
      readsFail = false;
      EXPECT_EQ(port.messages, (std::vector<Message>{{run.input + " could not be read: " +
                                                          SystemReason(SystemFailure::DeviceError),
                                                      "ERROR", MessageIcon::Critical}}));
      EXPECT_FALSE(arming.inputFileNo.is_open());
      if (armedAt == 1) {
        EXPECT_FALSE(fs::exists(run.single));
      } else if (threads == 1) {
        // Records that end inside the first MiB of the file.
        std::int64_t whole = 0;
        for (std::int64_t k = 0; k < 600; ++k) {
          for (int r = 0; r < 48; ++r) {
            if (928 + k * 2052 + 32 + 42 * r + 42 <= varnex::InputReader::kChunkSize)
              ++whole;
          }
        }
        std::string expected;
        for (std::int64_t i = 0; i < whole; ++i)
          expected += calls[std::size_t(i)].Line(true);
        EXPECT_EQ(ReadFileBytes(run.single), expected);
      } else {
        // The lines of whole blocks from the first on, the first block's at least, none after a
        // gap and none made up.
        const std::string kept = ReadFileBytes(run.single);
        const std::size_t block = 48 * calls[0].Line(true).size();
        EXPECT_GE(kept.size(), block);
        EXPECT_LT(kept.size(), every.size());
        EXPECT_EQ(kept.size() % block, 0U);
        EXPECT_EQ(kept, every.substr(0, kept.size()));
      }
    }
  }
}

// An output file that is the input itself, by another name, is never opened, nor removed: as the
// single file; as a file named like output in the folder, which no manifest claims; and as a
// file the manifest of an earlier run of this input lists, which a rerun would remove.
TEST_F(ExtractionRunTest, InputIsNeverOverwritten) {
  run.WriteInput(Specs(CallsOn("AB")));
  const std::string original = ReadFileBytes(run.input);
  const Message isInput{run.input + " is the input file; choose another output file", "ERROR",
                        MessageIcon::Critical};
  const Message unknown{run.outDir + " holds files of an unknown run; move them away first",
                        "ERROR", MessageIcon::Critical};
  const struct {
    Mode mode;
    const char* link;  // in the output directory, a hard link to the input
    bool claimed;      // by the manifest of an earlier run of the input
    Message message;
  } cases[] = {{Mode::Single, "", false, isInput},
               {Mode::ByCount, "file1.txt", false, unknown},
               {Mode::ByDate, "Det_05-5-1.txt", false, unknown},
               {Mode::ByCount, "file1.txt", true, isInput},
               {Mode::ByDate, "Det_05-5-1.txt", true, isInput}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.claimed ? ", claimed" : ""));
    fs::remove_all(run.outDir);
    run.Choose(c.mode, false);
    state.window.txtSingFile = run.dir.File("./sub/../file0001.dat");
    fs::create_directories(run.dir.File("sub"));
    if (c.claimed)
      run.ExtractAndProceed();
    messages.clear();
    if (*c.link != '\0') {
      fs::create_directories(run.outDir);
      fs::remove(run.Out(c.link));
      fs::create_hard_link(run.input, run.Out(c.link));
    }
    run.ExtractAndProceed();
    EXPECT_EQ(messages, std::vector<Message>{c.message});
    EXPECT_EQ(ReadFileBytes(run.input), original);
    EXPECT_FALSE(state.inputFileNo.is_open());
  }
}

// A clock whose time of day and monotonic time move from one reading to the next.
class SteppingClock : public varnex::Clock {
 public:
  varnex::TimeOfDay Now() const override { return times[std::min<std::size_t>(nowCalls++, 1)]; }
  varnex::CalendarDate Today() const override { return {2005, 10, 9}; }
  std::chrono::steady_clock::time_point Monotonic() const override {
    return std::chrono::steady_clock::time_point{} +
           (monotonicCalls++ == 0 ? std::chrono::milliseconds(0) : elapsed);
  }
  varnex::TimeOfDay times[2];
  std::chrono::milliseconds elapsed{0};
  mutable std::size_t nowCalls = 0;
  mutable std::size_t monotonicCalls = 0;
};

TEST(FinishRunTest, ElapsedSecondsAreMonotonicAndRoundedDown) {
  const struct {
    varnex::TimeOfDay start;
    varnex::TimeOfDay end;
    std::int64_t elapsedMs;
    std::int64_t seconds;
  } cases[] = {
      {{10, 59, 50}, {11, 0, 20}, 30000, 30},
      {{10, 15, 30}, {11, 15, 10}, 3580000, 3580},  // within the hour: -20
      {{10, 0, 0}, {11, 10, 0}, 4200000, 4200},     // within the hour: 600
      {{10, 0, 0}, {10, 0, 2}, 2999, 2},
  };
  for (const auto& c : cases) {
    varnex::testing::RecordingPort port;
    SteppingClock clock;
    clock.times[0] = c.start;
    clock.times[1] = c.end;
    clock.elapsed = std::chrono::milliseconds(c.elapsedMs);
    RunState state(port, clock);
    varnex::LoadMainWindow(state);
    Modmain::StartRun(state);
    state.recordCount = 1000;
    ASSERT_TRUE(Modmain::FinishRun(state).ok());
    EXPECT_EQ(port.messages, std::vector<Message>{Summary(1000, c.seconds)}) << c.elapsedMs;
    EXPECT_EQ(state.window.lblProgress, "");
  }
}

}  // namespace
