// OutputFiles, the files of one output and their account: the lines and bytes each file's close
// counts (once, also for a file kept open from one input to the next), the date files kept open
// and the least recently used closed to make room, and closes that fail, the first failure
// coming back and those of other files kept.
#include "core/output_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "port/system_calls.h"
#include "support/temp_dir.h"

namespace {

using varnex::OutputFiles;
using varnex::Status;
using varnex::TextWriter;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;

// Fails every write of bytes that hold "fail", as a full disk would.
varnex::port::NativeSize WriteFailingMarkedBytes(varnex::port::NativeHandle handle,
                                                 const void* data, std::size_t count) {
  if (std::string_view(static_cast<const char*>(data), count).find("fail") !=
      std::string_view::npos) {
    errno = ENOSPC;
    return -1;
  }
  return varnex::port::NativeWrite(handle, data, count);
}

// An output folder open for the files, and the run state's two fields OutputFiles works on.
class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(files.folder().Open(dir.path().string()).ok()); }
  void TearDown() override { varnex::port::systemCalls.write = varnex::port::kSystemCalls.write; }

  // Opens `name` of the folder as the file written now and writes `lines` record lines of `text`.
  void Write(const std::string& name, int lines, const std::string& text = "line") {
    files.List(name);
    ASSERT_TRUE(files.OpenInFolder(name, files.PathInFolder(name), TextWriter::Mode::Output).ok())
        << name;
    WriteLines(lines, text);
  }
  void WriteLines(int lines, const std::string& text = "line") {
    for (int k = 0; k < lines; ++k) {
      varnex::PrintItem(current, text, varnex::Ending::EndOfLine);
      current.CountLine();
    }
  }
  const varnex::ManifestFile& Listed(const std::string& name) {
    return *files.manifest().Find(name);
  }

  TempDir dir;
  TextWriter current;
  OutputFiles files{current};
};

TEST_F(OutputFilesTest, EachCloseCountsTheLinesAndBytesOfItsFile) {
  Write("file1.txt", 3);
  EXPECT_EQ(current.path(), dir.File("file1.txt"));
  Write("file2.txt", 2, "other");  // closes file1.txt first
  ASSERT_TRUE(files.CloseAll().ok());

  EXPECT_EQ(files.linesWritten(), 5);
  EXPECT_EQ(files.writtenFiles().size(), 2u);
  EXPECT_EQ(Listed("file1.txt").lines, 3);
  EXPECT_EQ(Listed("file1.txt").bytes, 3 * 6);
  EXPECT_TRUE(Listed("file1.txt").made);
  EXPECT_EQ(Listed("file2.txt").lines, 2);
  EXPECT_EQ(ReadFileBytes(dir.File("file2.txt")), "other\r\nother\r\n");
  // Listed ahead but never made: no lines, not made.
  files.List("file3.txt");
  EXPECT_FALSE(Listed("file3.txt").made);
}

// A file kept open for the next input of a merge counts its lines so far for this input, and only
// the lines after them when it is closed at last.
TEST_F(OutputFilesTest, FileKeptOpenForTheNextInputCountsEachLineOnce) {
  ASSERT_TRUE(files.OpenSingle(dir.File("single.txt"), TextWriter::Mode::Output).ok());
  WriteLines(4);
  ASSERT_TRUE(files.KeepSingleOpenForNext().ok());
  EXPECT_EQ(files.linesWritten(), 4);
  EXPECT_TRUE(current.is_open());

  files.StartRun();  // the next input
  WriteLines(2);
  ASSERT_TRUE(files.PutOnDisk().ok());
  EXPECT_EQ(files.linesWritten(), 2);
  EXPECT_FALSE(current.is_open());
  EXPECT_EQ(ReadFileBytes(dir.File("single.txt")).size(), 6u * 6);
}

// With three date files open at most, a fourth date closes the one used longest ago; with one at
// a time, the file written now itself goes.
TEST_F(OutputFilesTest, KeepsTheMostRecentlyUsedDateFilesOpen) {
  files.dates().SetMostOpen(3);
  const auto openNames = [&] {
    std::vector<std::string> names;
    for (const varnex::OpenDateFile& kept : files.dates().kept()) {
      if (kept.writer.is_open())
        names.push_back(kept.name);
    }
    return names;
  };
  Write("Det_1.txt", 1);
  ASSERT_TRUE(files.KeepCurrentOpen(1).ok());
  Write("Det_2.txt", 1);
  ASSERT_TRUE(files.KeepCurrentOpen(2).ok());
  Write("Det_3.txt", 1);
  EXPECT_EQ(openNames(), (std::vector<std::string>{"Det_1.txt", "Det_2.txt"}));

  // Back to day 1: the file of day 3 is kept in its place.
  files.TradeWith(*files.dates().OfKey(1), 3);
  EXPECT_TRUE(files.IsCurrent("Det_1.txt"));
  EXPECT_EQ(current.path(), dir.File("Det_1.txt"));
  ASSERT_TRUE(files.KeepCurrentOpen(1).ok());  // day 2, used longest ago, is closed
  EXPECT_EQ(Listed("Det_2.txt").lines, 1);
  EXPECT_EQ(Listed("Det_1.txt").lines, 0);
  Write("Det_4.txt", 1);
  EXPECT_EQ(files.dates().Named("Det_2.txt"), nullptr);
  EXPECT_NE(files.dates().OfKey(3), nullptr);

  ASSERT_TRUE(files.CloseAll().ok());
  EXPECT_EQ(files.linesWritten(), 4);
  EXPECT_TRUE(files.dates().kept().empty());

  files.dates().SetMostOpen(1);
  Write("Det_5.txt", 1);
  ASSERT_TRUE(files.KeepCurrentOpen(5).ok());
  EXPECT_FALSE(current.is_open());
  EXPECT_TRUE(files.dates().kept().empty());
  EXPECT_EQ(Listed("Det_5.txt").lines, 1);
}

// Every file is closed whatever fails: the first failure comes back, the failures of other files
// are kept for their messages, and a file whose lines did not reach it counts none of them.
TEST_F(OutputFilesTest, ClosesEveryFileWhateverFailsAndKeepsTheOtherFailures) {
  Write("Det_1.txt", 2, "fail");
  ASSERT_TRUE(files.KeepCurrentOpen(1).ok());
  Write("Det_2.txt", 2);
  ASSERT_TRUE(files.KeepCurrentOpen(2).ok());
  Write("Det_3.txt", 1, "fail");
  varnex::port::systemCalls.write = &WriteFailingMarkedBytes;

  const Status first = files.CloseAll();
  EXPECT_EQ(first.path(), dir.File("Det_1.txt"));
  ASSERT_EQ(files.furtherFailures().size(), 1u);
  EXPECT_EQ(files.furtherFailures()[0].path(), dir.File("Det_3.txt"));
  EXPECT_FALSE(current.is_open());
  EXPECT_TRUE(files.dates().kept().empty());
  EXPECT_EQ(files.linesWritten(), 2);
  EXPECT_EQ(Listed("Det_1.txt").lines, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("Det_2.txt")), "line\r\nline\r\n");

  files.StartRun();
  EXPECT_TRUE(files.furtherFailures().empty());
  EXPECT_EQ(files.linesWritten(), 0);
}

}  // namespace
