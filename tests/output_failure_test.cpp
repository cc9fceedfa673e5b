// Output that cannot be written, end to end through varnex-cli: a full disk (/dev/full), a
// read-only folder, a folder that does not exist and an existing read-only file for the single
// file and the TAXIL report; a link, a read-only folder, a folder that cannot be made and a file
// of an unknown run in the folder of the numbered and date files. The message names the file or
// folder at fault, the exit status is 1, no summary or "DONE" is shown, and nothing is written
// through a link. Permission bits stop no write of root, so the commands run as the
// unprivileged user nobody.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::TaxilFileSpec;
using switch_files::TaxilRecordSpec;
using testing::ExpectedFile;
using testing::ProgramResult;
using testing::SimpleCall;
using testing::Specs;
using testing::TempDir;

constexpr const char* kFull = "No space left on device";
constexpr const char* kDenied = "Permission denied";
constexpr const char* kMissing = "No such file or directory";
constexpr const char* kLink = "it is a symbolic link";
// Not a reason of the system: the refusal of a folder that holds files no manifest claims.
constexpr const char* kUnknownRun = "(unknown run)";

const std::string& kRows = testing::kDefaultBasicInfoRows;
const std::string& kStatus = testing::kDefaultStatusLine;

// Calls on 1 May (A) and 2 May (B), numbered 1, 2, ...
std::vector<SimpleCall> CallsOn(const std::string& days) {
  std::vector<SimpleCall> calls;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const bool a = days[i] == 'A';
    calls.push_back(
        {std::to_string(3000001 + i), a ? "0121" : "0122", a ? "2005-5-1" : "2005-5-2"});
  }
  return calls;
}

enum class Output { Single, Split, Date, Report };

// One test folder: the input in "in", the outputs where each case puts them.
struct Scene {
  TempDir dir;
  std::string in = dir.File("in");
  std::string input = in + "/file0001.dat";
  std::string outputDir = in + "/3-5-05_FDTIL";
};

struct Case {
  const char* name;
  Output output;
  // Prepares the scene and gives the path the command is told to write (single file, report)
  // or the path of the file that fails (split and date files).
  std::function<std::string(Scene&)> arrange;
  const char* reason;
};

void MakeFolder(const std::string& path, fs::perms perms) {
  fs::create_directories(path);
  fs::permissions(path, perms);
}

const fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

// An existing file that nobody may write.
std::string ReadOnlyFile(const std::string& path) {
  testing::WriteFileBytes(path, "earlier content\r\n");
  ::chmod(path.c_str(), 0444);
  return path;
}

// The output directory made beforehand (the run then writes into it), nobody's own, as one made
// by the user who runs the command.
void OutputDirReady(Scene& s) {
  MakeFolder(s.outputDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  testing::GiveToUnprivileged(s.outputDir);
}

// A file only its owner (root, who runs the tests) may write, and a link to it named like an
// output file in the output directory; the path of the link.
std::string LinkToRootsFile(Scene& s, const std::string& name) {
  OutputDirReady(s);
  const std::string target = s.dir.File("roots.txt");
  testing::WriteFileBytes(target, "root's own\r\n");
  ::chmod(target.c_str(), 0644);
  fs::create_symlink(target, s.outputDir + "/" + name);
  return s.outputDir + "/" + name;
}

std::vector<Case> Cases() {
  return {
      {"full disk", Output::Single, [](Scene&) { return std::string("/dev/full"); }, kFull},
      {"read-only folder", Output::Single,
       [](Scene& s) {
         MakeFolder(s.dir.File("ro"), kReadOnlyFolder);
         return s.dir.File("ro/out.txt");
       },
       kDenied},
      {"missing folder", Output::Single, [](Scene& s) { return s.dir.File("missing/out.txt"); },
       kMissing},
      {"read-only file", Output::Single,
       [](Scene& s) { return ReadOnlyFile(s.dir.File("out.txt")); }, kDenied},

      // The numbered and date files go into a folder the run claims first: a symbolic link named
      // like one of its files is named and never written through, and so are a folder nobody
      // may write, a folder that cannot be made, and a file no manifest claims. Nothing is
      // written then, and no output location is shown.
      {"link in the folder", Output::Split,
       [](Scene& s) { return LinkToRootsFile(s, "file2.txt"); }, kLink},
      {"read-only folder", Output::Split,
       [](Scene& s) {
         MakeFolder(s.outputDir, kReadOnlyFolder);
         testing::GiveToUnprivileged(s.outputDir);
         return s.outputDir + "/.varnex-lock";
       },
       kDenied},
      // The input's folder is read-only, so the output directory is not made.
      {"folder not made", Output::Split,
       [](Scene& s) {
         fs::permissions(s.in, kReadOnlyFolder);
         return s.outputDir;
       },
       kDenied},
      {"file of an unknown run", Output::Split,
       [](Scene& s) {
         OutputDirReady(s);
         ReadOnlyFile(s.outputDir + "/file2.txt");
         return s.outputDir;
       },
       kUnknownRun},

      {"link in the folder", Output::Date,
       [](Scene& s) { return LinkToRootsFile(s, "Det_05-5-2.txt"); }, kLink},
      {"read-only folder", Output::Date,
       [](Scene& s) {
         MakeFolder(s.outputDir, kReadOnlyFolder);
         testing::GiveToUnprivileged(s.outputDir);
         return s.outputDir + "/.varnex-lock";
       },
       kDenied},
      {"folder not made", Output::Date,
       [](Scene& s) {
         fs::permissions(s.in, kReadOnlyFolder);
         return s.outputDir;
       },
       kDenied},
      {"file of an unknown run", Output::Date,
       [](Scene& s) {
         OutputDirReady(s);
         ReadOnlyFile(s.outputDir + "/Det_05-5-2.txt");
         return s.outputDir;
       },
       kUnknownRun},

      {"full disk", Output::Report, [](Scene&) { return std::string("/dev/full"); }, kFull},
      {"read-only folder", Output::Report,
       [](Scene& s) {
         MakeFolder(s.dir.File("ro"), kReadOnlyFolder);
         return s.dir.File("ro/report.txt");
       },
       kDenied},
      {"missing folder", Output::Report, [](Scene& s) { return s.dir.File("missing/report.txt"); },
       kMissing},
      {"read-only file", Output::Report,
       [](Scene& s) { return ReadOnlyFile(s.dir.File("report.txt")); }, kDenied},
  };
}

std::string InputFor(Output output) {
  switch (output) {
    case Output::Single:
    case Output::Split:
      return BuildDetailFile(DetailFileSpec{}, [] {
        std::vector<CallRecordSpec> records = Specs(CallsOn("AAAAAAA"));
        records.push_back(CallRecordSpec::EndOfData());
        return records;
      }());
    case Output::Date:
      return BuildDetailFile(DetailFileSpec{}, [] {
        std::vector<CallRecordSpec> records = Specs(CallsOn("AABB"));
        records.push_back(CallRecordSpec::EndOfData());
        return records;
      }());
    case Output::Report:
      return BuildTaxilFile(TaxilFileSpec{}, std::vector<TaxilRecordSpec>(5));
  }
  return {};
}

std::vector<std::string> Arguments(Output output, const Scene& s, const std::string& path) {
  switch (output) {
    case Output::Single:
      return {"extract", s.input, "--single", path};
    case Output::Split:
      return {"extract", s.input, "--records", "3"};
    case Output::Date:
      return {"extract", s.input};
    case Output::Report:
      return {"taxil", s.input, path};
  }
  return {};
}

std::string ExpectedOut(Output output, const Scene& s, const std::string& path,
                        const std::string& reason) {
  switch (output) {
    case Output::Single:
      return kRows + "ERROR: " + path + " could not be written: " + reason +
             "\nReport Available in  " + path + "\n" + kStatus;
    case Output::Split:
    case Output::Date:
      if (std::string(reason) == kUnknownRun)
        return kRows + "ERROR: " + s.outputDir +
               " holds files of an unknown run; move them away first\n" + kStatus;
      return kRows + "ERROR: " + path + " could not be written: " + reason + "\n" + kStatus;
    case Output::Report:
      // The report is made once the label shows a TAXIL file: the status line is set then.
      return "ERROR: " + path + " could not be written: " + reason + "\n" +
             testing::kTaxilStatusLine + "\n";
  }
  return {};
}

const char* OutputName(Output output) {
  switch (output) {
    case Output::Single:
      return "single file";
    case Output::Split:
      return "split file";
    case Output::Date:
      return "date file";
    case Output::Report:
      return "TAXIL report";
  }
  return "";
}

TEST(OutputFailure, NamesTheFileOrFolderAtFaultAndWritesNothingThroughALink) {
  if (!testing::CanRunUnprivileged())
    GTEST_SKIP() << "cannot run as an unprivileged user";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ", " + OutputName(c.output));
    Scene scene;
    testing::OpenToEveryone(scene.dir.path().string());
    MakeFolder(scene.in, fs::perms::all);
    const std::string input = InputFor(c.output);
    testing::WriteFileBytes(scene.input, input);
    ::chmod(scene.input.c_str(), 0644);
    const std::string path = c.arrange(scene);

    const ProgramResult result =
        testing::RunGuarded(VARNEX_CLI_PATH, Arguments(c.output, scene, path), true);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, ExpectedOut(c.output, scene, path, c.reason));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(testing::ReadFileBytes(scene.dir.File("roots.txt")),
              fs::exists(scene.dir.File("roots.txt")) ? "root's own\r\n" : "");
    if (path != "/dev/full" && fs::is_regular_file(path) &&
        (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none) {
      EXPECT_EQ(testing::ReadFileBytes(path), "earlier content\r\n") << "a read-only file changed";
    }
    EXPECT_EQ(testing::ReadFileBytes(scene.input), input) << "the input was changed";
    fs::permissions(scene.in, fs::perms::all);  // so that the folder can be removed
    if (fs::is_directory(scene.outputDir))
      fs::permissions(scene.outputDir, fs::perms::all);
  }
}

}  // namespace
}  // namespace varnex
