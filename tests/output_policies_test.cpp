// The output directory rule on POSIX, the location line, and the names of the date files.
#include "detail/output_policies.h"

#include "detail/call_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "port/system_calls.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

namespace fs = std::filesystem;
using varnex::switch_files::CallRecordSpec;
using varnex::testing::TempDir;
using varnex::testing::TestBench;

struct DirectoryCase {
  std::string txtIPF;
  int day;
  int month;
  int year;
  std::string expected;  // relative expectations are under the current folder
};

// The folder of the input, then D-M-YY_FDTIL. On Windows, where the box starts with a drive letter,
// the root of that drive instead; a relative or network path names no drive.
TEST(OutputDirectoryTest, FolderOfTheInputBoxThenTheHeaderDate) {
  const std::string here = varnex::port::TextOf(fs::current_path());
  const DirectoryCase cases[] = {
#ifdef _WIN32
      {"C:\\data\\switch\\file0001.dat", 9, 10, 2005, "C:\\9-10-05_FDTIL"},
      {"d:/tapes/../file0001.dat", 31, 12, 2009, "d:\\31-12-09_FDTIL"},
      {"E:file0001.dat", 1, 1, 2010, "E:\\1-1-10_FDTIL"},
      {"file0001.dat", 3, 5, 2005, here + "\\3-5-05_FDTIL"},
      {"", 3, 5, 2005, here + "\\3-5-05_FDTIL"},
      {"tapes\\sub\\..\\file0001.dat", 3, 5, 2005, here + "\\tapes\\3-5-05_FDTIL"},
      {"\\\\server\\share\\file0001.dat", 3, 5, 2005, "\\\\server\\share\\3-5-05_FDTIL"},
#else
      {"/data/switch/file0001.dat", 9, 10, 2005, "/data/switch/9-10-05_FDTIL"},
      {"/data/switch/../tapes/./file0001.dat", 31, 12, 2009, "/data/tapes/31-12-09_FDTIL"},
      {"/file0001.dat", 1, 1, 2010, "/1-1-10_FDTIL"},
      {"file0001.dat", 3, 5, 2005, here + "/3-5-05_FDTIL"},
      {"", 3, 5, 2005, here + "/3-5-05_FDTIL"},
      {"tapes/sub/../file0001.dat", 3, 5, 2005, here + "/tapes/3-5-05_FDTIL"},
      {"/data/switch/", 3, 5, 2005, "/data/switch/3-5-05_FDTIL"},
#endif
  };
  for (const DirectoryCase& c : cases) {
    TestBench bench;
    bench.state.window.txtIPF = c.txtIPF;
    bench.state.takenDay = c.day;
    bench.state.takenMonth = c.month;
    bench.state.takenYear = c.year;
    EXPECT_EQ(Modmain::OutputDirectoryName(bench.state), c.expected) << c.txtIPF;
  }
}

TEST(OutputDirectoryTest, MadeOnlyWhileMultiFileIsSelected) {
  TempDir dir;
  TestBench bench;
  auto& state = bench.state;
  state.outputDir = dir.File("9-10-05_FDTIL");
  varnex::SelectOption(state.window, varnex::kRadSingleFile);
  Modmain::CreateOutputDir(state);
  EXPECT_FALSE(fs::exists(state.outputDir));
  varnex::SelectOption(state.window, varnex::kRadMultiFile);
  Modmain::CreateOutputDir(state);
  Modmain::CreateOutputDir(state);  // already there: nothing happens
  EXPECT_TRUE(fs::is_directory(state.outputDir));
}

TEST(OutputDirectoryTest, LocationLineNamesTheDirectoryOrTheSingleFile) {
  TestBench bench;
  auto& state = bench.state;
  state.outputDir = "/data/9-10-05_FDTIL";
  state.window.txtSingFile = "/home/op/Report.txt";
  Modmain::SetOutputLocationLine(state);
  EXPECT_EQ(state.window.lbldir, "Report Files Available in  /data/9-10-05_FDTIL  Directory");
  varnex::SelectOption(state.window, varnex::kRadSingleFile);
  Modmain::SetOutputLocationLine(state);
  EXPECT_EQ(state.window.lbldir, "Report Available in  /home/op/Report.txt");
}

// Fails every write of bytes that hold a time of hour 13, as a full disk would.
varnex::port::NativeSize WriteFailingHour13(varnex::port::NativeHandle handle, const void* data,
                                            std::size_t count) {
  if (std::string_view(static_cast<const char*>(data), count).find("13:") !=
      std::string_view::npos) {
    errno = ENOSPC;
    return -1;
  }
  return varnex::port::NativeWrite(handle, data, count);
}

// A date folder open for the date files, with the header taken on day 5 of 2010, and delimited
// lines of the call time alone.
class SwitchDateFileTest : public ::testing::Test {
 protected:
  static const varnex::RunState& Configured(varnex::RunState& state) {
    state.options.delimited = true;
    state.delimiter.assign(1, ',');
    state.takenYear = 2010;
    state.takenDayOfYear = 5;
    state.window.optData.fill(varnex::CheckState::Unchecked);
    state.window.optData[5] = varnex::CheckState::Checked;
    Modmain::BuildFieldList(state);
    return state;
  }
  void SetUp() override {
    state.outputDir = dir.path().string();
    ASSERT_TRUE(state.outputFiles.folder().Open(state.outputDir).ok());
  }
  void TearDown() override { varnex::port::systemCalls.write = varnex::port::kSystemCalls.write; }

  // The switch before a call whose day bytes are the four hex digits `key`.
  void Switch(const std::string& key) {
    const std::string bytes =
        varnex::switch_files::BytesOfHex(std::string(6, '1') + key + std::string(74, '1'));
    Modmain::SwitchDateFile(
        state, Modmain::DateKeyOf(reinterpret_cast<const std::uint8_t*>(bytes.data())));
  }
  // A call of the date `key` at the time `time` (six digits), switched to and written.
  void Put(const std::string& key, const std::string& time) {
    Switch(key);
    CallRecordSpec call;
    call.dayOfYear = key;
    call.time = time;
    std::string bytes = call.Bytes();
    bytes.resize(bytes.size() + Modmain::kRecordReadPast);
    const varnex::Status put = Modmain::PutDateLine(
        state, context, scratch, reinterpret_cast<const std::uint8_t*>(bytes.data()));
    EXPECT_TRUE(put.ok()) << put.reason();
    EXPECT_FALSE(state.outputFileNo.is_open()) << "the date files have writers of their own";
  }
  const varnex::ManifestFile& Listed(const std::string& name) {
    return *state.outputFiles.manifest().Find(name);
  }

  TempDir dir;
  TestBench bench;
  varnex::RunState& state = bench.state;
  const Modmain::WalkContext context = Modmain::WalkContextOf(Configured(state));
  Modmain::RecordScratch scratch{context};
};

// Date keys of successive calls, the date file each goes to, and whether its lines follow lines
// of the output before them.
TEST_F(SwitchDateFileTest, NamesAndAppendsByDateFile) {
  const struct {
    const char* key;
    const char* file;
    bool append;
  } steps[] = {
      {"0365", "Det_09-12-31.txt", false}, {"0365", "Det_09-12-31.txt", false},
      {"0001", "Det_10-1-1.txt", false},   {"0365", "Det_09-12-31.txt", true},
      {"0002", "Det_10-1-2.txt", false},   {"0001", "Det_10-1-1.txt", true},
  };
  for (const auto& step : steps) {
    Switch(step.key);
    EXPECT_EQ(state.outputFiles.dates().current()->name, step.file) << step.key;
    EXPECT_EQ(state.appendMode, step.append) << step.key;
    EXPECT_FALSE(state.outputFileNo.is_open());
  }
  EXPECT_EQ(state.curDateKey, 0x0001);
}

// Day bytes that are no date can name the file of another key ("012A" reads as day 12, of the
// year before the file was taken as day 5): the lines of both keys go to that one file, in
// order.
TEST_F(SwitchDateFileTest, KeysOfOneNameWriteOneFile) {
  const char* const keys[] = {"0012", "012A", "0013", "012A", "0012", "0013"};
  for (int n = 0; n < 6; ++n)
    Put(keys[n], "00000" + std::to_string(n));
  ASSERT_TRUE(Modmain::FlushDateFiles(state).ok());
  ASSERT_TRUE(state.outputFiles.CloseAll().ok());
  EXPECT_EQ(varnex::testing::FilesIn(state.outputDir),
            (std::set<std::string>{"Det_09-1-12.txt", "Det_09-1-13.txt", varnex::kManifestName,
                                   varnex::OutputFolder::kLockName}));
  EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File("Det_09-1-12.txt")),
            "00:00:00\r\n00:00:01\r\n00:00:03\r\n00:00:04\r\n");
  EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File("Det_09-1-13.txt")),
            "00:00:02\r\n00:00:05\r\n");
}

// Every day of a year interleaved call by call, as a merged tape can hold them, with sixteen date
// files open at most: each file holds its lines in the order of the calls and the manifest counts
// them all.
TEST_F(SwitchDateFileTest, EveryDayOfAYearInterleavedKeepsEveryLineInOrder) {
  state.outputFiles.dates().SetMostOpen(16);
  const auto open = [&] {
    int count = 0;
    for (const varnex::DateFile& file : state.outputFiles.dates().files())
      count += file.writer.is_open() ? 1 : 0;
    return count;
  };
  std::vector<std::string> keys;
  for (int day = 1; day <= 365; ++day) {
    const std::string digits = std::to_string(day);
    keys.push_back(std::string(4 - digits.size(), '0') + digits);
  }
  std::map<std::string, std::string> expected;  // by file name
  for (int round = 0; round < 40; ++round) {
    for (const std::string& key : keys) {
      const std::string time =
          "00" + std::string(round < 10 ? "0" : "") + std::to_string(round) + "00";
      Put(key, time);
      expected[state.outputFiles.dates().current()->name] += "00:" + time.substr(2, 2) + ":00\r\n";
    }
    EXPECT_LE(open(), 16) << round;
  }
  Switch("0366");  // a date of calls the filters leave out: its file holds no line
  expected[state.outputFiles.dates().current()->name] = "";
  ASSERT_TRUE(Modmain::FlushDateFiles(state).ok());
  ASSERT_TRUE(state.outputFiles.CloseAll().ok());
  ASSERT_EQ(expected.size(), 366u);
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File(name)), text) << name;
    EXPECT_EQ(Listed(name).lines, text.empty() ? 0 : 40) << name;
    EXPECT_TRUE(Listed(name).made) << name;
  }
  EXPECT_EQ(state.outputFiles.linesWritten(), 40 * 365);
  EXPECT_TRUE(state.outputFiles.dates().files().empty());
}

// At the end every date file is written whatever fails: the first failure comes back, the
// failures of other files are kept for their messages, and once the files are closed a file
// whose lines did not reach it counts none of them.
TEST_F(SwitchDateFileTest, EveryDateFileIsWrittenWhateverFails) {
  Put("0001", "130001");
  Put("0002", "000002");
  Put("0003", "130003");
  Put("0002", "000004");
  varnex::port::systemCalls.write = &WriteFailingHour13;
  const varnex::Status first = Modmain::FlushDateFiles(state);
  EXPECT_EQ(first.path(), dir.File("Det_10-1-1.txt"));
  ASSERT_EQ(state.outputFiles.furtherFailures().size(), 1u);
  EXPECT_EQ(state.outputFiles.furtherFailures()[0].path(), dir.File("Det_10-1-3.txt"));
  EXPECT_EQ(state.outputFiles.CloseAll().path(), dir.File("Det_10-1-1.txt"));
  EXPECT_FALSE(state.outputFileNo.is_open());
  EXPECT_EQ(state.outputFiles.linesWritten(), 2);
  EXPECT_EQ(Listed("Det_10-1-1.txt").lines, 0);
  EXPECT_EQ(Listed("Det_10-1-2.txt").lines, 2);
  EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File("Det_10-1-2.txt")), "00:00:02\r\n00:00:04\r\n");
}

}  // namespace
