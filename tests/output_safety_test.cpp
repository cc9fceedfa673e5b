// Billing output is never destroyed, doubled or falsely declared done, end to end through
// varnex-cli: switch files are never written over, reruns replace their own files and nothing
// else, one output is written by one conversion at a time, no link inside an output folder is
// followed, an interrupted run says so, the counts are what the files hold, and one message is
// one line. The Windows build runs the tests that need no tool of POSIX systems (signals,
// symbolic links, named pipes, strace, prlimit, owners and rights of folders), and two of its
// own: a rerun that names its input in other letter case, and one while a spreadsheet holds an
// earlier file open.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/run_manifest.h"
#include "port/file.h"
#include "support/detail_expectations.h"
#include "support/mksample.h"
#include "support/run_program.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "support/varnex_cli.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::TaxilRecordSpec;
using testing::Cli;
using testing::FilesIn;
using testing::kFiveCalls;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::Sample;
using testing::Specs;
using testing::TempDir;
using testing::WriteFileBytes;

// The record lines of an output file: the lines that start with a call date.
int RecordLinesOf(const std::string& path) {
  const std::string text = ReadFileBytes(path);
  int lines = text.rfind("2005-", 0) == 0 ? 1 : 0;
  for (std::size_t at = 0; (at = text.find("\r\n2005-", at)) != std::string::npos; at += 2)
    ++lines;
  return lines;
}

// The record lines of every output file of a folder.
int RecordLinesIn(const std::string& folder) {
  int lines = 0;
  for (const std::string& name : FilesIn(folder)) {
    if (name != kManifestName)
      lines += RecordLinesOf(folder + "/" + name);
  }
  return lines;
}

bool Printed(const ProgramResult& result, const std::string& line) {
  return ("\n" + result.out).find("\n" + line + "\n") != std::string::npos;
}

// The output folder of an input in `dir` (on Windows at the root of its drive), removed with
// everything in it when the test is done with it: on Windows no test folder holds it.
struct OutputFolderOf {
  explicit OutputFolderOf(const TempDir& dir)
      : path(testing::OutputFolderIn(dir, "3-5-05_FDTIL")) {}
  ~OutputFolderOf() {
    std::error_code ignored;
    fs::remove_all(port::PathOf(path), ignored);
  }
  OutputFolderOf(const OutputFolderOf&) = delete;
  OutputFolderOf& operator=(const OutputFolderOf&) = delete;
  // A file of the folder as the program names it.
  std::string File(const std::string& name) const { return path + port::kPathSeparator + name; }
  std::string path;
};

// The lock of a file as another conversion holds it, for as long as this lives.
struct HeldByAnotherConversion {
  explicit HeldByAnotherConversion(const std::string& path)
      : opened(port::OpenForWriting(path, port::WriteOpen::Keep)) {
    EXPECT_EQ(opened.error, 0) << path;
    EXPECT_TRUE(port::TryLock(opened.file)) << path;
  }
  port::Opened opened;
};

// A switch file given as the single output file or as the report, or a report argument swapped
// with its input, is never written over, and an existing report stays as it was when the input
// is missing or of the wrong kind.
TEST(OutputSafety, SwitchFilesAndReportsAreNeverWrittenOver) {
  TempDir dir;
  const std::string taxil1 = dir.File("taxil0001.dat");
  const std::string taxil2 = dir.File("taxil0002.dat");
  const std::string detail1 = dir.File("file0001.dat");
  const std::string detail2 = dir.File("file0002.dat");
  WriteFileBytes(taxil1, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  WriteFileBytes(taxil2, BuildTaxilFile({}, {TaxilRecordSpec{}, TaxilRecordSpec{}}));
  WriteFileBytes(detail1, testing::FiveCallsFile());
  DetailFileSpec bare;
  bare.withPrefix = false;
  WriteFileBytes(detail2, BuildDetailFile(bare, {CallRecordSpec{}}));
  const std::string report = dir.File("report.txt");
  WriteFileBytes(report, "an earlier report\r\n");

  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::string refused = " is a switch file; choose another output file";
  const Case cases[] = {
      {{"taxil", taxil1, taxil2}, "ERROR: " + taxil2 + refused},
      {{"taxil", report, taxil1}, "ERROR: " + taxil1 + refused},
      {{"taxil", taxil1, detail2}, "ERROR: " + detail2 + refused},
      {{"extract", "--single", detail1, detail2}, "ERROR: " + detail1 + refused},
      {{"extract", "--single", taxil1, detail1}, "ERROR: " + taxil1 + refused},
      {{"taxil", dir.File("missing.dat"), report},
       "ERROR: " + dir.File("missing.dat") + " does not exist"},
      {{"taxil", detail1, report}, "WRONG DATA FILE: File You have Selected is not a Taxil File"},
  };
  const std::vector<std::string> files = {taxil1, taxil2, detail1, detail2, report};
  std::vector<std::string> before;
  for (const std::string& file : files)
    before.push_back(ReadFileBytes(file));
  for (const Case& c : cases) {
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Printed(result, c.line)) << result.out;
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(ReadFileBytes(files[i]), before[i]) << files[i] << " changed";
  }
}

// A rerun of the same input, in any mode, leaves exactly the files of the rerun: never the
// record lines of an earlier run beside its own, also after a run that did not complete. A file
// no run writes stays.
TEST(OutputSafety, RerunsReplaceTheFilesOfTheEarlierRun) {
  TempDir dir;
  const std::string input = Sample(dir, "f.dat", {"detail", "--records", "20000", "--days", "3"});
  WriteFileBytes(dir.File("notes.txt"), "");
  const OutputFolderOf output(dir);
  const std::string& folder = output.path;
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  WriteFileBytes(folder + "/notes.txt", "the operator's own notes\r\n");
  const std::vector<std::vector<std::string>> reruns = {
      {"--records", "5000"}, {"--records", "7"}, {"--records", "1000"}, {}, {"--delimited"}};
  for (const std::vector<std::string>& options : reruns) {
    std::vector<std::string> arguments = {"extract", input};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(RecordLinesIn(folder), 20000) << ::testing::PrintToString(options);
    EXPECT_EQ(ReadFileBytes(folder + "/notes.txt"), "the operator's own notes\r\n");
  }
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt",
                                                    "Det_05-5-3.txt", "notes.txt", kManifestName}));

  // A run that did not complete: its manifest lists what it wrote, and more than it wrote.
  std::string manifest = ReadFileBytes(folder + "/" + kManifestName);
  manifest.replace(manifest.find("\"completed\": true"), 17, "\"completed\": false");
  WriteFileBytes(folder + "/" + kManifestName, manifest);
  const ProgramResult rerun = Cli({"extract", input, "--records", "15000"});
  EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
  EXPECT_EQ(FilesIn(folder),
            (std::set<std::string>{"file1.txt", "file2.txt", "notes.txt", kManifestName}));
  EXPECT_EQ(RecordLinesIn(folder), 20000);
}

// The manifest says what the run was and what it wrote.
TEST(OutputSafety, ManifestNamesTheInputTheOptionsAndEveryFile) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  ASSERT_EQ(Cli({"extract", input, "--records", "2", "--delimited", "--calling", "2345"}).exitCode,
            0);
  const OutputFolderOf output(dir);
  const std::string& folder = output.path;
  const auto manifest = nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
  EXPECT_EQ(manifest["program"], "Varnex");
  EXPECT_EQ(manifest["version"], "3.7.5");
  ASSERT_EQ(manifest["inputs"].size(), 1u);
  EXPECT_EQ(manifest["inputs"][0]["path"], input);
  EXPECT_EQ(manifest["inputs"][0]["absolutePath"], input);
  EXPECT_EQ(manifest["inputs"][0]["size"], static_cast<std::int64_t>(fs::file_size(input)));
  EXPECT_EQ(manifest["inputs"][0]["header"]["reportTakenOn"], "3/5/2005");
  EXPECT_EQ(manifest["options"]["mode"], "records");
  EXPECT_EQ(manifest["options"]["recordsPerFile"], 2);
  EXPECT_EQ(manifest["options"]["form"], "delimited");
  EXPECT_EQ(manifest["options"]["delimiter"], ",");
  EXPECT_EQ(manifest["options"]["callingFilter"], "2345");
  EXPECT_EQ(manifest["options"]["fields"].size(), 8u);
  ASSERT_EQ(manifest["files"].size(), 2u);
  for (const auto& file : manifest["files"]) {
    const std::string name = file["name"];
    EXPECT_EQ(file["bytes"], static_cast<std::int64_t>(fs::file_size(folder + "/" + name)));
  }
  EXPECT_EQ(manifest["files"][0]["lines"], 2);
  EXPECT_EQ(manifest["files"][1]["lines"], 1);
  EXPECT_EQ(manifest["counts"]["linesWritten"], 3);
  EXPECT_EQ(manifest["counts"]["notSelected"], 2);
  EXPECT_EQ(manifest["counts"]["endOfDataRecordMet"], true);
  EXPECT_TRUE(manifest["warnings"].empty());
  EXPECT_EQ(manifest["completed"], true);
}

// Dates that change on every record, two of them (their files kept open) and twenty (files
// closed for others and reopened): the manifest counts for each file the lines and bytes it
// holds.
TEST(OutputSafety, ManifestCountsWhatEachFileHoldsAfterManySwitches) {
  for (const char* days : {"2", "20"}) {
    SCOPED_TRACE(days);
    TempDir dir;
    const std::string input =
        Sample(dir, "file0001.dat", {"detail", "--records", "30000", "--days", days, "--cycle"});
    const OutputFolderOf output(dir);
    const std::string& folder = output.path;
    const ProgramResult result = Cli({"extract", input});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const auto manifest = nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
    EXPECT_EQ(manifest["files"].size(), static_cast<std::size_t>(std::stoi(days)));
    for (const auto& file : manifest["files"]) {
      const std::string path = folder + "/" + file["name"].get<std::string>();
      EXPECT_EQ(file["bytes"], static_cast<std::int64_t>(fs::file_size(path))) << path;
      EXPECT_EQ(file["lines"], RecordLinesOf(path)) << path;
    }
    EXPECT_EQ(manifest["counts"]["linesWritten"], 30000);
    EXPECT_EQ(RecordLinesIn(folder), 30000);
    EXPECT_EQ(manifest["completed"], true);
  }
}

// Two inputs with the same header date, converted by separate commands: the second is refused
// before it writes anything, and so is a folder holding files no manifest claims.
TEST(OutputSafety, FolderOfAnotherInputOrOfAnUnknownRunIsRefused) {
  TempDir dir;
  const std::string first = dir.File("file0001.dat");
  const std::string second = dir.File("file0002.dat");
  WriteFileBytes(first, testing::FiveCallsFile());
  WriteFileBytes(second, BuildDetailFile(DetailFileSpec{}, {CallRecordSpec{}}));
  const OutputFolderOf output(dir);
  const std::string& folder = output.path;
  ASSERT_EQ(Cli({"extract", first}).exitCode, 0);
  const std::string kept = ReadFileBytes(folder + "/Det_05-5-1.txt");

  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--records", "1"}}) {
    std::vector<std::string> arguments = {"extract", second};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Printed(
        result, "ERROR: " + folder + " holds the output of " + first + "; move it away first"))
        << result.out;
    EXPECT_EQ(result.out.find("Report Files Available"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-1.txt"), kept);
  }

  fs::remove(folder + "/" + kManifestName);
  const ProgramResult unknown = Cli({"extract", first});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(
      Printed(unknown, "ERROR: " + folder + " holds files of an unknown run; move them away first"))
      << unknown.out;
  EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-1.txt"), kept);
}

#ifndef _WIN32
// Symbolic links: POSIX only (Wine makes none).
// In one batch, two inputs whose folders are one folder through a symbolic link: the second
// is refused with the batch's message.
TEST(OutputSafety, BatchComparesFoldersByIdentity) {
  TempDir dir;
  fs::create_directories(dir.File("real"));
  fs::create_directory_symlink(dir.File("real"), dir.File("alias"));
  const std::string a = dir.File("real/a.dat");
  const std::string c = dir.File("alias/c.dat");
  WriteFileBytes(a, testing::FiveCallsFile());
  WriteFileBytes(c, BuildDetailFile(DetailFileSpec{}, {CallRecordSpec{}}));
  const ProgramResult linked = Cli({"extract", a, c});
  EXPECT_EQ(linked.exitCode, 1);
  EXPECT_TRUE(Printed(linked, "ERROR: " + dir.File("alias/3-5-05_FDTIL") +
                                  " holds the output of an earlier input; " + c +
                                  " is not converted"))
      << linked.out;
  EXPECT_EQ(RecordLinesIn(dir.File("real/3-5-05_FDTIL")), 5);
}
#endif  // _WIN32

// An input that an earlier input of the batch wrote is refused naming it.
TEST(OutputSafety, BatchRefusesAnInputItWrote) {
  TempDir other;
  const std::string input = other.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const OutputFolderOf output(other);
  const std::string written = output.File("file1.txt");
  const ProgramResult own = Cli({"extract", "--records", "3", input, written});
  EXPECT_EQ(own.exitCode, 1);
  EXPECT_TRUE(
      Printed(own, "ERROR: " + written + " is an output of an earlier input; it is not converted"))
      << own.out;
  EXPECT_EQ(RecordLinesIn(output.path), 5);
}

// An output another conversion holds is refused at once, before anything is emptied.
TEST(OutputSafety, OutputInUseByAnotherConversionIsRefused) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const std::string taxil = dir.File("taxil0001.dat");
  WriteFileBytes(taxil, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  const OutputFolderOf output(dir);
  const std::string& folder = output.path;
  fs::create_directories(port::PathOf(folder));
  const std::string single = dir.File("out.txt");
  const std::string report = dir.File("report.txt");
  WriteFileBytes(single, "another run's lines\r\n");
  WriteFileBytes(report, "another run's report\r\n");

  struct Held {
    std::string path;  // the file held; the folder's lock file for the folder
    std::vector<std::string> arguments;
    std::string named;
  };
  const Held cases[] = {
      {output.File(".varnex-lock"), {"extract", input}, folder},
      {single, {"extract", input, "--single", single}, single},
      {report, {"taxil", taxil, report}, report},
  };
  for (const Held& c : cases) {
    ProgramResult result;
    {
      const HeldByAnotherConversion held(c.path);
      result = Cli(c.arguments);
    }
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Printed(result, "ERROR: " + c.named + " is in use by another conversion"))
        << result.out;
  }
  EXPECT_EQ(ReadFileBytes(single), "another run's lines\r\n");
  EXPECT_EQ(ReadFileBytes(report), "another run's report\r\n");
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{".varnex-lock"});
}

#ifndef _WIN32
// Symbolic links, signals, named pipes, prlimit and strace: POSIX only.
// A symbolic link in an output folder, named like one of its files, is never written through:
// named when no run wrote it, replaced by the file itself when the manifest of this input's
// earlier run lists it; an output folder that is a link is refused.
TEST(OutputSafety, LinksInTheOutputFolderAreNeverFollowed) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const std::string folder = dir.File("3-5-05_FDTIL");
  const std::string target = dir.File("elsewhere.txt");
  WriteFileBytes(target, "not the run's\r\n");
  fs::create_directories(folder);
  fs::create_symlink(target, folder + "/Det_05-5-2.txt");

  const ProgramResult refused = Cli({"extract", input});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Printed(
      refused, "ERROR: " + folder + "/Det_05-5-2.txt could not be written: it is a symbolic link"))
      << refused.out;
  EXPECT_EQ(ReadFileBytes(target), "not the run's\r\n");

  fs::remove_all(folder);
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  fs::remove(folder + "/Det_05-5-2.txt");
  fs::create_symlink(target, folder + "/Det_05-5-2.txt");
  EXPECT_EQ(Cli({"extract", input}).exitCode, 0);
  EXPECT_FALSE(fs::is_symlink(folder + "/Det_05-5-2.txt"));
  EXPECT_EQ(RecordLinesIn(folder), 5);
  EXPECT_EQ(ReadFileBytes(target), "not the run's\r\n");

  fs::remove_all(folder);
  fs::create_directories(dir.File("other"));
  fs::create_directory_symlink(dir.File("other"), folder);
  const ProgramResult linkedFolder = Cli({"extract", input});
  EXPECT_EQ(linkedFolder.exitCode, 1);
  EXPECT_TRUE(
      Printed(linkedFolder, "ERROR: " + folder + " could not be written: it is a symbolic link"))
      << linkedFolder.out;
  EXPECT_TRUE(fs::is_empty(dir.File("other")));
}

// A run held writing into a pipe that nobody reads yet, so that a signal meets it mid-run.
struct HeldRun {
  explicit HeldRun(const TempDir& dir, std::vector<std::string> arguments)
      : pipe(dir.File("out.pipe")) {
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    for (std::string& argument : arguments) {
      if (argument == "{pipe}")
        argument = pipe;
    }
    run = std::make_unique<testing::RunningProgram>(VARNEX_CLI_PATH, arguments);
    // The pipe fills with the first lines; the run then waits in a write.
    for (int i = 0; i < 3000 && Queued() < 65536; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~HeldRun() { ::close(reader); }
  int Queued() const {
    int queued = 0;
    ::ioctl(reader, FIONREAD, &queued);
    return queued;
  }
  std::string pipe;
  int reader = -1;
  std::unique_ptr<testing::RunningProgram> run;
};

// SIGINT, SIGTERM and SIGHUP stop the run at its next record: the last line says the output is
// incomplete and the exit status is 128 + the signal.
TEST(OutputSafety, InterruptedRunsSaySo) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string input = Sample(dir, "file0001.dat", {"detail", "--mib", "4"});
    HeldRun held(dir, {"extract", "--single", "{pipe}", "--delimited", input});
    ASSERT_GE(held.Queued(), 65536) << "the run never filled the pipe";
    held.run->Signal(signal);
    const ProgramResult result = held.run->Wait();
    EXPECT_EQ(result.exitCode, 128 + signal);
    const std::string last = "ERROR: interrupted; the output in " + held.pipe + " is incomplete\n";
    ASSERT_GE(result.out.size(), last.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last) << result.out;
    EXPECT_EQ(result.out.find("Successfully Done"), std::string::npos);
  }
}

// Interrupted in a multi-file run of a batch: the files are closed, the manifest stays "not
// completed", and no later input starts, nor a Totals line.
TEST(OutputSafety, InterruptedFolderKeepsItsManifestNotCompleted) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--mib", "256", "--days", "3"});
  fs::create_directories(dir.File("b"));
  WriteFileBytes(dir.File("b/file0002.dat"), testing::FiveCallsFile());
  testing::RunningProgram run(VARNEX_CLI_PATH, {"extract", input, dir.File("b/file0002.dat")});
  // Held still once its folder is there, so that the signal surely comes during the walk.
  std::string folder;
  for (int i = 0; i < 20000 && folder.empty(); ++i) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.is_directory() && fs::exists(entry.path() / "Det_05-5-1.txt"))
        folder = entry.path().string();
    }
    if (folder.empty())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  run.Signal(SIGSTOP);
  ASSERT_FALSE(folder.empty());
  run.Signal(SIGINT);
  run.Signal(SIGCONT);
  const ProgramResult result = run.Wait();
  ASSERT_EQ(result.exitCode, 130) << result.out;
  const std::string last = "ERROR: interrupted; the output in " + folder + " is incomplete\n";
  ASSERT_GE(result.out.size(), last.size()) << result.out;
  EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last) << result.out;
  EXPECT_EQ(result.out.find("Totals:"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File("b/3-5-05_FDTIL")));
  const auto manifest = nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
  EXPECT_EQ(manifest["completed"], false);
  EXPECT_FALSE(fs::exists(folder + "/.varnex-lock"));
}

// A closed pipe and a file size limit fail the write, reported with its reason; a full disk at
// the last flush leaves the counts at what the file holds.
TEST(OutputSafety, WritesThatFailAreReportedAndCountedAsTheyLanded) {
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--records", "20000"});
  {
    HeldRun held(dir, {"extract", "--single", "{pipe}", input});
    ASSERT_GE(held.Queued(), 65536);
    ::close(held.reader);
    held.reader = ::open("/dev/null", O_RDONLY);
    const ProgramResult result = held.run->Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Printed(result, "ERROR: " + held.pipe + " could not be written: Broken pipe"))
        << result.out;
  }
  const std::string limited = dir.File("limited.txt");
  const ProgramResult tooLarge = testing::RunProgram(
      "/usr/bin/prlimit",
      {"--fsize=100000", VARNEX_CLI_PATH, "extract", input, "--single", limited});
  EXPECT_EQ(tooLarge.exitCode, 1);
  EXPECT_TRUE(Printed(tooLarge, "ERROR: " + limited + " could not be written: File too large"))
      << tooLarge.out;

  WriteFileBytes(dir.File("five.dat"), testing::FiveCallsFile());
  const ProgramResult full =
      Cli({"extract", "--summary", "--single", "/dev/full", dir.File("five.dat")});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.out.find("Summary: 1 blocks, 6 records read, 0 lines written"), std::string::npos)
      << full.out;
}

// A name with a line end in it stays in its message's line.
TEST(OutputSafety, NamesWithLineEndsStayInTheirLine) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const std::string single = dir.File("out\r\nERROR: fake.txt");
  const ProgramResult result = Cli({"extract", input, "--single", single});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(("\n" + result.out).find("\nERROR: fake.txt"), std::string::npos) << result.out;
  EXPECT_TRUE(Printed(result, "Report Available in  " + dir.File("out\\x0D\\x0AERROR: fake.txt")))
      << result.out;
  EXPECT_TRUE(fs::exists(single));
}

// The number of times `text` occurs in `in`.
int Count(const std::string& in, const std::string& text) {
  int n = 0;
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
    ++n;
  return n;
}

// What a folder's manifest says, or "none".
std::string ManifestState(const std::string& folder) {
  const std::string text = ReadFileBytes(folder + "/" + kManifestName);
  if (text.empty())
    return "none";
  return nlohmann::json::parse(text)["completed"] == true ? "completed" : "not completed";
}

// Out of memory at any moment of a run, of four inputs at once and of one input into many
// files: under address-space limits from too small to start the program up to enough for the
// whole run, every run could not start (the loader's 127) or ends with each input converted or
// failed with "ERROR: out of memory", never in an abort. The files are closed (no lock is left),
// a folder's manifest says "completed" exactly where its run said "Successfully Done", and the
// exit status and the totals say the same.
TEST(OutputSafety, OutOfMemoryIsAFailedInputNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves: the "
                  "sweep runs in the default preset (and Wine cannot limit address space)";
#endif
#endif
  TempDir dir;
  std::vector<std::string> four;
  for (const std::string folder : {"a", "b", "c", "d"}) {
    fs::create_directories(dir.File(folder));
    four.push_back(
        Sample(dir, folder + "/file0001.dat",
               {"detail", "--records", std::to_string(2000 + four.size()), "--days", "3"}));
  }
  fs::create_directories(dir.File("e"));
  const std::string blocks61 = Sample(dir, "e/file0001.dat", {"detail", "--records", "2928"});
  struct Sweep {
    std::vector<std::string> arguments;
    std::vector<std::string> inputs;
  };
  std::vector<std::string> batch = {"extract", "--jobs", "4"};
  batch.insert(batch.end(), four.begin(), four.end());
  const Sweep sweeps[] = {{batch, four}, {{"extract", "--records", "50", blocks61}, {blocks61}}};
  int outOfMemory = 0;
  int converted = 0;
  for (const Sweep& sweep : sweeps) {
    // Twenty limits each, 6 MB (below what the program needs to start) to 44 MB.
    for (long limit = 6'000'000; limit <= 44'000'000; limit += 2'000'000) {
      std::vector<std::string> folders;
      for (const std::string& input : sweep.inputs) {
        folders.push_back(fs::path(input).parent_path().string() + "/3-5-05_FDTIL");
        fs::remove_all(folders.back());
      }
      std::vector<std::string> arguments = {"--as=" + std::to_string(limit), VARNEX_CLI_PATH};
      arguments.insert(arguments.end(), sweep.arguments.begin(), sweep.arguments.end());
      const ProgramResult result = testing::RunProgram("/usr/bin/prlimit", arguments);
      SCOPED_TRACE("limit " + std::to_string(limit) + ": exit " + std::to_string(result.exitCode) +
                   "\n" + result.out + result.err);
      if (result.exitCode == 127)
        continue;  // the loader could not map the program's libraries
      ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1);
      EXPECT_EQ(result.err, "");
      int completed = 0;
      for (const std::string& folder : folders) {
        completed += ManifestState(folder) == "completed" ? 1 : 0;
        EXPECT_FALSE(fs::exists(folder + "/.varnex-lock")) << folder;
      }
      const int done = Count(result.out, "Successfully Done");
      const int failed = Count(result.out, "ERROR: out of memory\n") > 0 ? 1 : 0;
      EXPECT_EQ(done, completed);
      EXPECT_EQ(result.exitCode == 0, done == static_cast<int>(folders.size()));
      EXPECT_EQ(result.exitCode == 1, failed == 1);
      if (folders.size() > 1 && result.out.find("Totals: ") != std::string::npos) {
        EXPECT_NE(result.out.find("Totals: " + std::to_string(done) + " inputs converted, " +
                                  std::to_string(folders.size() - done) + " failed"),
                  std::string::npos);
      }
      outOfMemory += failed;
      converted += result.exitCode == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(converted, 0);
}

// The path of strace, which the tests below run varnex-cli under to act at one system call; ""
// when the machine has none.
std::string Strace() {
  return testing::FindProgram("strace");
}

// strace's first arguments: followed into every thread, quiet, and (in the sanitizer build) no
// leak check, which cannot work under a tracer.
std::vector<std::string> StraceArguments(const std::string& output) {
  return {"-f", "-qq", "-o", output, "-E", "ASAN_OPTIONS=detect_leaks=0"};
}

// Once the last flush has begun the run ends as one outcome. An interrupt that comes while the
// files are put on the disk (strace sends it as the run syncs the file system, a run of more
// files than are synced one by one) ends the run interrupted: the interrupted line, exit status
// 130, the manifest "not completed", no summary. One that comes after the run was decided (at
// its last call, the sync of the folder after the completed manifest) changes nothing of it.
TEST(OutputSafety, AnInterruptAtTheLastFlushEndsTheRunOneWay) {
  if (Strace().empty())
    GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string input = Sample(dir, "file0001.dat", {"detail", "--records", "40"});
  const std::string folder = dir.File("3-5-05_FDTIL");
  // The run under strace: the calls named traced into `trace`, one of them given a signal.
  const auto traced = [&](const std::string& trace, const std::string& calls,
                          const std::string& injection) {
    std::vector<std::string> arguments = StraceArguments(trace);
    arguments.insert(arguments.end(), {"-e", "trace=" + calls});
    if (!injection.empty())
      arguments.insert(arguments.end(), {"-e", injection});
    arguments.insert(arguments.end(), {VARNEX_CLI_PATH, "extract", "--records", "1", input});
    fs::remove_all(folder);
    ProgramResult result = testing::RunProgram(Strace(), arguments);
    result.out = testing::WithoutSeconds(result.out);
    return result;
  };
  ASSERT_EQ(traced(dir.File("trace"), "syncfs,fsync", "").exitCode, 0);
  const std::string calls = ReadFileBytes(dir.File("trace"));
  const int fsyncs = Count(calls, "fsync(");
  ASSERT_EQ(Count(calls, "syncfs("), 1) << calls;

  const std::string interrupted =
      "ERROR: interrupted; the output in " + folder + " is incomplete\n";
  const ProgramResult duringFlush = traced("/dev/null", "syncfs", "inject=syncfs:signal=SIGINT");
  EXPECT_EQ(duringFlush.exitCode, 130) << duringFlush.out;
  EXPECT_EQ(duringFlush.out.find("Successfully Done"), std::string::npos) << duringFlush.out;
  ASSERT_GE(duringFlush.out.size(), interrupted.size());
  EXPECT_EQ(duringFlush.out.substr(duringFlush.out.size() - interrupted.size()), interrupted);
  EXPECT_EQ(ManifestState(folder), "not completed");

  const ProgramResult decided =
      traced("/dev/null", "fsync", "inject=fsync:signal=SIGINT:when=" + std::to_string(fsyncs));
  EXPECT_EQ(decided.exitCode, 0) << decided.out;
  EXPECT_NE(decided.out.find("Successfully Done"), std::string::npos) << decided.out;
  EXPECT_EQ(decided.out.find("interrupted"), std::string::npos) << decided.out;
  EXPECT_EQ(ManifestState(folder), "completed");
}

// A merge into one single file holds its lock from the first input to the end of the last: a
// conversion started between two inputs (strace holds the merge back as it opens the second
// input) is refused, and the file keeps the lines of both inputs.
TEST(OutputSafety, AMergeHoldsItsSingleFileFromTheFirstInputToTheLast) {
  if (Strace().empty())
    GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string first = Sample(dir, "file0001.dat", {"detail", "--records", "3000"});
  const std::string second = Sample(dir, "file0002.dat", {"detail", "--records", "2000"});
  fs::create_directories(dir.File("other"));
  const std::string other = dir.File("other/file0001.dat");
  WriteFileBytes(other, testing::FiveCallsFile());
  const std::string single = dir.File("calls.txt");
  std::vector<std::string> traced = StraceArguments("/dev/null");
  traced.insert(traced.end(),
                {"-P", second, "-e", "trace=openat", "-e", "inject=openat:delay_exit=1000000",
                 VARNEX_CLI_PATH, "extract", "--merge", "--single", single, first, second});
  testing::RunningProgram merge(Strace(), traced);
  for (int i = 0; i < 20000 && merge.OutSoFar().find("Successfully Done") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  ASSERT_NE(merge.OutSoFar().find("Successfully Done"), std::string::npos);
  const ProgramResult between = Cli({"extract", "--single", single, other});
  EXPECT_EQ(between.exitCode, 1) << between.out;
  EXPECT_TRUE(Printed(between, "ERROR: " + single + " is in use by another conversion"))
      << between.out;
  const ProgramResult merged = merge.Wait();
  EXPECT_EQ(merged.exitCode, 0) << merged.out;
  EXPECT_EQ(RecordLinesOf(single), 5000);
}

// The files of a folder run, running or done, are no single file or report of another run:
// refused before anything is written, naming the folder; the folder run's files stay whole.
TEST(OutputSafety, FilesOfAnOutputFolderAreNoSingleFileOrReport) {
  TempDir dir;
  const std::string big = Sample(dir, "file0001.dat", {"detail", "--mib", "64", "--days", "3"});
  fs::create_directories(dir.File("small"));
  const std::string small = dir.File("small/file0001.dat");
  WriteFileBytes(small, testing::FiveCallsFile());
  const std::string taxil = dir.File("small/taxil0001.dat");
  WriteFileBytes(taxil, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  const std::string folder = dir.File("3-5-05_FDTIL");
  const auto refusals = [&] {
    const std::vector<std::vector<std::string>> others = {
        {"extract", "--single", folder + "/Det_05-5-3.txt", small},
        {"extract", "--single", folder + "/notes.txt", small},
        {"taxil", taxil, folder + "/Det_05-5-1.txt"},
    };
    for (const std::vector<std::string>& arguments : others) {
      const std::string& named = arguments[2];  // the single file or the report
      const ProgramResult result = Cli(arguments);
      EXPECT_EQ(result.exitCode, 1) << result.out;
      EXPECT_TRUE(Printed(result, "ERROR: " + named + " belongs to the output in " + folder +
                                      "; choose another output file"))
          << result.out;
    }
  };

  testing::RunningProgram run(VARNEX_CLI_PATH, {"extract", big});
  for (int i = 0; i < 20000 && !fs::exists(folder + "/Det_05-5-1.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  run.Signal(SIGSTOP);
  refusals();
  run.Signal(SIGCONT);
  const ProgramResult result = run.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const auto manifest = nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
  for (const auto& file : manifest["files"]) {
    const std::string path = folder + "/" + file["name"].get<std::string>();
    EXPECT_EQ(file["bytes"], static_cast<std::int64_t>(fs::file_size(path))) << path;
    EXPECT_EQ(ReadFileBytes(path).find('\0'), std::string::npos) << path;
  }
  EXPECT_FALSE(fs::exists(folder + "/notes.txt"));
  refusals();  // done: the manifest claims the folder
}
#endif  // _WIN32

// No name the run removes or replaces is ever one of its inputs: an input named like the lock
// file or the manifest's temporary file of its own output folder is refused before anything is
// written, and stays.
TEST(OutputSafety, AnInputNamedLikeTheRunsBookkeepingIsRefused) {
  for (const std::string name : {".varnex-lock", "varnex-manifest.json.new"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string folder = dir.File("x/3-5-05_FDTIL");
    fs::create_directories(folder);
    const std::string input = folder + "/" + name;
    WriteFileBytes(input, testing::FiveCallsFile());
    const ProgramResult result = Cli({"extract", "--output-dir", dir.File("x"), input});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        Printed(result, "ERROR: " + input + " is the input file; choose another output file"))
        << result.out;
    EXPECT_EQ(ReadFileBytes(input), testing::FiveCallsFile());
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{name});
  }
}

// Every check of a rerun comes before anything of the folder changes: a rerun refused for what
// only a look at each earlier file shows (a hard link of the input listed, a folder where the
// manifest's temporary file goes, an earlier file another conversion holds) leaves the earlier
// output and its completed manifest as they were. A rerun that may go on then moves the earlier
// files aside and leaves no trace of that.
TEST(OutputSafety, ARefusedRerunLeavesTheEarlierOutputAsItWas) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const OutputFolderOf output(dir);
  const std::string& folder = output.path;
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  const std::string manifestPath = output.File(kManifestName);
  const std::string manifest = ReadFileBytes(manifestPath);
  const std::set<std::string> names = FilesIn(folder);
  std::map<std::string, std::string> before;
  for (const std::string& name : names)
    before[name] = ReadFileBytes(folder + "/" + name);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string line;
    std::function<void()> undo;
  };
  std::unique_ptr<HeldByAnotherConversion> held;
  const std::string linked = output.File("Det_05-5-9.txt");
  const Case cases[] = {
      {"a hard link of the input listed",
       [&] {
         fs::create_hard_link(input, linked);
         auto listed = nlohmann::json::parse(manifest);
         listed["files"].push_back({{"name", "Det_05-5-9.txt"}, {"lines", 5}, {"bytes", 1}});
         WriteFileBytes(manifestPath, listed.dump(2) + "\n");
       },
       "ERROR: " + input + " is the input file; choose another output file",
       [&] {
         fs::remove(linked);
         WriteFileBytes(manifestPath, manifest);
       }},
      {"a folder where the manifest's temporary file goes",
       [&] { fs::create_directory(manifestPath + ".new"); },
       "ERROR: " + manifestPath +
           ".new could not be written: " + testing::SystemReason(testing::SystemFailure::IsAFolder),
       [&] { fs::remove(manifestPath + ".new"); }},
      {"an earlier file another conversion holds",
       [&] { held = std::make_unique<HeldByAnotherConversion>(output.File("Det_05-5-2.txt")); },
       "ERROR: " + output.File("Det_05-5-2.txt") + " is in use by another conversion",
       [&] { held.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const ProgramResult result = Cli({"extract", input});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Printed(result, c.line)) << result.out;
    c.undo();
    EXPECT_EQ(FilesIn(folder), names);
    for (const auto& [name, bytes] : before)
      EXPECT_EQ(ReadFileBytes(folder + "/" + name), bytes) << name;
    EXPECT_EQ(ReadFileBytes(input), testing::FiveCallsFile());
  }
  EXPECT_EQ(Cli({"extract", input}).exitCode, 0);
  EXPECT_EQ(FilesIn(folder), names);
  EXPECT_FALSE(fs::exists(folder + "/.varnex-earlier"));
}

#ifndef _WIN32
// prlimit: POSIX only.
// A rerun that cannot start (its first manifest cannot be written: a file size limit) moves the
// earlier files back: the folder is as it was. One that fails once it has files of its own
// (the first date file past the limit) keeps those, and a manifest "not completed" that lists
// only files that are there.
TEST(OutputSafety, AFailedRerunLeavesAManifestOfTheFilesThatAreThere) {
  TempDir dir;
  const std::string input =
      Sample(dir, "file0001.dat", {"detail", "--records", "300", "--days", "3"});
  const std::string folder = dir.File("3-5-05_FDTIL");
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  std::map<std::string, std::string> before;
  for (const std::string& name : FilesIn(folder))
    before[name] = ReadFileBytes(folder + "/" + name);
  const auto limited = [&](const char* size) {
    return testing::RunProgram("/usr/bin/prlimit",
                               {std::string("--fsize=") + size, VARNEX_CLI_PATH, "extract", input});
  };

  const ProgramResult notStarted = limited("500");
  EXPECT_EQ(notStarted.exitCode, 1);
  EXPECT_TRUE(Printed(notStarted, "ERROR: " + folder + "/" + kManifestName +
                                      ".new could not be written: File too large"))
      << notStarted.out;
  std::map<std::string, std::string> after;
  for (const std::string& name : FilesIn(folder))
    after[name] = ReadFileBytes(folder + "/" + name);
  EXPECT_EQ(after, before);

  const ProgramResult failed = limited("5000");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.out.find("could not be written: File too large"), std::string::npos)
      << failed.out;
  const auto manifest = nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
  EXPECT_EQ(manifest["completed"], false);
  std::set<std::string> listed = {kManifestName};
  for (const auto& file : manifest["files"]) {
    const std::string path = folder + "/" + file["name"].get<std::string>();
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(file["bytes"], static_cast<std::int64_t>(fs::file_size(path))) << path;
    listed.insert(file["name"].get<std::string>());
  }
  EXPECT_EQ(FilesIn(folder), listed);
}
#endif  // _WIN32

// The rough edges of output safety, a case each: the scene, the command (under a wrapper such
// as prlimit where it needs one), its exit status and the lines it prints.
TEST(OutputSafety, RoughEdges) {
  struct Scene {
    TempDir dir;
    std::string input = dir.File("file0001.dat");
    OutputFolderOf output{dir};
    std::string folder = output.path;
    std::string manifest = output.File(kManifestName);
  };
  struct Case {
    std::string name;
    // Makes the scene; the command's arguments.
    std::function<std::vector<std::string>(Scene&)> arrange;
    int exitCode;
    std::function<std::vector<std::string>(const Scene&)> lines;
  };
#ifndef _WIN32
  const auto folderMade = [](Scene& s, fs::perms perms) {
    fs::create_directories(s.folder);
    fs::permissions(s.folder, perms);
  };
#endif
  // An earlier run's folder whose manifest lists the operator's notes too.
  const auto notesListed = [](Scene& s) {
    EXPECT_EQ(Cli({"extract", s.input}).exitCode, 0);
    auto manifest = nlohmann::json::parse(ReadFileBytes(s.manifest));
    manifest["files"].push_back({{"name", "notes.txt"}, {"lines", 0}, {"bytes", 20}});
    WriteFileBytes(s.manifest, manifest.dump(2) + "\n");
    WriteFileBytes(s.folder + "/notes.txt", "the operator's own\r\n");
  };
  const auto unknownRun = [](const Scene& s) -> std::vector<std::string> {
    return {"ERROR: " + s.folder + " holds files of an unknown run; move them away first"};
  };
  const std::string othersMay =
      " may be changed by other users; make it yourself or choose another";
  std::vector<Case> cases = {
#ifndef _WIN32
      // Owners and rights of folders: POSIX (Windows keeps its rule of folders).
      {"a folder every user may write",
       [&](Scene& s) -> std::vector<std::string> {
         folderMade(s, fs::perms::all | fs::perms::sticky_bit);
         return {"extract", s.input};
       },
       1,
       [&](const Scene& s) -> std::vector<std::string> {
         return {"ERROR: " + s.folder + othersMay};
       }},
      {"a folder of the user's own that the group may write",
       [&](Scene& s) -> std::vector<std::string> {
         folderMade(s, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                           fs::perms::others_exec);
         return {"extract", s.input};
       },
       0,
       [](const Scene& s) -> std::vector<std::string> {
         return {"Report Files Available in  " + s.folder + "  Directory"};
       }},
#endif
      {"a manifest that lists no input",
       [&](Scene& s) -> std::vector<std::string> {
         fs::create_directories(port::PathOf(s.folder));
         WriteFileBytes(s.output.File("Det_05-5-1.txt"), "another run's\r\n");
         WriteFileBytes(s.manifest, R"({"program": "Varnex", "inputs": [],)"
                                    R"( "files": [{"name": "Det_05-5-1.txt"}]})");
         return {"extract", s.input};
       },
       1, unknownRun},
      {"a manifest that lists a name no run makes",
       [&](Scene& s) -> std::vector<std::string> {
         notesListed(s);
         return {"extract", s.input};
       },
       1, unknownRun},
#ifndef _WIN32
      // A named pipe: POSIX.
      {"a manifest that is a named pipe",
       [&](Scene& s) -> std::vector<std::string> {
         fs::create_directories(s.folder);
         EXPECT_EQ(::mkfifo(s.manifest.c_str(), 0600), 0);
         return {"extract", s.input};
       },
       1,
       [](const Scene& s) -> std::vector<std::string> {
         return {"ERROR: " + s.manifest + " could not be read: it is not a regular file"};
       }},
#endif
      {"a byte copy merged after its original",
       [](Scene& s) -> std::vector<std::string> {
         fs::copy_file(s.input, s.dir.File("copy.dat"));
         return {"extract", "--merge", s.input, s.dir.File("copy.dat")};
       },
       3,
       [](const Scene& s) -> std::vector<std::string> {
         return {"WARNING: " + s.dir.File("copy.dat") + " has the same data as " + s.input +
                 ": a copy?"};
       }},
#ifndef _WIN32
      // Two folders of one header date: on Windows both are the one at the root of the drive.
      {"a byte copy in a batch, each into its folder",
       [](Scene& s) -> std::vector<std::string> {
         fs::create_directories(s.dir.File("b"));
         fs::copy_file(s.input, s.dir.File("b/file0001.dat"));
         return {"extract", s.input, s.dir.File("b/file0001.dat")};
       },
       3,
       [](const Scene& s) -> std::vector<std::string> {
         return {"WARNING: " + s.dir.File("b/file0001.dat") + " has the same data as " + s.input +
                     ": a copy?",
                 "Totals: 2 inputs converted, 0 failed, 10 record lines written"};
       }},
#endif
      {"two files of one tape, one label",
       [](Scene& s) -> std::vector<std::string> {
         WriteFileBytes(s.dir.File("file0002.dat"), testing::CallsFile({kFiveCalls[0]}));
         return {"extract", "--merge", s.input, s.dir.File("file0002.dat")};
       },
       0,
       [](const Scene& s) -> std::vector<std::string> {
         return {"Report Files Available in  " + s.folder + "  Directory"};
       }},
#ifndef _WIN32
      // prlimit: POSIX.
      {"several date files past a size limit at the last flush",
       [](Scene& s) -> std::vector<std::string> {
         testing::RunProgram(VARNEX_MKSAMPLE_PATH,
                             {"detail", s.input, "--records", "2000", "--days", "2", "--cycle"});
         return {"/usr/bin/prlimit", "--fsize=50000", VARNEX_CLI_PATH, "extract", s.input};
       },
       1,
       [](const Scene& s) -> std::vector<std::string> {
         return {"ERROR: " + s.folder + "/Det_05-5-2.txt could not be written: File too large",
                 "ERROR: " + s.folder + "/Det_05-5-3.txt could not be written: File too large"};
       }},
#endif
  };
#ifndef _WIN32
  if (::geteuid() == 0) {
    cases.push_back({"a folder of another user",
                     [&](Scene& s) -> std::vector<std::string> {
                       folderMade(s, fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
                       EXPECT_EQ(::chown(s.folder.c_str(), 65534, 65534), 0);
                       return {"extract", s.input};
                     },
                     1,
                     [&](const Scene& s) -> std::vector<std::string> {
                       return {"ERROR: " + s.folder + othersMay};
                     }});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    WriteFileBytes(scene.input, testing::FiveCallsFile());
    const std::vector<std::string> arguments = c.arrange(scene);
    const std::vector<std::string> before = {ReadFileBytes(scene.folder + "/Det_05-5-1.txt"),
                                             ReadFileBytes(scene.folder + "/notes.txt")};
    ProgramResult result =
        arguments[0].front() == '/'
            ? testing::RunProgram(arguments[0], {arguments.begin() + 1, arguments.end()})
            : Cli(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    for (const std::string& line : c.lines(scene))
      EXPECT_TRUE(Printed(result, line)) << line << "\n" << result.out;
    if (c.exitCode == 1 && arguments[0] == "extract") {
      EXPECT_EQ(ReadFileBytes(scene.folder + "/Det_05-5-1.txt"), before[0]) << "refused, changed";
      EXPECT_EQ(ReadFileBytes(scene.folder + "/notes.txt"), before[1]);
    }
    fs::permissions(scene.dir.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  const ProgramResult emptyFolder = Cli({"extract", "--output-dir", "", "x.dat"});
  EXPECT_EQ(emptyFolder.exitCode, 2);
  EXPECT_NE(emptyFolder.err.find("--output-dir"), std::string::npos) << emptyFolder.err;
}

#ifndef _WIN32
// A named pipe that holds the run, prlimit: POSIX only.
// An input rewritten in place while a run reads it, at the same size, or only given a new
// modification time, is a failure of the run: the output would mix two files. A change of its
// rights alone (its change time) is none.
TEST(OutputSafety, AnInputThatChangesDuringTheRunFailsIt) {
  struct Change {
    const char* name;
    std::function<void(const std::string& input)> make;
    bool fails;
  };
  const Change changes[] = {
      {"rewritten in place at the same size",
       [](const std::string& input) {
         std::string bytes = ReadFileBytes(input);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x11);
         const int fd = ::open(input.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
         ::close(fd);
       },
       true},
      {"a new modification time",
       [](const std::string& input) {
         fs::last_write_time(input, fs::last_write_time(input) + std::chrono::seconds(5));
       },
       true},
      {"new rights", [](const std::string& input) { ::chmod(input.c_str(), 0600); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    TempDir dir;
    const std::string input = Sample(dir, "file0001.dat", {"detail", "--mib", "4"});
    HeldRun held(dir, {"extract", "--single", "{pipe}", "--delimited", input});
    ASSERT_GE(held.Queued(), 65536);
    change.make(input);
    // Read to the end: the run goes on.
    std::thread drain([&held] {
      char buffer[65536];
      ::fcntl(held.reader, F_SETFL, 0);
      while (::read(held.reader, buffer, sizeof buffer) > 0) {
      }
    });
    const ProgramResult result = held.run->Wait();
    drain.join();
    EXPECT_EQ(result.exitCode, change.fails ? 1 : 0) << result.out;
    EXPECT_EQ(
        Printed(result, "ERROR: " + input + " could not be read: the file changed during the run"),
        change.fails)
        << result.out;
  }
}

// With many inputs at once, each of many call dates, the date files are shared out among the
// inputs within the files the process may open, after the limit was raised as far as the system
// lets it: no input fails for lack of a file it could have closed.
TEST(OutputSafety, ManyInputsAtOnceStayWithinTheFilesTheProcessMayOpen) {
  TempDir dir;
  std::vector<std::string> arguments = {"extract", "--jobs", "64"};
  for (int i = 0; i < 64; ++i) {
    const std::string folder = "in" + std::to_string(i);
    fs::create_directories(dir.File(folder));
    arguments.push_back(
        Sample(dir, folder + "/file0001.dat",
               {"detail", "--records", std::to_string(400 + i), "--days", "20", "--cycle"}));
  }
  for (const std::string limit : {"--nofile=600:600", "--nofile=256:4096"}) {
    SCOPED_TRACE(limit);
    for (int i = 0; i < 64; ++i)
      fs::remove_all(dir.File("in" + std::to_string(i) + "/3-5-05_FDTIL"));
    std::vector<std::string> limited = {limit, VARNEX_CLI_PATH};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    const ProgramResult result = testing::RunProgram("/usr/bin/prlimit", limited);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Totals: 64 inputs converted, 0 failed"), std::string::npos);
  }
}
#endif  // _WIN32

#ifdef _WIN32
// Windows names one file by paths that differ in letter case only: a rerun that types its input's
// path in other letters (the drive's too) is a rerun of the same input and replaces the files
// of the earlier run.
TEST(OutputSafety, ARerunInOtherLetterCaseIsOfTheSameInput) {
  TempDir dir;
  fs::create_directories(dir.path() / "Data");
  const std::string input = port::TextOf(dir.path() / "Data" / "P1.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const OutputFolderOf output(dir);
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  std::string lower = input;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  ASSERT_NE(lower, input);

  const ProgramResult rerun = Cli({"extract", "--records", "2", lower});
  EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
  std::string shown = output.path;
  shown[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(shown[0])));
  EXPECT_TRUE(Printed(rerun, "Report Files Available in  " + shown + "  Directory")) << rerun.out;
  EXPECT_EQ(FilesIn(output.path),
            (std::set<std::string>{"file1.txt", "file2.txt", "file3.txt", kManifestName}));
  EXPECT_EQ(RecordLinesIn(output.path), 5);
}

// A rerun while a spreadsheet holds one of the earlier files open, as spreadsheets do (others may
// read the file, not write, rename or remove it): that file cannot be moved aside, so the rerun
// stops before anything of the folder changed, naming the file with the system's reason, and
// every earlier file and the completed manifest stay as they were. Once the spreadsheet lets
// the file go, the rerun replaces the earlier files.
TEST(OutputSafety, ARerunWhileASpreadsheetHoldsAnEarlierFile) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const OutputFolderOf output(dir);
  ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
  std::map<std::string, std::string> before;
  for (const std::string& name : FilesIn(output.path))
    before[name] = ReadFileBytes(output.File(name));
  ASSERT_EQ(before.size(), 3u);  // two date files and the manifest

  const std::string shown = output.File("Det_05-5-2.txt");
  const HANDLE spreadsheet =
      ::CreateFileW(port::PathOf(shown).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  const ProgramResult held = Cli({"extract", "--records", "2", input});
  ::CloseHandle(spreadsheet);
  EXPECT_EQ(held.exitCode, 1) << held.out;
  // The system's reason: the file is in use (Windows), or access to it is denied (Wine, which
  // refuses the rename rather than the opening for it).
  const std::string line = "ERROR: " + shown + " could not be moved aside: ";
  EXPECT_TRUE(Printed(held, line + testing::SystemReason(testing::SystemFailure::InUse)) ||
              Printed(held, line + testing::SystemReason(testing::SystemFailure::AccessDenied)))
      << held.out;
  std::map<std::string, std::string> after;
  for (const std::string& name : FilesIn(output.path))
    after[name] = ReadFileBytes(output.File(name));
  EXPECT_EQ(after, before);

  const ProgramResult letGo = Cli({"extract", "--records", "2", input});
  EXPECT_EQ(letGo.exitCode, 0) << letGo.out;
  EXPECT_EQ(FilesIn(output.path),
            (std::set<std::string>{"file1.txt", "file2.txt", "file3.txt", kManifestName}));
  EXPECT_EQ(RecordLinesIn(output.path), 5);
}
#endif  // _WIN32

}  // namespace
}  // namespace varnex
