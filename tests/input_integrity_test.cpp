// Damaged, padded and changing inputs end to end through varnex-cli: what is no data is never
// written as a call, and a run that did not meet the end of its data says so with exit status 3.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/mksample.h"
#include "support/run_program.h"
#include "support/sparse_file.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "support/varnex_cli.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildDetailFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using testing::Cli;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::Sample;
using testing::TempDir;
using testing::WriteFileBytes;
using varnex::kManifestName;

// Every file of a folder by name, with its bytes; the manifest, which names the input's own
// path, as "(manifest)".
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    files[name] = name == kManifestName ? "(manifest)" : ReadFileBytes(entry.path().string());
  }
  return files;
}

// The files of the output folder of a run of an input in `dir`, whatever its header date, as
// FilesOf gives them; the folder is removed.
std::map<std::string, std::string> TakeOutputOf(const TempDir& dir) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(testing::OutputFolderIn(dir, ""), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() > 6 && name.substr(name.size() - 6) == "_FDTIL") {
      files = FilesOf(entry.path().string());
      fs::remove_all(entry.path());
      break;
    }
  }
  return files;
}

std::string Without(std::string text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

std::string NoEndOfData(const std::string& input) {
  return "WARNING: " + input + " has no end-of-data record: the file may be incomplete\n";
}

// A file padded after its end-of-data record with zeros or FF, of any length and whether or
// not the padding starts on a block: it converts into exactly the files of the file alone. The
// run whose first block number makes the zero block that follows its data the next number of
// the run (999995 + 5 wraps to 000000) is among them.
TEST(InputIntegrity, PaddedFileConvertsLikeTheFileAlone) {
  struct Case {
    const char* name;
    std::uint32_t firstSequence;
    char pad;
    std::size_t padBytes;
  };
  const Case cases[] = {
      {"zeros, one block", 1, '\0', 2052},
      {"zeros, a thousand blocks", 1, '\0', 2052 * 1000},
      {"zeros, not on a block", 1, '\0', 12345},
      {"FF, many blocks", 1, '\xFF', 2052 * 300 + 7},
      {"zero block numbered as the run's next", 999995, '\0', 2052 * 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetailFileSpec spec;
    spec.firstSequence = c.firstSequence;
    std::vector<CallRecordSpec> records(5 * 48 - 3);  // five blocks
    records.push_back(CallRecordSpec::EndOfData());
    const std::string file = BuildDetailFile(spec, records);

    TempDir alone;
    TempDir padded;
    WriteFileBytes(alone.File("file0001.dat"), file);
    WriteFileBytes(padded.File("file0001.dat"), file + std::string(c.padBytes, c.pad));
    // Taken away after each run: on Windows both runs write the folder at the root of the drive.
    const ProgramResult expected = Cli({"extract", "--summary", alone.File("file0001.dat")});
    const std::map<std::string, std::string> expectedFiles = TakeOutputOf(alone);
    const ProgramResult result = Cli({"extract", "--summary", padded.File("file0001.dat")});
    EXPECT_EQ(expected.exitCode, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Without(result.out, padded.path().string()),
              Without(expected.out, alone.path().string()));
    EXPECT_NE(result.out.find("Summary: 5 blocks, 238 records read, 237 lines written"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(expectedFiles.empty());
    EXPECT_EQ(TakeOutputOf(padded), expectedFiles);
  }
}

// A file of a few records at the head of a 100 GiB sparse file: the count skips the hole, the
// walk stops at its first blank block, and nothing of the hole is written.
TEST(InputIntegrity, SparseHundredGibibyteFileGivesOnlyItsRealRecords) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--records", "300"});
  const std::string alone = ReadFileBytes(input);
  constexpr std::uintmax_t kSize = std::uintmax_t{100} << 30;
#ifdef _WIN32
  // Windows makes a file sparse only when asked to, before it grows.
  if (testing::WriteSparseFile(input, kSize, {{0, alone}}) == testing::Sparse::NotSupported)
    GTEST_SKIP() << testing::kNoSparseFiles;
#else
  std::error_code error;
  fs::resize_file(input, kSize, error);
  struct stat info {};
  if (error || ::stat(input.c_str(), &info) != 0 ||
      static_cast<std::uintmax_t>(info.st_blocks) * 512 > (std::uintmax_t{1} << 30)) {
    GTEST_SKIP() << "the temporary folder's file system cannot hold a sparse file of 100 GiB";
  }
#endif
  const ProgramResult result = Cli({"extract", "--summary", "--delimited", input});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find(", end-of-data record met\n"), std::string::npos) << result.out;

  const std::map<std::string, std::string> written = TakeOutputOf(dir);
  TempDir reference;
  WriteFileBytes(reference.File("file0001.dat"), alone);
  Cli({"extract", "--delimited", reference.File("file0001.dat")});
  const std::map<std::string, std::string> expected = TakeOutputOf(reference);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(written, expected);
}

// A cut copy and a file without an end-of-data record: what was read is written, filler records
// never are, and the run warns and exits with 3.
TEST(InputIntegrity, FileWithoutTheEndOfItsDataWarns) {
  TempDir dir;
  const std::string whole = Sample(dir, "whole.dat", {"detail", "--records", "500"});
  const std::string cut = dir.File("file0001.dat");
  WriteFileBytes(cut, ReadFileBytes(whole).substr(0, 15000));
  const std::string noEnd = Sample(dir, "file0002.dat", {"detail", "--records", "300", "--no-end"});
  fs::create_directories(dir.File("b"));
  fs::rename(noEnd, dir.File("b/file0002.dat"));

  const ProgramResult cutRun = Cli({"extract", "--summary", "--single", dir.File("cut.txt"), cut});
  EXPECT_EQ(cutRun.exitCode, 3);
  EXPECT_NE(
      cutRun.out.find("Successfully Done.   Total 329   Records have been Written in # Secs\n" +
                      NoEndOfData(cut)),
      std::string::npos)
      << cutRun.out;
  EXPECT_NE(cutRun.out.find("Summary: 7 blocks, 329 records read, 329 lines written, 0 not "
                            "selected, 0 blank, end-of-data record not met\n"),
            std::string::npos)
      << cutRun.out;

  const std::string third = dir.File("b/file0002.dat");
  const ProgramResult noEndRun = Cli({"extract", "--summary", "--delimited", third});
  EXPECT_EQ(noEndRun.exitCode, 3);
  EXPECT_NE(noEndRun.out.find(NoEndOfData(third)), std::string::npos) << noEndRun.out;
  EXPECT_NE(noEndRun.out.find("300 lines written, 0 not selected, 36 blank, end-of-data record "
                              "not met"),
            std::string::npos)
      << noEndRun.out;
  for (const auto& [name, bytes] : FilesOf(dir.File("b/" + [&] {
         for (const auto& entry : fs::directory_iterator(dir.File("b")))
           if (entry.is_directory())
             return entry.path().filename().string();
         return std::string();
       }()))) {
    EXPECT_EQ(bytes.find("FF:FF:FF"), std::string::npos) << name << " holds a filler record";
  }
}

// The end-of-data record ends a filtered run as it ends an unfiltered one: the filler and the
// stale copies of calls after it are never written.
TEST(InputIntegrity, FilteredRunsStopAtTheEndOfTheData) {
  TempDir dir;
  std::vector<CallRecordSpec> records(4);
  records.push_back(CallRecordSpec::EndOfData());
  CallRecordSpec stale;
  stale.callingNumber = "5555555FFF";
  records.push_back(stale);
  records.push_back(stale);
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, BuildDetailFile(DetailFileSpec{}, records));

  const struct {
    std::vector<std::string> filter;
    std::string summary;
  } cases[] = {
      {{},
       "Summary: 1 blocks, 5 records read, 4 lines written, 0 not selected, 0 blank, "
       "end-of-data record met\n"},
      {{"--calling", "FF"},
       "Summary: 1 blocks, 5 records read, 0 lines written, 4 not selected, "
       "0 blank, end-of-data record met\n"},
      {{"--calling", "5555"},
       "Summary: 1 blocks, 5 records read, 0 lines written, 4 not "
       "selected, 0 blank, end-of-data record met\n"},
      {{"--called", "0442"},
       "Summary: 1 blocks, 5 records read, 4 lines written, 0 not "
       "selected, 0 blank, end-of-data record met\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"extract",  "--summary",         "--delimited",
                                          "--single", dir.File("out.txt"), input};
    arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find(c.summary), std::string::npos) << result.out;
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")).find("5555555"), std::string::npos);
  }
}

#ifndef _WIN32
// A named pipe holds the run at a known place: Windows has no named pipes in its folders.
// An input cut while the run reads it: the run has taken its size, so the bytes that are gone are
// a read failure, never zeros converted into calls. The run is held at a known place by writing
// into a pipe that is not read until the input was cut.
TEST(InputIntegrity, InputCutWhileTheRunReadsItIsAReadFailure) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--mib", "6"});
  const std::string pipe = dir.File("out.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  testing::RunningProgram run(VARNEX_CLI_PATH, {"extract", "--delimited", "--single", pipe, input});
  // The pipe fills with the first lines; the run then waits in its first write, having read no
  // more of the input than its first piece.
  int queued = 0;
  for (int i = 0; i < 3000 && queued < 65536; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::ioctl(reader, FIONREAD, &queued), 0);
  }
  ASSERT_GE(queued, 65536) << "the run never filled the pipe";
  fs::resize_file(input, 3 << 19);  // 1.5 MiB

  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      break;
    if (n < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::close(reader);
  const ProgramResult result = run.Wait();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(
      result.out.find("ERROR: " + input + " could not be read: the file changed during the run\n"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("Successfully Done"), std::string::npos) << result.out;
}
#endif  // _WIN32

// An output folder that cannot be made is named, before anything is read, and no output location
// is shown.
TEST(InputIntegrity, OutputFolderThatIsAFileIsNamed) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--records", "10"});
  const ProgramResult info = Cli({"info", input});
  const std::regex taken("Report Taken On: ([0-9]+)/([0-9]+)/[0-9]{2}([0-9]{2})");
  std::smatch date;
  ASSERT_TRUE(std::regex_search(info.out, date, taken)) << info.out;
  const std::string folder = testing::OutputFolderIn(
      dir, date[1].str() + "-" + date[2].str() + "-" + date[3].str() + "_FDTIL");
  WriteFileBytes(folder, "not a folder");

  const ProgramResult result = Cli({"extract", input});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("ERROR: " + folder + " could not be written: " +
                            testing::SystemReason(testing::SystemFailure::NotAFolder) + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("Report Files Available in"), std::string::npos) << result.out;
  EXPECT_EQ(ReadFileBytes(folder), "not a folder");
}

}  // namespace
}  // namespace varnex
