// Damaged and unusable inputs end to end through varnex-cli: what exchange staff copy off a
// switch's disk or tape (cut files, damaged BCD digits, files of the wrong kind, random bytes,
// folders, unreadable files). Each case gives its exact message lines, its exit status and the
// output file it leaves, and the command ends by itself within the time limit without a crash
// or a sanitizer report.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/detail_expectations.h"
#include "support/guarded_cli.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::BuildTaxilFileOfBytes;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::PrefixSpec;
using switch_files::TaxilFileSpec;
using switch_files::TaxilRecordSpec;
using testing::CallsFile;
using testing::ExpectedFile;
using testing::ProgramResult;
using testing::SimpleCall;
using testing::SummaryLine;
using testing::TempDir;
using testing::WithoutSeconds;

enum class Command { Info, Single, SingleDelimited, ByDate, Taxil };
enum class InputKind { File, Folder, Unreadable, NamedPipe };

// What the command leaves at its output path: the single file, the date file of 3 May 2005 in
// the output directory, or the report.
struct Written {
  enum Kind { Unchecked, Absent, Bytes } kind = Unchecked;
  std::string bytes;
};
const Written kUnchecked{};
const Written kAbsent{Written::Absent, ""};
Written Holding(std::string bytes) {
  return {Written::Bytes, std::move(bytes)};
}

struct Case {
  const char* name;
  Command command;
  std::string input;
  // "<in>" stands for the input path, "<out>" for the single file, "<multi>" for the output folder
  std::string out;
  int exitCode;
  Written written = kUnchecked;
  InputKind kind = InputKind::File;
};

std::string Rows(const std::string& on, const std::string& time, const std::string& volume,
                 const std::string& idfic, const std::string& type, const std::string& disk) {
  return "Report Taken On: " + on + "\nReport Taken Time: " + time + "\nVolume Name: " + volume +
         "\nFile Name (IDFIC): " + idfic + "\nReport Type: " + type +
         "\nReport Taken From: " + disk + "\n";
}

const std::string kRows =
    Rows("3/5/2005", "9:30:15", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1");
const std::string& kStatus = testing::kDefaultStatusLine;
const std::string kWrongDetail =
    "WRONG DATA FILE: File You have Selected is not a Detail Bill File\n";
// A file identified at neither offset, right after start: no header value was ever decoded.
const std::string kUndefined = kWrongDetail + Rows("//", "::", "", "", "Un Defined", "");
const std::string kUndefinedStatus =
    "Type  : Un Defined >-< Date : -- >-< Time : : >-< Disk  :  >\n";
const std::string kNotTaxil = "WRONG DATA FILE: File You have Selected is not a Taxil File\n";
const std::string kNotAccessible = "ERROR: <in> is not Accessible\n";
const std::string kNotRegular = "ERROR: <in> is not a regular file\n";
const std::string kSingleDir = "Report Available in  <out>\n";
const std::string kMultiDir = "Report Files Available in  <multi>  Directory\n";
// The warnings of a run that ran to its end without the end of its data.
const std::string kNoEndOfData =
    "WARNING: <in> has no end-of-data record: the file may be incomplete\n";
const std::string kNoEndMarker = "WARNING: <in> has no end marker: the file may be incomplete\n";

std::string Done(int count) {
  return "DONE: " + std::to_string(count) + "    Records Have Been Written\n";
}

// Calls 1 to n on 3 May, each with its own calling number.
std::vector<SimpleCall> Calls(int n) {
  std::vector<SimpleCall> calls;
  for (int i = 1; i <= n; ++i)
    calls.push_back({std::to_string(2000000 + i), "0123", "2005-5-3"});
  return calls;
}
std::vector<int> FirstOf(int n) {
  std::vector<int> picked;
  for (int i = 0; i < n; ++i)
    picked.push_back(i);
  return picked;
}

// A detail file of the calls and its end-of-data record, blocks numbered by `sequenceOf`.
std::string DetailFile(const std::vector<SimpleCall>& calls,
                       std::function<std::string(std::int64_t)> sequenceOf = nullptr) {
  DetailFileSpec spec;
  spec.sequenceOf = std::move(sequenceOf);
  return CallsFile(calls, spec);
}

// The byte offset of record r of block k in a file with the prefix.
std::size_t RecordOffset(int block, int record) {
  return 928 + 2052 * static_cast<std::size_t>(block) + 32 + 42 * static_cast<std::size_t>(record);
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// `file` up to `keep` bytes, then random bytes up to `total` bytes.
std::string RandomAfter(const std::string& file, std::size_t keep, std::size_t total) {
  return file.substr(0, keep) + RandomBytes(total - keep, 83);
}

std::string DetailWithLabel(const std::string& year, const std::string& day,
                            const std::string& time) {
  DetailFileSpec spec;
  spec.label.year = year;
  spec.label.dayOfYear = day;
  spec.label.time = time;
  return BuildDetailFile(spec, {CallRecordSpec{}, CallRecordSpec::EndOfData()});
}

std::string TaxilWithLabel(const std::string& year, const std::string& day,
                           const std::string& time) {
  TaxilFileSpec spec;
  spec.label.year = year;
  spec.label.dayOfYear = day;
  spec.label.time = time;
  return BuildTaxilFile(spec, {TaxilRecordSpec{}});
}

// Records of damaged BCD digits, and their lines in delimited form.
std::vector<CallRecordSpec> DamagedCalls() {
  CallRecordSpec letterInDay;
  letterInDay.dayOfYear = "01A3";  // digits stop at A: day 1
  CallRecordSpec exponentInDay;
  exponentInDay.dayOfYear = "9E99";  // a day far beyond the year: the year before, month 13
  CallRecordSpec letterInTime;
  letterInTime.time = "0A3B5F";  // shown as it stands
  CallRecordSpec counters;
  counters.duration = "ABCD";
  counters.units = "A0B0C0";
  return {letterInDay, exponentInDay, letterInTime, counters, CallRecordSpec::EndOfData()};
}
const std::string kDamagedLines =
    "2005-1-1,09:30:05,2345678,0442345678,120,3,0012,1234\r\n"
    "2004-13-9199999999999999665,09:30:05,2345678,0442345678,120,3,0012,1234\r\n"
    "2005-5-3,0A:3B:5F,2345678,0442345678,120,3,0012,1234\r\n"
    "2005-5-3,09:30:05,2345678,0442345678,43981,10531008,0012,1234\r\n";

std::vector<TaxilRecordSpec> DamagedTaxilRecords() {
  TaxilRecordSpec letterInDay;
  letterInDay.dayOfYear = "0A64";  // digits stop at A: day 0
  TaxilRecordSpec exponentInDay;
  exponentInDay.dayOfYear = "9E99";
  TaxilRecordSpec letterInTime;
  letterInTime.time = "0A3B1F";
  TaxilRecordSpec counters;
  counters.counter1 = "ABCDEF";
  counters.counter4 = "FFFFFF";
  return {letterInDay, exponentInDay, letterInTime, counters};
}
const std::string kDamagedTaxilLines =
    "0/1/2005      09:30:15      1234           258           10            0             "
    "100000       2005-03-17    \r\n"
    "9199999999999999666/13/2005 09:30:15      1234           258           10            0     "
    "        100000       2005-03-17    \r\n"
    "5/3/2005      0A:3B:1F      1234           258           10            0             "
    "100000       2005-03-17    \r\n"
    "5/3/2005      09:30:15      1234           11259375      10            0             "
    "16777215     2005-03-17    \r\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::vector<Case> Cases() {
  const std::string sixty = DetailFile(Calls(60));
  const std::string hundred = DetailFile(Calls(100));
  const std::string taxil3 = BuildTaxilFile(TaxilFileSpec{}, std::vector<TaxilRecordSpec>(3));
  const std::string prefix = PrefixSpec{}.Bytes();
  TaxilFileSpec noMarker;
  noMarker.endMarker = false;
  const auto sequence = [](const char* damaged, std::int64_t at) {
    return [damaged, at](std::int64_t block) {
      if (block == at)
        return std::string(damaged);
      const std::string digits = std::to_string(1000001 + block);
      return digits.substr(1);
    };
  };
  const std::string headOnly = ExpectedFile(true, false, {}, {});

  return {
      // Files too short to hold a label, or cut inside the type code.
      {"empty file", Command::Info, "", kUndefined, 1},
      {"empty file", Command::Single, "", kUndefined + kUndefinedStatus, 1, kAbsent},
      {"empty file", Command::Taxil, "", kNotTaxil, 1, kAbsent},
      {"one byte", Command::Info, "\xC6", kUndefined, 1},
      {"one byte", Command::ByDate, "\xC6", kUndefined + kUndefinedStatus, 1, kAbsent},
      {"one byte", Command::Taxil, "\xE3", kNotTaxil, 1, kAbsent},
      {"label cut in its type code", Command::Info, prefix + "\xC6", kUndefined, 1},
      {"label cut in its type code", Command::Single, prefix + "\xC6",
       kUndefined + kUndefinedStatus, 1, kAbsent},
      {"label cut in its type code", Command::Taxil, prefix + "\xE3", kNotTaxil, 1, kAbsent},

      // Detail files cut short: every record whole before the cut, then the summary.
      {"cut inside block 1's header", Command::Single, sixty.substr(0, RecordOffset(1, 0) - 10),
       kRows + SummaryLine(48) + kNoEndOfData + kSingleDir + kStatus, 3,
       Holding(ExpectedFile(true, false, Calls(60), FirstOf(48)))},
      {"cut inside a record", Command::Single, sixty.substr(0, RecordOffset(1, 5) + 20),
       kRows + SummaryLine(53) + kNoEndOfData + kSingleDir + kStatus, 3,
       Holding(ExpectedFile(true, false, Calls(60), FirstOf(53)))},
      {"cut inside a record", Command::ByDate, sixty.substr(0, RecordOffset(1, 5) + 20),
       kRows + SummaryLine(53) + kNoEndOfData + kMultiDir + kStatus, 3,
       Holding(ExpectedFile(true, false, Calls(60), FirstOf(53)))},
      {"cut inside the first record", Command::Single, sixty.substr(0, RecordOffset(0, 0) + 41),
       kRows + SummaryLine(0) + kNoEndOfData + kSingleDir + kStatus, 3, Holding(headOnly)},
      {"cut inside the first record", Command::Info, sixty.substr(0, RecordOffset(0, 0) + 41),
       kRows, 0},

      // Damaged BCD digits in the block sequence numbers: a number inside the run plays no
      // part, a damaged last block is a foreign tail, a damaged block 0 starts no run.
      {"letter in block 1's sequence number", Command::Single,
       DetailFile(Calls(100), sequence("0A0002", 1)),
       kRows + SummaryLine(100) + kSingleDir + kStatus, 0,
       Holding(ExpectedFile(true, false, Calls(100), FirstOf(100)))},
      {"overflowing exponent in block 1's sequence number", Command::Single,
       DetailFile(Calls(100), sequence("1E9999", 1)),
       kRows + SummaryLine(100) + kSingleDir + kStatus, 0,
       Holding(ExpectedFile(true, false, Calls(100), FirstOf(100)))},
      {"letter in the last block's sequence number", Command::Single,
       DetailFile(Calls(100), sequence("0000A3", 2)),
       kRows + SummaryLine(96) + kNoEndOfData + kSingleDir + kStatus, 3,
       Holding(ExpectedFile(true, false, Calls(100), FirstOf(96)))},
      {"overflowing exponent in block 0's sequence number", Command::Single,
       DetailFile(Calls(100), sequence("1E9999", 0)),
       kRows + SummaryLine(48) + kNoEndOfData + kSingleDir + kStatus, 3,
       Holding(ExpectedFile(true, false, Calls(100), FirstOf(48)))},

      // Damaged BCD digits in a record's date, time and counters.
      {"damaged record fields", Command::SingleDelimited,
       BuildDetailFile(DetailFileSpec{}, DamagedCalls()),
       kRows + SummaryLine(4) + kSingleDir + kStatus, 0, Holding(kDamagedLines)},

      // Damaged BCD digits in the label: letters stop the digits of the year and the day; the
      // time and a day beyond 16 bits make the file unusable.
      {"letters in the label's year and day", Command::Info,
       DetailWithLabel("0A", "01A5", "093015"),
       Rows("1/1/2000", "9:30:15", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1"), 0},
      {"letters in the label's year and day", Command::Single,
       DetailWithLabel("0A", "01A5", "093015"),
       Rows("1/1/2000", "9:30:15", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1") +
           SummaryLine(1) + kSingleDir +
           "Type  : Detail Billing >-< Date : 1-1-2000 >-< Time : 9:30 >-< Disk  : A1 >\n",
       0},
      {"letter in the label's time", Command::Info, DetailWithLabel("05", "0123", "0930A5"),
       "ERROR During Data Extraction: Error during Date Extraction.  The Data File may not be a "
       "valid DETAIL BILL File\n" +
           Rows("3/5/2005", "9:30:0", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1"),
       1},
      {"letter in the label's time", Command::Single, DetailWithLabel("05", "0123", "0930A5"),
       "ERROR During Data Extraction: Error during Date Extraction.  The Data File may not be a "
       "valid DETAIL BILL File\n" +
           Rows("3/5/2005", "9:30:0", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1") +
           "Type  : Detail Billing >-< Date : 3-5-2005 >-< Time : 9:30 >-< Disk  : A1 >\n",
       1, kAbsent},
      {"label day beyond 16 bits", Command::ByDate, DetailWithLabel("05", "1E05", "093015"),
       "ERROR During Data Extraction: Error during Date Extraction.  The Data File may not be a "
       "valid DETAIL BILL File\n" +
           Rows("0/0/2005", "9:30:15", "VOL001", "FDTIL.0001.DAT   ", "Detail Billing", "A1") +
           "Type  : Detail Billing >-< Date : 0-0-2005 >-< Time : 9:30 >-< Disk  : A1 >\n",
       1, kAbsent},
      {"letters in the label's year and day", Command::Taxil,
       TaxilWithLabel("0A", "00A5", "090730"),
       Done(1) +
           "Data Type  : Taxil       Taken On  :0-1-2000        Time  :9:7          From Disk  "
           ":A1\n",
       0},
      {"letter in the label's time", Command::Taxil, TaxilWithLabel("05", "0064", "1A0000"),
       kNotAccessible, 1, kAbsent},

      // TAXIL records: damaged digits, and files without their end marker.
      {"damaged record fields", Command::Taxil,
       BuildTaxilFile(TaxilFileSpec{}, DamagedTaxilRecords()),
       Done(4) + testing::kTaxilStatusLine + "\n", 0,
       Holding(testing::kTaxilHeaderBlock + testing::kTaxilColumnNames + kDamagedTaxilLines)},
      {"no end marker", Command::Taxil,
       BuildTaxilFile(noMarker, std::vector<TaxilRecordSpec>(3)).substr(0, 960 + 3 * 32),
       Done(3) + kNoEndMarker + testing::kTaxilStatusLine + "\n", 3,
       Holding(testing::kTaxilHeaderBlock + testing::kTaxilColumnNames +
               testing::kTaxilDefaultLine + testing::kTaxilDefaultLine +
               testing::kTaxilDefaultLine)},
      {"no end marker, cut inside a record", Command::Taxil,
       BuildTaxilFile(noMarker, std::vector<TaxilRecordSpec>(3)).substr(0, 960 + 3 * 32 - 1),
       Done(2) + kNoEndMarker + testing::kTaxilStatusLine + "\n", 3,
       Holding(testing::kTaxilHeaderBlock + testing::kTaxilColumnNames +
               testing::kTaxilDefaultLine + testing::kTaxilDefaultLine)},
      // A label cut after its time: the missing bytes read as zeros, so the disk digit is 0.
      {"cut inside the label", Command::Taxil, taxil3.substr(0, 940),
       Done(0) + kNoEndMarker +
           "Data Type  : Taxil       Taken On  :5-3-2005        Time  :9:7          From Disk  "
           ":A0\n",
       3,
       Holding(Replace(testing::kTaxilHeaderBlock, "DISK          :         A1",
                       "DISK          :         A0") +
               testing::kTaxilColumnNames)},

      // Random bytes, alone and after a sound label.
      {"random bytes", Command::Info, RandomBytes(6000, 8), kUndefined, 1},
      {"random bytes", Command::Single, RandomBytes(6000, 8), kUndefined + kUndefinedStatus, 1,
       kAbsent},
      {"random bytes", Command::Taxil, RandomBytes(6000, 8), kNotTaxil, 1, kAbsent},
      {"random bytes after the label", Command::Single,
       RandomAfter(sixty, RecordOffset(0, 0), RecordOffset(3, 0)),
       kRows + SummaryLine(48) + kNoEndOfData + kSingleDir + kStatus, 3},
      {"random bytes after the label", Command::SingleDelimited,
       RandomAfter(sixty, RecordOffset(0, 0), RecordOffset(3, 0)),
       kRows + SummaryLine(48) + kNoEndOfData + kSingleDir + kStatus, 3},
      {"random bytes after the label", Command::Taxil, RandomAfter(taxil3, 960, 960 + 2500),
       Done(77) + kNoEndMarker + testing::kTaxilStatusLine + "\n", 3},

      // Inputs that cannot be opened.
      {"folder as input", Command::Info, "", kNotAccessible, 1, kUnchecked, InputKind::Folder},
      {"folder as input", Command::Single, "", kNotAccessible, 1, kAbsent, InputKind::Folder},
      {"folder as input", Command::Taxil, "", kNotAccessible, 1, kAbsent, InputKind::Folder},
      // A named pipe is no file of blocks: refused before it is opened, so nothing waits.
      {"named pipe as input", Command::Info, "", kNotRegular, 1, kUnchecked, InputKind::NamedPipe},
      {"named pipe as input", Command::ByDate, "", kNotRegular, 1, kAbsent, InputKind::NamedPipe},
      {"named pipe as input", Command::Taxil, "", kNotRegular, 1, kAbsent, InputKind::NamedPipe},
      {"unreadable input", Command::Info, hundred, kNotAccessible, 1, kUnchecked,
       InputKind::Unreadable},
      {"unreadable input", Command::ByDate, hundred, kNotAccessible, 1, kAbsent,
       InputKind::Unreadable},
      {"unreadable input", Command::Taxil, taxil3, kNotAccessible, 1, kAbsent,
       InputKind::Unreadable},
  };
}

std::vector<std::string> Arguments(Command command, const std::string& input, const TempDir& dir) {
  switch (command) {
    case Command::Info:
      return {"info", input};
    case Command::Single:
      return {"extract", input, "--single", dir.File("out.txt")};
    case Command::SingleDelimited:
      return {"extract", input, "--single", dir.File("out.txt"), "--delimited"};
    case Command::ByDate:
      return {"extract", input};
    case Command::Taxil:
      return {"taxil", input, dir.File("report.txt")};
  }
  return {};
}

std::string OutputPath(Command command, const TempDir& dir) {
  switch (command) {
    case Command::Single:
    case Command::SingleDelimited:
      return dir.File("out.txt");
    case Command::ByDate:
      return testing::OutputFolderIn(dir, "3-5-05_FDTIL") + "/Det_05-5-3.txt";
    case Command::Taxil:
      return dir.File("report.txt");
    case Command::Info:
      break;
  }
  return {};
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Info:
      return "info";
    case Command::Single:
      return "extract --single";
    case Command::SingleDelimited:
      return "extract --single --delimited";
    case Command::ByDate:
      return "extract (datewise)";
    case Command::Taxil:
      return "taxil";
  }
  return "";
}

TEST(DamagedInput, EveryCommandEndsWithItsMessageAndStatus) {
  const bool unprivileged = testing::CanRunUnprivileged();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ", " + CommandName(c.command));
#ifdef _WIN32
    // Windows has no named pipes in its folders and no permission bits that stop a read.
    if (c.kind == InputKind::NamedPipe || c.kind == InputKind::Unreadable)
      continue;
#endif
    if (c.kind == InputKind::Unreadable && !unprivileged) {
      ADD_FAILURE() << "no way to run as an unprivileged user (setpriv is missing)";
      continue;
    }
    TempDir dir;
    testing::OpenToEveryone(dir.path().string());
    const std::string input = dir.File(c.kind == InputKind::Folder ? "folder" : "file0001.dat");
    if (c.kind == InputKind::Folder) {
      fs::create_directory(input);
#ifndef _WIN32
    } else if (c.kind == InputKind::NamedPipe) {
      ASSERT_EQ(::mkfifo(input.c_str(), 0644), 0);
#endif
    } else {
      testing::WriteFileBytes(input, c.input);
    }
#ifndef _WIN32
    if (c.kind == InputKind::Unreadable)
      ::chmod(input.c_str(), 0);
#endif

    const ProgramResult result = testing::RunGuarded(
        VARNEX_CLI_PATH, Arguments(c.command, input, dir), c.kind == InputKind::Unreadable);

    EXPECT_NE(result.exitCode, testing::kTimedOut) << "the command did not end";
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(WithoutSeconds(result.out),
              Replace(Replace(Replace(c.out, "<in>", input), "<out>", dir.File("out.txt")),
                      "<multi>", testing::OutputFolderIn(dir, "3-5-05_FDTIL")));
    EXPECT_EQ(result.err, "");
    const std::string output = OutputPath(c.command, dir);
    if (c.written.kind == Written::Absent) {
      EXPECT_FALSE(fs::exists(output)) << output;
    } else if (c.written.kind == Written::Bytes) {
      EXPECT_TRUE(fs::exists(output)) << output;
      EXPECT_EQ(testing::ReadFileBytes(output), c.written.bytes);
    }
    if (c.kind == InputKind::File) {
      EXPECT_EQ(testing::ReadFileBytes(input), c.input) << "the input was changed";
    }
    // On Windows it lies at the root of the drive, outside dir.
    fs::remove_all(testing::OutputFolderIn(dir, "3-5-05_FDTIL"));
  }
}

}  // namespace
}  // namespace varnex
