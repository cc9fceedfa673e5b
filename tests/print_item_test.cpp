// PrintItem through the buffered text writer, compared byte for byte: text and number items,
// the three endings with 14-column zones, CR LF, the column of each open file, and write
// errors kept for the caller.
#include "core/text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/field_text.h"
#include "port/system_calls.h"

#include "support/temp_dir.h"

namespace {

using varnex::Ending;
using varnex::PrintItem;
using varnex::TextWriter;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// One output file in a temp folder of its own. The member order matters: path is built from dir,
// so dir comes first, and since members are destroyed in reverse, the writer goes before the
// folder it writes into.
struct File {
  TempDir dir;
  std::string path = dir.File("out.txt");
  TextWriter out;
  // EXPECT rather than ASSERT here and in Written, because a fatal assertion returns from the
  // function and can't be used in a constructor or in a function that returns a value.
  explicit File(TextWriter::Mode mode = TextWriter::Mode::Output) {
    EXPECT_TRUE(out.Open(path, mode).ok());
  }
  // Closes before reading, as text still in the buffer is not yet in the file. The writer is
  // closed afterwards, so a test calls this last.
  std::string Written() {
    EXPECT_TRUE(out.Close().ok());
    return ReadFileBytes(path);
  }
};

// A zone advance writes 1 to 14 spaces, up to the next zone start after the column.
TEST(PrintItem, ZoneAdvanceAfterTextsOfEveryLength) {
  struct Case {
    int length;
    int spaces;
  };
  // Columns count from 1, so a text of 13 leaves column 14 and needs one space to reach 15. A text
  // of 14 already ends at zone start 15, yet still moves on a whole zone, 14 spaces to column 29.
  const Case cases[] = {{0, 14},  {1, 13},  {4, 10}, {9, 5},   {13, 1}, {14, 14},
                        {15, 13}, {18, 10}, {27, 1}, {28, 14}, {29, 13}};
  for (const Case& c : cases) {
    File f;
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    PrintItem(f.out, text, Ending::ZoneAdvance);
    // Read before the next item moves it: 4 characters and 10 spaces leave column 15.
    EXPECT_EQ(f.out.column(), c.length + c.spaces + 1) << c.length;
    PrintItem(f.out, "y", Ending::EndOfLine);
    EXPECT_EQ(f.Written(), text + Spaces(c.spaces) + "y\r\n") << c.length;
  }
}

TEST(PrintItem, NumberItemsCarryASignPositionAndATrailingSpace) {
  struct Case {
    std::int64_t value;
    Ending ending;
    std::string expected;
  };
  // A value of zero or more has a space where the minus would stand. " 2005 " takes 6 columns, so
  // its zone advance adds 8 spaces. The smallest 64-bit value is here because its magnitude does
  // not fit the signed type, so negating it would overflow.
  const Case cases[] = {
      {2005, Ending::Nothing, " 2005 "},
      {0, Ending::Nothing, " 0 "},
      {-1, Ending::Nothing, "-1 "},
      {-32768, Ending::Nothing, "-32768 "},
      {65535, Ending::EndOfLine, " 65535 \r\n"},
      {2005, Ending::ZoneAdvance, " 2005 " + Spaces(8)},
      {std::numeric_limits<std::int64_t>::min(), Ending::Nothing, "-9223372036854775808 "},
      {std::numeric_limits<std::int64_t>::max(), Ending::Nothing, " 9223372036854775807 "},
  };
  for (const Case& c : cases) {
    File f;
    PrintItem(f.out, c.value, c.ending);
    EXPECT_EQ(f.Written(), c.expected) << c.value;
  }
}

TEST(PrintItem, LinesEndInCrLfAndStartAgainAtColumnOne) {
  File f;
  PrintItem(f.out, "AB", Ending::Nothing);
  // The zone counts from the start of the line, not of the item: "CD" ends at column 5, so 10
  // spaces follow.
  PrintItem(f.out, "CD", Ending::ZoneAdvance);
  EXPECT_EQ(f.out.column(), 15);
  PrintItem(f.out, "", Ending::EndOfLine);
  EXPECT_EQ(f.out.column(), 1);
  // An empty item at column 1 still ends the line, which gives the blank line in the expected
  // text.
  PrintItem(f.out, "", Ending::EndOfLine);
  PrintItem(f.out, "E", Ending::ZoneAdvance);
  PrintItem(f.out, 7, Ending::ZoneAdvance);
  PrintItem(f.out, "F", Ending::EndOfLine);
  EXPECT_EQ(f.Written(),
            "ABCD" + Spaces(10) + "\r\n\r\nE" + Spaces(13) + " 7 " + Spaces(11) + "F\r\n");
}

TEST(PrintItem, EachOpenFileKeepsItsOwnColumn) {
  TempDir dir;
  TextWriter first;
  TextWriter second;
  ASSERT_TRUE(first.Open(dir.File("a.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(second.Open(dir.File("b.txt"), TextWriter::Mode::Output).ok());
  // The calls alternate so that a shared column would show: the second file's "1" would then start
  // at column 6 and get 8 spaces instead of 13.
  PrintItem(first, "12345", Ending::Nothing);
  PrintItem(second, "1", Ending::ZoneAdvance);
  PrintItem(first, "6", Ending::ZoneAdvance);
  PrintItem(second, "2", Ending::ZoneAdvance);
  PrintItem(first, "7", Ending::EndOfLine);
  PrintItem(second, "3", Ending::EndOfLine);
  ASSERT_TRUE(first.Close().ok());
  ASSERT_TRUE(second.Close().ok());
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "123456" + Spaces(8) + "7\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("b.txt")), "1" + Spaces(13) + "2" + Spaces(13) + "3\r\n");
}

// A file opened for append starts at column 1, whatever its last line holds.
TEST(PrintItem, AppendStartsAtColumnOneAfterTheOldEnd) {
  File f;
  PrintItem(f.out, "OLD", Ending::Nothing);
  ASSERT_TRUE(f.out.Close().ok());
  ASSERT_TRUE(f.out.Open(f.path, TextWriter::Mode::Append).ok());
  EXPECT_EQ(f.out.column(), 1);
  // Counted from column 1, "N" gets 13 spaces; had the three old characters counted, it would get
  // 10.
  PrintItem(f.out, "N", Ending::ZoneAdvance);
  PrintItem(f.out, "", Ending::EndOfLine);
  EXPECT_EQ(f.Written(), "OLDN" + Spaces(13) + "\r\n");
}

TEST(PrintItem, OutputLargerThanTheBufferArrivesWhole) {
  File f;
  std::string expected;
  // 18 characters leave column 19, so the zone advance adds 10 spaces. The 40000 lines come to
  // about 1.4 million bytes, with lengths that grow from 33 to 37 as the number gains digits.
  const std::string line = "0442345678" + Spaces(8);
  for (int i = 0; i < 40000; ++i) {
    PrintItem(f.out, line, Ending::ZoneAdvance);
    PrintItem(f.out, i, Ending::EndOfLine);
    expected += line + Spaces(10) + " " + std::to_string(i) + " \r\n";
  }
  EXPECT_EQ(f.Written(), expected);
}

TEST(PrintItem, WriteErrorIsKeptAndReturnedByClose) {
  TextWriter out;
  // On Linux this device opens normally but fails each write with "no space left", so the error
  // can only come from writing.
  ASSERT_TRUE(out.Open("/dev/full", TextWriter::Mode::Output).ok());
  const std::string line(1000, 'x');
  // Stops at the first kept error; the loop's limit keeps the test finite if none appears.
  for (int i = 0; i < 1000 && out.error().ok(); ++i)
    PrintItem(out, line, Ending::EndOfLine);
  EXPECT_FALSE(out.error().ok());  // a megabyte overflows the buffer and meets the full disk
  const varnex::Status closed = out.Close();
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.path(), "/dev/full");
  EXPECT_FALSE(closed.reason().empty());
}

TEST(PrintItem, ShortOutputToAFullDiskFailsAtClose) {
  TextWriter out;
  ASSERT_TRUE(out.Open("/dev/full", TextWriter::Mode::Output).ok());
  PrintItem(out, "REPORT", Ending::EndOfLine);
  // Eight bytes may still sit in the buffer until now, so a caller who ignores the result of Close
  // can miss the loss.
  const varnex::Status closed = out.Close();
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.path(), "/dev/full");
}

TEST(PrintItem, WritingToAFileThatIsNotOpenIsAnError) {
  TempDir dir;
  TextWriter out;
  PrintItem(out, "lost", Ending::EndOfLine);
  EXPECT_FALSE(out.error().ok());

  // The error from the write before opening must not carry over: both this Open and the Close
  // after it succeed.
  ASSERT_TRUE(out.Open(dir.File("a.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(out.Close().ok());
  PrintItem(out, 1, Ending::Nothing);
  EXPECT_FALSE(out.error().ok());
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "");
}

TEST(PrintItem, OpenOfAFileInAMissingFolderFails) {
  TempDir dir;
  TextWriter out;
  const std::string path = dir.File("no-folder/out.txt");
  const varnex::Status opened = out.Open(path, TextWriter::Mode::Output);
  EXPECT_FALSE(opened.ok());
  EXPECT_EQ(opened.path(), path);
  EXPECT_FALSE(out.is_open());
}

// A line composed in place by LineText gives the file that the same items printed one by one
// give: from any column, with items of every field length, numbers, one-character and longer
// texts, puts that store past their end, enough lines to cross the buffer's end many times, and
// a line longer than the whole buffer.
TEST(LineText, ComposedLinesAreTheItemsPrintedOneByOne) {
  TempDir dir;
  TextWriter byItems;
  TextWriter composed;
  ASSERT_TRUE(byItems.Open(dir.File("items.txt"), TextWriter::Mode::Output).ok());
  ASSERT_TRUE(composed.Open(dir.File("line.txt"), TextWriter::Mode::Output).ok());

  std::vector<std::string> fields;
  for (std::size_t size = 0; size <= varnex::FieldText::kCapacity; ++size)
    fields.emplace_back(size, static_cast<char>('a' + size % 26));
  // Each text put with rubbish after it, as the digit writers leave it.
  const auto putOf = [](const std::string& text) {
    return [&text](char* at) {
      std::memcpy(at, text.data(), text.size());
      std::memset(at + text.size(), '?', TextWriter::kLineSlack);
      return at + text.size();
    };
  };
  const std::string longest(TextWriter::kBufferSize + 5000, 'L');
  const std::string leads[] = {"", "abc", Spaces(14), std::string(27, 'y')};
  for (int n = 0; n < 400; ++n) {
    const std::string& lead = leads[n % 4];
    PrintItem(byItems, lead, Ending::Nothing);
    PrintItem(composed, lead, Ending::Nothing);
    const bool veryLong = n == 397;
    varnex::LineText line(composed, 2000 + (veryLong ? 2 * longest.size() : 0));
    for (std::size_t k = static_cast<std::size_t>(n) % 3; k < fields.size(); k += 3) {
      PrintItem(byItems, fields[k], Ending::ZoneAdvance);
      line.Zoned(putOf(fields[k]));
      PrintItem(byItems, fields[k], Ending::Nothing);
      line.Plain(putOf(fields[k]));
      PrintItem(byItems, ";", Ending::Nothing);
      line.Char(';');
      PrintItem(byItems, "--", Ending::Nothing);
      line.Text("--");
    }
    for (const std::int64_t number : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{16777215},
                                      std::numeric_limits<std::int64_t>::min()}) {
      PrintItem(byItems, number, Ending::ZoneAdvance);
      line.Zoned([number](char* at) { return varnex::PutNumberItem(at, number); });
    }
    if (veryLong) {
      PrintItem(byItems, longest, Ending::ZoneAdvance);
      line.Zoned(putOf(longest));
      PrintItem(byItems, longest, Ending::Nothing);
      line.Text(longest);
    }
    PrintItem(byItems, "", Ending::EndOfLine);
    line.End();
    EXPECT_EQ(composed.column(), 1);
  }
  ASSERT_TRUE(byItems.Close().ok());
  ASSERT_TRUE(composed.Close().ok());
  const std::string expected = ReadFileBytes(dir.File("items.txt"));
  EXPECT_GT(expected.size(), 3 * TextWriter::kBufferSize);
  EXPECT_EQ(ReadFileBytes(dir.File("line.txt")), expected);
}

// The bytes a file may still take before the disk is full (WriteUpTo), for the lines that land.
std::size_t bytesLeft = 0;
varnex::port::NativeSize WriteUpTo(varnex::port::NativeHandle handle, const void* data,
                                   std::size_t count) {
  if (bytesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t taken = count < bytesLeft ? count : bytesLeft;
  bytesLeft -= taken;
  return varnex::port::NativeWrite(handle, data, taken);
}

// Record lines composed elsewhere (by the workers of a run) arrive whole through WriteLines, in
// pieces of any size after a head: kept in the buffer, filling it up before it goes, or written
// from where they lie; they count as they land, also when the disk fills in the middle.
TEST(WriteLines, PiecesOfLinesArriveWholeAndCountAsTheyLand) {
  const std::string line = std::string(98, 'x') + "\r\n";
  const std::vector<std::vector<int>> pieces = {
      {1, 1, 1}, {3000}, {10, 5000, 10}, {4000, 4000}, {1300, 1300, 1}};
  for (const std::vector<int>& piece : pieces) {
    for (const bool fills : {false, true}) {
      SCOPED_TRACE(std::to_string(piece.size()) + " pieces from " + std::to_string(piece[0]) +
                   (fills ? ", the disk full after 333333 bytes" : ""));
      File f;
      PrintItem(f.out, "HEAD", Ending::EndOfLine);
      std::string expected = "HEAD\r\n";
      std::int64_t total = 0;
      bytesLeft = 333333;
      if (fills)
        varnex::port::systemCalls.write = &WriteUpTo;
      for (const int lines : piece) {
        std::string text;
        for (int k = 0; k < lines; ++k)
          text += line;
        f.out.WriteLines(text.data(), text.size(), lines);
        expected += text;
        total += lines;
      }
      const varnex::Status closed = f.out.Close();
      varnex::port::systemCalls.write = varnex::port::kSystemCalls.write;
      const std::string written = ReadFileBytes(f.path);
      EXPECT_EQ(closed.ok(), !fills || expected.size() <= 333333);
      if (closed.ok()) {
        EXPECT_EQ(written, expected);
        EXPECT_EQ(f.out.lines(), total);
      } else {
        EXPECT_EQ(written, expected.substr(0, written.size()));
        const auto landed = static_cast<std::int64_t>((written.size() - 6) / line.size());
        EXPECT_EQ(f.out.lines(), landed);
      }
    }
  }
}

}  // namespace
