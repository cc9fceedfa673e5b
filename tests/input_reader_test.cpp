// InputReader: 1-based positions, 0 past the end, read-ahead in large pieces, 64-bit
// positions, what opens and what does not, and read errors that are never taken for the end.
#include "core/input_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/system_calls.h"
#include "support/failing_pread.h"
#include "support/sparse_file.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"

namespace varnex {
namespace {

using testing::FailingPread;
using testing::SystemFailure;
using testing::SystemReason;
using testing::TempDir;
using testing::WriteFileBytes;

// A byte pattern that differs from one position to the next and from one chunk to the next.
std::uint8_t PatternByte(std::int64_t offset) {
  return static_cast<std::uint8_t>((offset * 7 + offset / 4099) % 251);
}

std::string PatternFile(std::int64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (std::int64_t i = 0; i < size; ++i)
    bytes[static_cast<std::size_t>(i)] = PatternByte(i);
  return bytes;
}

// Hooks for the reader's system call; each test that sets one restores the real call.
int preadCalls = 0;
varnex::port::NativeSize CountingPread(varnex::port::NativeHandle fd, void* buffer,
                                       std::size_t count, varnex::port::NativeOffset offset) {
  ++preadCalls;
  return varnex::port::NativePread(fd, buffer, count, offset);
}
// Every call returns at most 1000 bytes, the first one is interrupted.
varnex::port::NativeSize ShortPread(varnex::port::NativeHandle fd, void* buffer, std::size_t count,
                                    varnex::port::NativeOffset offset) {
  if (preadCalls++ == 0) {
    errno = EINTR;
    return -1;
  }
  return varnex::port::NativePread(fd, buffer, count < 1000 ? count : 1000, offset);
}

struct PreadHook {
  explicit PreadHook(decltype(varnex::port::SystemCalls::pread) function) {
    preadCalls = 0;
    varnex::port::systemCalls.pread = function;
  }
  ~PreadHook() { varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread; }
};

class InputReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  TempDir dir;
  InputReader reader;
};

TEST_F(InputReaderTest, ServesBytesAtOneBasedPositionsAndZeroOutside) {
  ASSERT_TRUE(reader.Open(Write("abc.dat", "ABC")).ok());
  EXPECT_EQ(reader.size(), 3);
  const struct {
    std::int64_t position;
    std::uint8_t byte;
  } cases[] = {{1, 'A'}, {2, 'B'}, {3, 'C'}, {4, 0}, {5000000, 0}, {0, 0}, {-1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(reader.Byte(c.position), c.byte) << c.position;

  std::uint8_t out[6];
  std::memset(out, 0x55, sizeof out);
  EXPECT_TRUE(reader.Read(2, out, sizeof out));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out), std::string("BC\0\0\0\0", 6));
  EXPECT_TRUE(reader.error().ok()) << "reading past the end is no error";

  EXPECT_TRUE(reader.Holds(1, 3));
  EXPECT_TRUE(reader.Holds(3, 1));
  EXPECT_TRUE(reader.Holds(4, 0));
  EXPECT_FALSE(reader.Holds(2, 3));
  EXPECT_FALSE(reader.Holds(0, 1));
}

TEST_F(InputReaderTest, ReadsAcrossChunkBoundariesInLargePieces) {
  constexpr std::int64_t kChunk = InputReader::kChunkSize;
  const std::int64_t size = 3 * kChunk + 1234;
  ASSERT_TRUE(reader.Open(Write("big.dat", PatternFile(size))).ok());
  PreadHook hook(&CountingPread);

  // Every byte, one at a time: one system call per chunk, never one per byte.
  std::int64_t wrong = 0;
  for (std::int64_t p = 1; p <= size; ++p)
    wrong += reader.Byte(p) != PatternByte(p - 1);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(preadCalls, 4);

  // Pieces that straddle a chunk boundary, backwards and forwards.
  for (const std::int64_t start :
       {kChunk - 20, 2 * kChunk - 1, kChunk, size - 10, std::int64_t{1}}) {
    std::uint8_t out[42];
    ASSERT_TRUE(reader.Read(start, out, sizeof out));
    for (std::int64_t i = 0; i < 42; ++i) {
      const std::int64_t offset = start - 1 + i;
      EXPECT_EQ(out[i], offset < size ? PatternByte(offset) : 0) << "position " << start + i;
    }
  }
  EXPECT_EQ(reader.Byte(size + 1), 0);
}

TEST_F(InputReaderTest, KeepsReadingThroughInterruptedAndShortReads) {
  const std::int64_t size = InputReader::kChunkSize + 5000;
  ASSERT_TRUE(reader.Open(Write("short.dat", PatternFile(size))).ok());
  PreadHook hook(&ShortPread);
  std::vector<std::uint8_t> all(static_cast<std::size_t>(size));
  ASSERT_TRUE(reader.Read(1, all.data(), all.size()));
  std::int64_t wrong = 0;
  for (std::int64_t i = 0; i < size; ++i)
    wrong += all[static_cast<std::size_t>(i)] != PatternByte(i);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(reader.error().ok());
}

TEST_F(InputReaderTest, TakesPositionsBeyondFourGibibytes) {
  // A sparse file of 5 GiB with a few bytes written far out.
  const std::string path = dir.File("sparse.dat");
  const std::int64_t far = (4LL << 30) + 12345;  // 0-based offset past 2^32
  const std::int64_t size = 5LL << 30;
  if (testing::WriteSparseFile(path, size, {{far, "C6C4"}}) == testing::Sparse::NotSupported)
    GTEST_SKIP() << testing::kNoSparseFiles;
  ASSERT_TRUE(reader.Open(path).ok());
  EXPECT_EQ(reader.size(), size);
  EXPECT_EQ(reader.Byte(far + 1), 'C');
  EXPECT_EQ(reader.Byte(far + 4), '4');
  EXPECT_EQ(reader.Byte(far), 0);
  EXPECT_EQ(reader.Byte(size), 0);
  EXPECT_EQ(reader.Byte(size + 1), 0);
  EXPECT_TRUE(reader.Holds(size, 1));
  EXPECT_FALSE(reader.Holds(size, 2));
  // The same place through its 32-bit truncation holds nothing.
  EXPECT_EQ(reader.Byte((far & 0xFFFFFFFF) + 1), 0);
  EXPECT_TRUE(reader.error().ok());
}

TEST_F(InputReaderTest, MissingFileInAnExistingFolderReadsAsEmptyAndIsNotCreated) {
  const std::string path = dir.File("file0009.dat");
  const Status opened = reader.Open(path);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  EXPECT_TRUE(reader.is_open());
  EXPECT_EQ(reader.size(), 0);
  EXPECT_EQ(reader.Byte(1), 0);
  EXPECT_FALSE(reader.Holds(1, 1));
  EXPECT_TRUE(reader.error().ok());
  reader.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(InputReaderTest, MissingFileInTheCurrentFolderReadsAsEmpty) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Status opened = reader.Open("file0009.dat");
  std::filesystem::current_path(before);
  EXPECT_TRUE(opened.ok()) << opened.reason();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(InputReaderTest, FailsToOpenMissingFolderFolderOrFileUsedAsFolder) {
  const std::string file = Write("file0001.dat", "C6C4");
  const struct {
    std::string path;
    SystemFailure reason;
  } cases[] = {
      {dir.File("no-such-folder/file0001.dat"), SystemFailure::PathMissing},
      {dir.path().string(), SystemFailure::IsAFolder},
      {dir.File("."), SystemFailure::IsAFolder},
      {file + "/file0001.dat", SystemFailure::FileAsFolder},
      {"", SystemFailure::PathMissing},
  };
  for (const auto& c : cases) {
    const Status opened = reader.Open(c.path);
    EXPECT_FALSE(opened.ok()) << c.path;
    EXPECT_EQ(opened.path(), c.path);
    EXPECT_EQ(opened.reason(), SystemReason(c.reason)) << c.path;
    EXPECT_FALSE(reader.is_open()) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("no-such-folder")));
}

#ifndef _WIN32
// POSIX permission bits and a child that gives up root: nothing of the kind on Windows.
TEST_F(InputReaderTest, FailsToOpenAFileThatCannotBeRead) {
  const std::string path = Write("locked.dat", "C6C4");
  ::chmod(path.c_str(), 0);
  // The folder stays passable, so only the file's own permission is at stake.
  ::chmod(dir.path().c_str(), 0755);
  // Root reads everything: the check runs in a child that gives up root first.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(3);
    InputReader locked;
    const Status opened = locked.Open(path);
    if (opened.ok())
      ::_exit(1);
    ::_exit(opened.reason() == std::strerror(EACCES) ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: another reason, 3: could not drop root";
}
#endif  // _WIN32

TEST_F(InputReaderTest, ReportsAReadErrorInsteadOfTheEndOfTheFile) {
  const std::string path = Write("file0001.dat", PatternFile(5000));
  ASSERT_TRUE(reader.Open(path).ok());
  {
    PreadHook hook(&FailingPread);
    EXPECT_EQ(reader.Byte(1), 0);
    ASSERT_FALSE(reader.error().ok());
    EXPECT_EQ(reader.error().path(), path);
    EXPECT_EQ(reader.error().reason(), SystemReason(SystemFailure::DeviceError));
  }
  // The error sticks until the file is opened again, even when the system would read now.
  std::uint8_t out[4] = {1, 2, 3, 4};
  EXPECT_FALSE(reader.Read(1, out, sizeof out));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string(4, '\0'));
  EXPECT_EQ(reader.Byte(2), 0);
  EXPECT_EQ(reader.error().reason(), SystemReason(SystemFailure::DeviceError));

  ASSERT_TRUE(reader.Open(path).ok());
  EXPECT_TRUE(reader.error().ok());
  EXPECT_EQ(reader.Byte(2), PatternByte(1));
}

TEST_F(InputReaderTest, ReadErrorInALaterChunkKeepsEarlierBytesAndReportsTheError) {
  const std::int64_t size = InputReader::kChunkSize + 100;
  ASSERT_TRUE(reader.Open(Write("two.dat", PatternFile(size))).ok());
  EXPECT_EQ(reader.Byte(10), PatternByte(9));
  {
    PreadHook hook(&FailingPread);
    std::vector<std::uint8_t> out(200, 0x55);
    EXPECT_FALSE(reader.Read(InputReader::kChunkSize - 99, out.data(), out.size()));
    for (std::size_t i = 0; i < 100; ++i) {
      EXPECT_EQ(out[i], PatternByte(InputReader::kChunkSize - 100 + static_cast<std::int64_t>(i)));
    }
    for (std::size_t i = 100; i < 200; ++i)
      EXPECT_EQ(out[i], 0) << i;
  }
  EXPECT_FALSE(reader.error().ok());
}

TEST_F(InputReaderTest, MovedReaderKeepsTheFileAndCloseForgetsIt) {
  ASSERT_TRUE(reader.Open(Write("abc.dat", "ABC")).ok());
  EXPECT_EQ(reader.Byte(1), 'A');
  InputReader moved = std::move(reader);
  EXPECT_EQ(moved.Byte(3), 'C');
  EXPECT_EQ(moved.size(), 3);
  moved.Close();
  EXPECT_FALSE(moved.is_open());
  EXPECT_EQ(moved.Byte(1), 0);
  EXPECT_EQ(moved.size(), 0);
}

// The size is taken when the file is opened: a file cut after that fails the read that reaches
// past its new end, in every way of reading, and bytes it grows by are never read.
TEST_F(InputReaderTest, FileCutAfterOpeningFailsInsteadOfReadingZeros) {
  const std::int64_t size = 3 * InputReader::kChunkSize;
  const std::string path = Write("cut.dat", PatternFile(size));
  for (const int way : {0, 1, 2, 3}) {
    SCOPED_TRACE(way);
    WriteFileBytes(path, PatternFile(size));
    ASSERT_TRUE(reader.Open(path).ok());
    EXPECT_EQ(reader.Byte(10), PatternByte(9));  // the first piece is read
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(InputReader::kChunkSize + 100));
    const std::int64_t beyond = 2 * InputReader::kChunkSize + 10;
    std::uint8_t out[64];
    switch (way) {
      case 0:
        EXPECT_EQ(reader.Byte(beyond), 0);
        break;
      case 1:
        EXPECT_FALSE(reader.Read(beyond, out, sizeof out));
        break;
      case 2:
        EXPECT_FALSE(reader.ReadScattered(beyond, out, sizeof out));
        break;
      case 3:  // a piece that was whole when the file was opened, now cut inside it
        EXPECT_FALSE(reader.Read(InputReader::kChunkSize + 50, out, sizeof out));
        break;
    }
    EXPECT_FALSE(reader.error().ok());
    EXPECT_EQ(reader.error().path(), path);
    EXPECT_EQ(reader.error().reason(), "the file changed during the run");
  }

  ASSERT_TRUE(reader.Open(path).ok());
  const std::int64_t opened = reader.size();
  WriteFileBytes(path, PatternFile(size));  // grows again
  EXPECT_EQ(reader.size(), opened);
  EXPECT_FALSE(reader.Holds(opened + 1, 1));
  EXPECT_EQ(reader.Byte(opened + 1), 0);
  EXPECT_TRUE(reader.error().ok());
}

}  // namespace
}  // namespace varnex
