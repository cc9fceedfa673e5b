// One rule for "the same input", end to end through varnex-cli: a rerun of an input replaces its
// earlier output, and another input's output folder is refused, by the paths as the system
// resolves them (links and ".." followed), never by their spelling; names that differ only in
// bytes that are not UTF-8 are two inputs; manifests of the first version are still read.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/temp_dir.h"
#include "support/varnex_cli.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::Cli;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

bool Printed(const ProgramResult& result, const std::string& line) {
  return ("\n" + result.out).find("\n" + line + "\n") != std::string::npos;
}

// Another file of the same header date (so of the same output folder): one call of 1 May.
std::string OtherFileOfTheSameDay() {
  return testing::CallsFile({testing::kFiveCalls[0]});
}

std::string RefusalOf(const std::string& folder, const std::string& owner) {
  return "ERROR: " + folder + " holds the output of " + owner + "; move it away first";
}

nlohmann::json ManifestOf(const std::string& folder) {
  return nlohmann::json::parse(ReadFileBytes(folder + "/" + kManifestName));
}

// Names that differ only in a byte that is not UTF-8 are two inputs: the second is refused, the
// first's output stays, and the manifest keeps the first's name whole.
TEST(SameInput, NamesThatDifferInBytesThatAreNotUtf8AreTwoInputs) {
  TempDir dir;
  const std::string first = dir.File("a\xff.dat");
  const std::string second = dir.File("a\xfe.dat");
  WriteFileBytes(first, testing::FiveCallsFile());
  WriteFileBytes(second, OtherFileOfTheSameDay());
  const std::string folder = dir.File("3-5-05_FDTIL");
  ASSERT_EQ(Cli({"extract", first}).exitCode, 0);
  const std::string kept = ReadFileBytes(folder + "/Det_05-5-1.txt");

  const ProgramResult refused = Cli({"extract", second});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Printed(refused, RefusalOf(folder, first))) << refused.out;
  EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-1.txt"), kept);

  const nlohmann::json manifest = ManifestOf(folder);
  EXPECT_EQ(manifest["manifestVersion"], 2);
  EXPECT_EQ(manifest["inputs"][0]["pathsEscaped"], true);
  EXPECT_EQ(manifest["inputs"][0]["path"], dir.File("a\\xFF.dat"));
  EXPECT_EQ(Cli({"extract", first}).exitCode, 0) << "a rerun of the first is the same input";
}

// "x/link/../f.dat" is the file ".." of the link's target holds, not x/f.dat: its run is refused
// the folder of x/f.dat's output (whose name is made from the path as typed).
TEST(SameInput, ALinkFollowedByDotDotIsAnotherPlace) {
  TempDir dir;
  fs::create_directories(dir.File("x"));
  fs::create_directories(dir.File("elsewhere/sub"));
  fs::create_directory_symlink(dir.File("elsewhere/sub"), dir.File("x/link"));
  const std::string own = dir.File("x/f.dat");
  WriteFileBytes(own, testing::FiveCallsFile());
  WriteFileBytes(dir.File("elsewhere/f.dat"), OtherFileOfTheSameDay());
  const std::string folder = dir.File("x/3-5-05_FDTIL");
  ASSERT_EQ(Cli({"extract", own}).exitCode, 0);
  const std::string kept = ReadFileBytes(folder + "/Det_05-5-2.txt");

  const ProgramResult other = Cli({"extract", dir.File("x/link/../f.dat")});
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_TRUE(Printed(other, RefusalOf(folder, own))) << other.out;
  EXPECT_EQ(ReadFileBytes(folder + "/Det_05-5-2.txt"), kept);
}

// A rerun through a symbolic link to the input's folder, or with ".." in its path, is a rerun of
// the same input: its earlier output is replaced.
TEST(SameInput, ARerunThroughALinkIsTheSameInput) {
  TempDir dir;
  fs::create_directories(dir.File("real/sub"));
  fs::create_directory_symlink(dir.File("real"), dir.File("alias"));
  WriteFileBytes(dir.File("real/a.dat"), testing::FiveCallsFile());
  ASSERT_EQ(Cli({"extract", dir.File("real/a.dat")}).exitCode, 0);
  for (const std::string& rerun : {dir.File("alias/a.dat"), dir.File("real/sub/../a.dat")}) {
    const ProgramResult result = Cli({"extract", rerun});
    EXPECT_EQ(result.exitCode, 0) << rerun << "\n" << result.out;
    EXPECT_EQ(testing::FilesIn(dir.File("real/3-5-05_FDTIL")),
              (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt", kManifestName}));
  }
}

// Another path is another input, even where the system gives the new file the number of the
// file it removed just before (ext4 does at once): r2.dat copied after r1.dat was removed.
TEST(SameInput, AnotherPathIsAnotherInputWhateverTheFileNumber) {
  TempDir dir;
  const std::string r1 = dir.File("r1.dat");
  WriteFileBytes(r1, testing::FiveCallsFile());
  ASSERT_EQ(Cli({"extract", r1}).exitCode, 0);
  fs::remove(r1);
  const std::string r2 = dir.File("r2.dat");
  WriteFileBytes(r2, OtherFileOfTheSameDay());
  const ProgramResult result = Cli({"extract", r2});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Printed(result, RefusalOf(dir.File("3-5-05_FDTIL"), r1))) << result.out;
}

// A manifest of the first version (absolute paths only, a byte that is not UTF-8 kept as
// U+FFFD) is still read and compared as it was; the rerun writes the new form.
TEST(SameInput, ManifestsOfTheFirstVersionAreStillRead) {
  for (const std::string name : {"plain.dat", "b\xff.dat"}) {
    SCOPED_TRACE(name);
    TempDir each;
    const std::string input = each.File(name);
    WriteFileBytes(input, testing::FiveCallsFile());
    const std::string folder = each.File("3-5-05_FDTIL");
    ASSERT_EQ(Cli({"extract", input}).exitCode, 0);
    nlohmann::json manifest = ManifestOf(folder);
    manifest.erase("manifestVersion");
    for (nlohmann::json& listed : manifest["inputs"]) {
      listed.erase("resolvedPath");
      listed.erase("pathsEscaped");
      listed["path"] = AsKeptInFirstVersion(input);
      listed["absolutePath"] = AsKeptInFirstVersion(input);
    }
    WriteFileBytes(folder + "/" + kManifestName, manifest.dump(2) + "\n");

    const ProgramResult rerun = Cli({"extract", input});
    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
    EXPECT_EQ(ManifestOf(folder)["manifestVersion"], 2);
    EXPECT_EQ(ManifestOf(folder)["inputs"][0].count("resolvedPath"), 1u);
  }
}

}  // namespace
}  // namespace varnex
