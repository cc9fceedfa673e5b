// The paths the program builds, shows and compares (core/paths.h, port/file.h): absolute and
// lexically normal as the system reads them, network paths of Windows kept as they are, paths
// longer than 260 characters as any other, and the folders of a path made down from the first
// that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/paths.h"
#include "port/file.h"
#include "support/temp_dir.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A folder name of 60 letters: five of them make a path of more than 300 characters.
const std::string kLongName(60, 'a');

std::string LongPathIn(const TempDir& dir, const std::string& last) {
  std::string path = port::TextOf(dir.path());
  for (int level = 0; level < 5; ++level)
    path += port::kPathSeparator + kLongName;
  return path + port::kPathSeparator + last;
}

TEST(Paths, RelativePathsBecomeAbsoluteAndNormal) {
  const std::string current = port::TextOf(fs::current_path());
  const std::string sep = port::kPathSeparator;
  EXPECT_EQ(NormalPath("a/./b/../c"), current + sep + "a" + sep + "c");
  EXPECT_EQ(NormalPath("c"), current + sep + "c");
  // A path of a folder that is not there is resolved as far as it is, the rest as written.
  EXPECT_EQ(ResolvedPath("no-such-folder/../x/y"),
            port::TextOf(fs::canonical(fs::current_path())) + sep + "x" + sep + "y");
}

// More than 260 characters are a path like any other: normal as it is, its folders made, a file
// in it found again by its resolved path.
TEST(Paths, LongPathsAreNoDifferent) {
  TempDir dir;
  const std::string folder = LongPathIn(dir, "last");
  ASSERT_GT(folder.size(), 300u);
  EXPECT_EQ(NormalPath(folder), folder);
  EXPECT_EQ(port::MakeFolders(folder), 0) << port::ErrorText(port::MakeFolders(folder));
  EXPECT_TRUE(fs::is_directory(port::PathOf(folder)));
  bool made = true;
  EXPECT_EQ(port::MakeFolder(folder, made), 0);
  EXPECT_FALSE(made);  // there already
  const std::string file = folder + port::kPathSeparator + "file0001.dat";
  testing::WriteFileBytes(file, "C6C4");
  EXPECT_EQ(testing::ReadFileBytes(file), "C6C4");
  EXPECT_TRUE(
      SamePlace(file, folder + port::kPathSeparator + "." + port::kPathSeparator + "file0001.dat"));
}

TEST(Paths, FoldersAreMadeDownFromTheFirstThatIsThere) {
  TempDir dir;
  const std::string deep = dir.File("a/b/c");
  EXPECT_EQ(port::MakeFolders(deep), 0);
  EXPECT_TRUE(fs::is_directory(port::PathOf(deep)));
  bool made = false;
  EXPECT_EQ(port::MakeFolder(dir.File("a/b/d"), made), 0);
  EXPECT_TRUE(made);
  // Without its parent a single folder is not made; through a file none is.
  EXPECT_NE(port::MakeFolder(dir.File("x/y"), made), 0);
  EXPECT_FALSE(fs::exists(port::PathOf(dir.File("x"))));
  testing::WriteFileBytes(dir.File("plain"), "");
  EXPECT_NE(port::MakeFolders(dir.File("plain/y/z")), 0);
  EXPECT_NE(port::MakeFolder(dir.File("plain"), made), 0);
}

#ifdef _WIN32
// Network paths are kept as they are: made absolute and normal as Windows reads them, never
// taken for a path of the current drive, never above their share.
TEST(Paths, NetworkPathsKeepTheirServerAndShare) {
  const struct {
    const char* typed;
    const char* normal;
  } cases[] = {
      {"\\\\server\\share\\dir", "\\\\server\\share\\dir"},
      {"//server/share/dir/./x/../y", "\\\\server\\share\\dir\\y"},
      {"\\\\server\\share\\..\\..\\z", "\\\\server\\share\\z"},
      {"\\\\server\\share\\dir\\\\3-5-05_FDTIL", "\\\\server\\share\\dir\\3-5-05_FDTIL"},
      {"\\\\?\\UNC\\server\\share\\dir", "\\\\?\\UNC\\server\\share\\dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NormalPath(c.typed), c.normal);
    // A share that cannot be reached resolves to the same path, and is the same place however
    // it is written.
    EXPECT_EQ(ResolvedPath(c.typed), c.normal);
    EXPECT_TRUE(SamePlace(c.typed, c.normal));
  }
  EXPECT_TRUE(SamePlace("\\\\server\\share\\dir", "\\\\SERVER\\Share\\DIR"));
  EXPECT_FALSE(SamePlace("\\\\server\\share\\dir", "\\\\server\\other\\dir"));
  // A share that is not there is not made, nor a folder on the current drive.
  EXPECT_NE(port::MakeFolders("\\\\server\\share\\dir\\x"), 0);
  EXPECT_FALSE(fs::exists(fs::current_path().root_path() / "server"));
}

// "D:data" is the folder data in the current folder of drive D: (its root for a drive this
// program never went to), "\data" the folder data at the root of the current drive.
TEST(Paths, PathsOfADrivesCurrentFolder) {
  const std::string drive = testing::TestDriveRoot().substr(0, 2);
  if (drive.empty())
    GTEST_SKIP() << "no drive of the test's own (tests/windows/wine-run gives one)";
  ASSERT_NE(port::TextOf(fs::current_path().root_name()), drive);
  EXPECT_EQ(NormalPath(drive + "out2\\x\\..\\y"), drive + "\\out2\\y");
  EXPECT_EQ(NormalPath("\\data"), port::TextOf(fs::current_path().root_name()) + "\\data");
}
#endif

}  // namespace
}  // namespace varnex
