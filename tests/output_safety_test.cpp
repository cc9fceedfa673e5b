// Billing output is never destroyed, doubled or falsely declared done, end to end through
// varnex-cli: switch files are never written over, reruns replace their own files and nothing
// else, one output is written by one conversion at a time, no link inside an output folder is
// followed, an interrupted run says so, the counts are what the files hold, and one message is
// one line.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/mksample.h"
#include "support/run_program.h"
#include "support/switch_file_builder.h"
#include "support/temp_dir.h"
#include "support/varnex_cli.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::BuildDetailFile;
using testing::BuildTaxilFile;
using testing::CallRecordSpec;
using testing::Cli;
using testing::DetailFileSpec;
using testing::FilesIn;
using testing::kFiveCalls;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::Sample;
using testing::Specs;
using testing::TaxilRecordSpec;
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
  const std::string folder = [&] {
    Cli({"extract", input});
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.is_directory())
        return entry.path().string();
    }
    return std::string();
  }();
  ASSERT_FALSE(folder.empty());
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
  const std::string folder = dir.File("3-5-05_FDTIL");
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
    const ProgramResult result = Cli({"extract", input});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::string folder = dir.File("3-5-05_FDTIL");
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
  const std::string folder = dir.File("3-5-05_FDTIL");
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

// In one batch, two inputs whose folders are one folder through a symbolic link: the second
// is refused with the batch's message; an input the batch itself wrote is refused naming it.
TEST(OutputSafety, BatchComparesFoldersAndInputsByIdentity) {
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

  TempDir other;
  const std::string input = other.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const std::string written = other.File("3-5-05_FDTIL/file1.txt");
  const ProgramResult own = Cli({"extract", "--records", "3", input, written});
  EXPECT_EQ(own.exitCode, 1);
  EXPECT_TRUE(
      Printed(own, "ERROR: " + written + " is an output of an earlier input; it is not converted"))
      << own.out;
  EXPECT_EQ(RecordLinesIn(other.File("3-5-05_FDTIL")), 5);
}

// An output another conversion holds is refused at once, before anything is emptied.
TEST(OutputSafety, OutputInUseByAnotherConversionIsRefused) {
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  const std::string taxil = dir.File("taxil0001.dat");
  WriteFileBytes(taxil, BuildTaxilFile({}, {TaxilRecordSpec{}}));
  const std::string folder = dir.File("3-5-05_FDTIL");
  fs::create_directories(folder);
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
      {folder + "/.varnex-lock", {"extract", input}, folder},
      {single, {"extract", input, "--single", single}, single},
      {report, {"taxil", taxil, report}, report},
  };
  for (const Held& c : cases) {
    const int fd = ::open(c.path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const ProgramResult result = Cli(c.arguments);
    ::close(fd);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Printed(result, "ERROR: " + c.named + " is in use by another conversion"))
        << result.out;
  }
  EXPECT_EQ(ReadFileBytes(single), "another run's lines\r\n");
  EXPECT_EQ(ReadFileBytes(report), "another run's report\r\n");
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{".varnex-lock"});
}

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

// An allocation that fails ends the run with its own line, not an abort: under address-space
// limits from too small to start the program up to enough for the whole run, every run either
// could not start, says "ERROR: out of memory" with exit status 1, or completes.
TEST(OutputSafety, OutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit leaves";
#endif
#endif
  TempDir dir;
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, testing::FiveCallsFile());
  int reported = 0;
  for (long limit = 4'000'000; limit <= 40'000'000; limit += 250'000) {
    const ProgramResult result = testing::RunProgram(
        "/usr/bin/prlimit", {"--as=" + std::to_string(limit), VARNEX_CLI_PATH, "extract", input,
                             "--single", dir.File("out.txt")});
    const bool notStarted = result.exitCode == 127;
    const bool outOfMemory = result.exitCode == 1 && Printed(result, "ERROR: out of memory");
    reported += outOfMemory ? 1 : 0;
    EXPECT_TRUE(notStarted || outOfMemory || result.exitCode == 0)
        << "limit " << limit << ": exit " << result.exitCode << "\n"
        << result.out << result.err;
    if (result.exitCode == 0)
      break;
  }
  EXPECT_GT(reported, 0);
}

}  // namespace
}  // namespace varnex
