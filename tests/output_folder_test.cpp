// OutputFolder, the folder a multi-file run holds: its lock against a second conversion and the
// lock file's going, its files by name (the lock left out), a file replaced whole, the files of
// an earlier run moved aside and back or removed, and the single files kept out of such folders.
#include "core/output_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/run_manifest.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using varnex::OutputFolder;
using varnex::Status;
using varnex::testing::FilesIn;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

class OutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir.File("Det_05-5-1.txt"), "earlier\r\n");
    WriteFileBytes(dir.File("notes.txt"), "mine\n");
    ASSERT_TRUE(folder.Open(path).ok());
  }
  std::set<std::string> Aside() { return FilesIn(dir.File(OutputFolder::kAsideName)); }

  TempDir dir;
  std::string path = dir.path().string();
  OutputFolder folder;
};

// A second conversion is refused while the first holds the folder; the lock file goes with the
// first, and the folder can be taken again.
TEST_F(OutputFolderTest, HeldAgainstASecondConversionUntilLetGo) {
  EXPECT_TRUE(fs::exists(dir.File(OutputFolder::kLockName)));
  OutputFolder second;
  const Status refused = second.Open(path);
  EXPECT_EQ(refused.kind(), Status::Kind::InUse);
  EXPECT_EQ(refused.path(), path);
  EXPECT_FALSE(second.is_open());

  folder.Release();
  EXPECT_FALSE(fs::exists(dir.File(OutputFolder::kLockName)));
  EXPECT_TRUE(second.Open(path).ok());
}

TEST_F(OutputFolderTest, FilesByNameTheLockLeftOut) {
  std::vector<std::string> names;
  ASSERT_TRUE(folder.List(names).ok());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"Det_05-5-1.txt", "notes.txt"}));

  varnex::port::FileInfo info;
  bool exists = true;
  ASSERT_TRUE(folder.Describe("file1.txt", info, exists).ok());
  EXPECT_FALSE(exists);
  std::string bytes;
  ASSERT_TRUE(folder.Read("notes.txt", bytes, exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(bytes, "mine\n");
  ASSERT_TRUE(folder.Remove("file1.txt").ok());  // a name already gone is no failure
  EXPECT_EQ(folder.PathOf("notes.txt"), dir.File("notes.txt"));
}

// A file replaced whole has its new content and leaves no temporary file behind.
TEST_F(OutputFolderTest, ReplacedWholeWithoutATemporaryFileLeft) {
  ASSERT_TRUE(folder.Replace(varnex::kManifestName, "{\"a\": 1}\n").ok());
  ASSERT_TRUE(folder.Replace(varnex::kManifestName, "{}\n").ok());
  EXPECT_EQ(ReadFileBytes(dir.File(varnex::kManifestName)), "{}\n");
  EXPECT_EQ(FilesIn(path), (std::set<std::string>{"Det_05-5-1.txt", "notes.txt",
                                                  varnex::kManifestName, OutputFolder::kLockName}));
}

// The earlier run's files go aside while a run writes: back where their names are still free
// when it could not start, removed once it has its files.
TEST_F(OutputFolderTest, EarlierFilesMovedAsideThenBackOrRemoved) {
  WriteFileBytes(dir.File("file1.txt"), "earlier 1\r\n");
  ASSERT_TRUE(folder.MoveAside({"Det_05-5-1.txt", "file1.txt"}).ok());
  EXPECT_EQ(Aside(), (std::set<std::string>{"Det_05-5-1.txt", "file1.txt"}));
  std::vector<std::string> aside;
  bool exists = false;
  ASSERT_TRUE(folder.ListAside(aside, exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(aside.size(), 2u);

  // The run made file1.txt anew before it stopped: that one is not put back over.
  WriteFileBytes(dir.File("file1.txt"), "new\r\n");
  folder.RestoreAside();
  EXPECT_EQ(ReadFileBytes(dir.File("Det_05-5-1.txt")), "earlier\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("file1.txt")), "new\r\n");
  EXPECT_EQ(Aside(), (std::set<std::string>{"file1.txt"}));  // kept aside, never lost

  folder.DropAside();
  EXPECT_FALSE(fs::exists(dir.File(OutputFolder::kAsideName)));
  ASSERT_TRUE(folder.MoveAside({"Det_05-5-1.txt"}).ok());
  folder.DropAside();
  EXPECT_EQ(FilesIn(path),
            (std::set<std::string>{"file1.txt", "notes.txt", OutputFolder::kLockName}));
}

// A name that cannot be moved aside fails naming it, and those moved before it go back.
TEST_F(OutputFolderTest, AFailedMoveAsidePutsBackWhatItMoved) {
  const Status failed = folder.MoveAside({"Det_05-5-1.txt", "file9.txt"});
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.path(), dir.File("file9.txt"));
  EXPECT_EQ(failed.step(), Status::Step::MoveAside);
  EXPECT_EQ(ReadFileBytes(dir.File("Det_05-5-1.txt")), "earlier\r\n");
  EXPECT_FALSE(fs::exists(dir.File(OutputFolder::kAsideName)));
}

// A single file or report is refused in a folder that holds a manifest or whose lock a run holds,
// naming that folder; beside it, it is not.
TEST_F(OutputFolderTest, SingleFilesStayOutOfOutputFolders) {
  const Status held = varnex::CheckOutsideOutputFolders(dir.File("report.txt"));
  EXPECT_EQ(held.kind(), Status::Kind::InOutputFolder);
  EXPECT_EQ(held.reason(), varnex::NormalPath(path));
  folder.Release();
  EXPECT_TRUE(varnex::CheckOutsideOutputFolders(dir.File("report.txt")).ok());
  WriteFileBytes(dir.File(varnex::kManifestName), "{}\n");
  EXPECT_EQ(varnex::CheckOutsideOutputFolders(dir.File("report.txt")).kind(),
            Status::Kind::InOutputFolder);
}

}  // namespace
