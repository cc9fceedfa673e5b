// The output directory rule on POSIX, the location line, and the names of the date files.
#include "detail/output_policies.h"

#include "detail/call_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "detail/record_fields.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

namespace fs = std::filesystem;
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

// A date folder open for the date files, with the header taken on day 5 of 2010.
class SwitchDateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.options.delimited = true;
    state.takenYear = 2010;
    state.takenDayOfYear = 5;
    state.outputDir = dir.path().string();
    ASSERT_TRUE(state.outputFiles.folder().Open(state.outputDir).ok());
  }
  // The switch before a call whose day bytes are the four hex digits `key`.
  void Switch(const std::string& key) {
    const std::string bytes =
        varnex::switch_files::BytesOfHex(std::string(6, '1') + key + std::string(74, '1'));
    const std::int32_t dateKey =
        Modmain::DateKeyOf(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    EXPECT_TRUE(Modmain::SwitchDateFile(state, dateKey).ok()) << key;
  }

  TempDir dir;
  TestBench bench;
  varnex::RunState& state = bench.state;
};

// Date keys of successive records, and whether each switch reopens a file for append.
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
    EXPECT_EQ(state.outputPath, dir.File(step.file)) << step.key;
    EXPECT_EQ(state.appendMode, step.append) << step.key;
    EXPECT_TRUE(state.outputFileNo.is_open());
  }
  EXPECT_EQ(state.curDateKey, 0x0001);
}

// Day bytes that are no date can name the file of another key ("012A" reads as day 12, of the
// year before the file was taken as day 5): the lines of both keys go to that one file, in
// order, whether it is the open file or kept open.
TEST_F(SwitchDateFileTest, KeysOfOneNameWriteOneFile) {
  for (const char* key : {"0012", "012A", "0013", "012A", "0012", "0013"}) {
    Switch(key);
    varnex::PrintItem(state.outputFileNo, key, varnex::Ending::EndOfLine);
  }
  ASSERT_TRUE(state.outputFiles.CloseAll().ok());
  EXPECT_EQ(varnex::testing::FilesIn(state.outputDir),
            (std::set<std::string>{"Det_09-1-12.txt", "Det_09-1-13.txt", varnex::kManifestName,
                                   varnex::OutputFolder::kLockName}));
  EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File("Det_09-1-12.txt")),
            "0012\r\n012A\r\n012A\r\n0012\r\n");
  EXPECT_EQ(varnex::testing::ReadFileBytes(dir.File("Det_09-1-13.txt")), "0013\r\n0013\r\n");
}

// Sixteen date files stay open; a seventeenth date closes the one used longest ago, which is
// reopened for append when its date comes back.
TEST_F(SwitchDateFileTest, KeepsTheSixteenLastUsedOpen) {
  const auto nameOfOutputFile = [&] { return fs::path(state.outputPath).filename().string(); };
  const auto switchTo = [&](int day) {
    Switch(std::string(day < 10 ? "000" : "00") + std::to_string(day));
    return nameOfOutputFile();
  };
  const auto openNames = [&] {
    std::set<std::string> names;
    if (state.outputFileNo.is_open())
      names.insert(nameOfOutputFile());
    for (const varnex::OpenDateFile& kept : state.outputFiles.dates().kept()) {
      if (kept.writer.is_open())
        names.insert(kept.name);
    }
    return names;
  };
  std::set<std::string> open;
  std::vector<std::string> names = {""};  // by day
  for (int day = 1; day <= 16; ++day) {
    names.push_back(switchTo(day));
    open.insert(names.back());
    EXPECT_FALSE(state.appendMode);
  }
  EXPECT_EQ(openNames(), open);
  switchTo(1);
  EXPECT_TRUE(state.appendMode);
  EXPECT_EQ(openNames(), open);

  open.erase(names[2]);
  open.insert(switchTo(17));
  EXPECT_FALSE(state.appendMode);
  EXPECT_EQ(openNames(), open);
  open.erase(names[3]);
  EXPECT_EQ(switchTo(2), names[2]);
  open.insert(names[2]);
  EXPECT_TRUE(state.appendMode);
  EXPECT_EQ(openNames(), open);
}

}  // namespace
