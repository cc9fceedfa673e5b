// OutputFiles, the files of one output and their account: the lines and bytes each file's close
// counts (once, also for a file kept open from one input to the next); and the buffers of the
// date files, within their memory.
#include "core/output_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// The buffers of the date files: lines of one date fill its buffer up to kMostPerFile before it
// must go to its file; with more dates than the memory holds buffers of that size, each first
// buffer is smaller and another date's buffer goes to make room, so the memory stays within
// kMemory and every write to a file carries many lines, whatever the number of dates.
TEST(DateFilesTest, BuffersStayWithinTheirMemoryAndWriteManyLinesAtOnce) {
  constexpr std::size_t kLine = 120;
  for (const int dates : {1, 5, 366, 5000}) {
    varnex::DateFiles files;
    std::int64_t writes = 0;
    std::int64_t lines = 0;
    std::int64_t written = 0;  // lines that went to a file
    const auto write = [&](varnex::DateFile& file) {
      ++writes;
      written += file.lines;
      varnex::DateFiles::Emptied(file);
    };
    for (int n = 0; n < 200000; ++n) {
      const std::int32_t key = n % dates;
      varnex::DateFile* file = files.OfKey(key);
      if (file == nullptr)
        file = &files.Add(key, "Det_" + std::to_string(key) + ".txt");
      varnex::DateFile* victim = nullptr;
      char* room = files.RoomFor(*file, kLine, victim);
      while (room == nullptr) {
        write(victim != nullptr ? *victim : *file);
        if (victim != nullptr)
          files.Release(*victim);
        room = files.RoomFor(*file, kLine, victim);
      }
      std::memset(room, 'x', kLine);
      files.Take(*file, room + kLine);
      ++lines;
      ASSERT_LE(files.memory(), varnex::DateFiles::kMemory) << dates;
    }
    for (varnex::DateFile& file : files.files())
      written += file.lines;
    EXPECT_EQ(written, lines) << dates;
    EXPECT_EQ(files.files().size(), static_cast<std::size_t>(dates));
    // Every write carries the lines of a share of the memory: kMostPerFile's for a few dates,
    // about kMemory / dates for many, never a write for every line.
    const std::int64_t share = static_cast<std::int64_t>(
        std::min(varnex::DateFiles::kMostPerFile,
                 varnex::DateFiles::kMemory / (4 * static_cast<std::size_t>(dates))) /
        kLine);
    EXPECT_GE(lines / std::max<std::int64_t>(writes, 1), std::max<std::int64_t>(share, 2)) << dates;
  }
}

// Two keys whose names are one (day bytes that are no date) share one date file.
TEST(DateFilesTest, KeysOfOneNameShareTheirFile) {
  varnex::DateFiles files;
  varnex::DateFile& first = files.Add(0x0012, "Det_09-1-12.txt");
  EXPECT_EQ(&files.Add(0x012A, "Det_09-1-12.txt"), &first);
  EXPECT_EQ(files.OfKey(0x012A), &first);
  EXPECT_EQ(files.Named("Det_09-1-12.txt"), &first);
  EXPECT_EQ(files.OfKey(0x0013), nullptr);
  EXPECT_EQ(files.files().size(), 1u);
  files.Drop();
  EXPECT_EQ(files.OfKey(0x0012), nullptr);
  EXPECT_EQ(files.Named("Det_09-1-12.txt"), nullptr);
}

}  // namespace
