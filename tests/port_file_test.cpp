// The platform layer's contracts, the same on POSIX and on Windows: file identity by whatever
// name, the lock that stops only another lock, names made, replaced, listed and removed inside
// an open folder, and a symbolic link there that is never followed.
#include "port/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The check here is non-fatal, since gtest's ASSERT macros cannot be used in a function that
// returns a value. After a failed lookup the caller still compares whatever identity info holds,
// so the path in the message tells which name failed.
port::FileIdentity IdentityOf(const std::string& path) {
  port::FileInfo info;
  EXPECT_EQ(port::DescribePath(path, info), 0) << path;
  return info.identity;
}

// Reads by explicit offset, so the result does not depend on where earlier reads or writes left
// the handle. For the six bytes "line\r\n" the first pass returns 6 at offset 0, the second
// returns 0 at offset 6 and ends the loop.
std::string ReadAll(const port::File& file) {
  std::string bytes;
  char buffer[256];
  for (std::int64_t offset = 0;;) {
    int error = 0;
    const std::int64_t n = port::ReadAt(file, buffer, sizeof buffer, offset, error);
    EXPECT_GE(n, 0) << port::ErrorText(error);
    // Covers failure as well as end of file: EXPECT_GE only records a negative count, and without
    // this exit the loop would go on with it.
    if (n <= 0)
      return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

TEST(PortFile, IdentityIsTheFilesWhateverItsName) {
  TempDir dir;
  const std::string file = dir.File("file0001.dat");
  WriteFileBytes(file, "C6C4");
  // Same bytes and size as the first file, so an identity derived from content would fail the
  // inequality below.
  WriteFileBytes(dir.File("other.dat"), "C6C4");
  fs::create_directory(port::PathOf(dir.File("sub")));
  fs::create_hard_link(port::PathOf(file), port::PathOf(dir.File("hard.dat")));

  // One name reaches the file by another spelling of its path, the other by a second directory
  // entry.
  for (const std::string& same : {dir.File("sub/../file0001.dat"), dir.File("hard.dat")})
    EXPECT_EQ(IdentityOf(same), IdentityOf(file)) << same;
  EXPECT_NE(IdentityOf(dir.File("other.dat")), IdentityOf(file));

  port::FileInfo info;
  ASSERT_EQ(port::DescribePath(file, info), 0);
  EXPECT_TRUE(info.regular);
  EXPECT_FALSE(info.directory);
  EXPECT_EQ(info.size, 4);
  // file0001.dat and hard.dat are the two links; the spelling through sub/.. adds none.
  EXPECT_EQ(info.links, 2);
  // The same info is filled again, so flags left over from the regular file would show here.
  ASSERT_EQ(port::DescribePath(dir.File("sub"), info), 0);
  EXPECT_TRUE(info.directory);
  EXPECT_FALSE(info.regular);
  EXPECT_EQ(port::DescribePath(dir.File("missing.dat"), info), ENOENT);
}

// Another handle's lock fails while one is held, and succeeds once its file is closed; a read
// or a write through another handle goes through all the while.
TEST(PortFile, LockStopsOnlyAnotherLock) {
  TempDir dir;
  const std::string path = dir.File("report.txt");
  // The file does not exist yet: Keep has to create it.
  port::Opened held = port::OpenForWriting(path, port::WriteOpen::Keep);
  ASSERT_EQ(held.error, 0);
  ASSERT_TRUE(port::TryLock(held.file));

  // A second handle in the same process. A lock owned by the process rather than by the handle
  // would be granted again here, and the test would fail.
  port::Opened other = port::OpenForWriting(path, port::WriteOpen::Append);
  ASSERT_EQ(other.error, 0);
  EXPECT_FALSE(port::TryLock(other.file));
  int error = 0;
  EXPECT_EQ(port::WriteSome(other.file, "line\r\n", 6, error), 6) << port::ErrorText(error);
  port::Opened reader = port::OpenForReading(path);
  ASSERT_EQ(reader.error, 0);
  EXPECT_EQ(ReadAll(reader.file), "line\r\n");

  // Closing is the only release; the handle refused above can then take the lock without being
  // reopened.
  EXPECT_EQ(held.file.Close(), 0);
  EXPECT_TRUE(port::TryLock(other.file));
}

TEST(PortFile, NamesInAnOpenFolder) {
  TempDir dir;
  port::Opened folder = port::OpenFolder(port::TextOf(dir.path()));
  ASSERT_EQ(folder.error, 0);
  // A space and non-ASCII letters check that a name comes back unchanged from creating, renaming
  // and listing.
  const std::string name = "Det_05-5-3 отчёт.txt";

  port::Opened made = port::OpenForWritingIn(folder.file, name, port::WriteOpen::CreateNew);
  ASSERT_EQ(made.error, 0);
  int error = 0;
  ASSERT_EQ(port::WriteSome(made.file, "old", 3, error), 3);
  ASSERT_EQ(made.file.Close(), 0);
  // The refused open must also leave the content alone, which the next line checks.
  EXPECT_EQ(port::OpenForWritingIn(folder.file, name, port::WriteOpen::CreateNew).error, EEXIST);
  EXPECT_EQ(ReadFileBytes(dir.File(name)), "old");

  // Replaced whole by a file renamed over it.
  port::Opened next = port::OpenForWritingIn(folder.file, "next.new", port::WriteOpen::CreateNew);
  ASSERT_EQ(next.error, 0);
  ASSERT_EQ(port::WriteSome(next.file, "new", 3, error), 3);
  // Synced before the rename, so that the final name does not come to stand for bytes that have
  // not reached the disk.
  ASSERT_EQ(port::Sync(next.file), 0);
  ASSERT_EQ(next.file.Close(), 0);
  ASSERT_EQ(port::RenameIn(folder.file, "next.new", name), 0);
  EXPECT_EQ(ReadFileBytes(dir.File(name)), "new");

  std::vector<std::string> names;
  ASSERT_EQ(port::ListFolder(folder.file, names), 0);
  // Compared as a set because listing order is not promised. Equality also shows that next.new is
  // gone and that the entries "." and ".." are left out.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>{name});
  port::Opened read = port::OpenForReadingIn(folder.file, name);
  ASSERT_EQ(read.error, 0);
  EXPECT_EQ(ReadAll(read.file), "new");
  EXPECT_EQ(read.file.Close(), 0);
  EXPECT_EQ(port::SyncFileSystem(folder.file), 0);

  EXPECT_EQ(port::RemoveIn(folder.file, name), 0);
  EXPECT_FALSE(fs::exists(port::PathOf(dir.File(name))));
  EXPECT_EQ(port::RemoveIn(folder.file, name), ENOENT);
  port::FileInfo info;
  EXPECT_EQ(port::DescribeIn(folder.file, name, info), ENOENT);
}

// A symbolic link in an open folder is described as a link and never written through; a folder
// reached through one is not opened.
TEST(PortFile, SymbolicLinksAreNeverFollowedInAFolder) {
  TempDir dir;
  WriteFileBytes(dir.File("target.txt"), "kept");
  fs::create_directory(port::PathOf(dir.File("real")));
  // The error_code overloads do not throw, so a system that cannot make links skips the test
  // instead of failing it.
  std::error_code fileLink;
  std::error_code folderLink;
  fs::create_symlink(port::PathOf(dir.File("target.txt")), port::PathOf(dir.File("link.txt")),
                     fileLink);
  fs::create_directory_symlink(port::PathOf(dir.File("real")), port::PathOf(dir.File("linked")),
                               folderLink);
  if (fileLink || folderLink)
    GTEST_SKIP() << "no symbolic link can be made here (Wine makes none)";

  port::Opened folder = port::OpenFolder(port::TextOf(dir.path()));
  ASSERT_EQ(folder.error, 0);
  port::FileInfo info;
  ASSERT_EQ(port::DescribeIn(folder.file, "link.txt", info), 0);
  EXPECT_TRUE(info.link);
  // The target is a regular file, so true here would mean the link had been followed.
  EXPECT_FALSE(info.regular);
  // Both modes accept an existing file, so only the refusal of links keeps them from opening
  // target.txt.
  for (const port::WriteOpen how : {port::WriteOpen::Append, port::WriteOpen::Keep})
    EXPECT_EQ(port::OpenForWritingIn(folder.file, "link.txt", how).error, ELOOP);
  EXPECT_EQ(port::OpenForReadingIn(folder.file, "link.txt").error, ELOOP);
  EXPECT_EQ(ReadFileBytes(dir.File("target.txt")), "kept");
  const int linkedFolder = port::OpenFolder(dir.File("linked")).error;
  // Systems differ in which error they give for a link where a folder is required; either one
  // means it was not opened.
  EXPECT_TRUE(linkedFolder == ELOOP || linkedFolder == ENOTDIR) << port::ErrorText(linkedFolder);
}

// Files moved into a hidden folder of an open folder and back, by rename; the hidden folder made
// and removed by its name in the folder.
TEST(PortFile, FilesMovedIntoAFolderAndBack) {
  TempDir dir;
  port::Opened folder = port::OpenFolder(port::TextOf(dir.path()));
  ASSERT_EQ(folder.error, 0);
  WriteFileBytes(dir.File("Det_05-5-1.txt"), "earlier");
  ASSERT_EQ(port::MakeFolderIn(folder.file, ".aside"), 0);
  EXPECT_EQ(port::MakeFolderIn(folder.file, ".aside"), EEXIST);
  port::Opened aside = port::OpenFolderIn(folder.file, ".aside");
  ASSERT_EQ(aside.error, 0);
  EXPECT_EQ(port::OpenFolderIn(folder.file, "Det_05-5-1.txt").error, ENOTDIR);

  ASSERT_EQ(port::MoveInto(folder.file, aside.file, "Det_05-5-1.txt"), 0);
  EXPECT_FALSE(fs::exists(port::PathOf(dir.File("Det_05-5-1.txt"))));
  EXPECT_EQ(ReadFileBytes(dir.File(".aside/Det_05-5-1.txt")), "earlier");
  EXPECT_EQ(port::MoveInto(folder.file, aside.file, "Det_05-5-1.txt"), ENOENT);
  ASSERT_EQ(port::MoveInto(aside.file, folder.file, "Det_05-5-1.txt"), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("Det_05-5-1.txt")), "earlier");

  EXPECT_EQ(aside.file.Close(), 0);
  EXPECT_EQ(port::RemoveFolderIn(folder.file, ".aside"), 0);
  EXPECT_FALSE(fs::exists(port::PathOf(dir.File(".aside"))));
}

// A path resolved by the system: absolute, with ".." followed; a path that names nothing fails.
// Two spellings of one file give the same comparable form (on Windows also in another letter
// case).
TEST(PortFile, PathsAsTheSystemResolvesThem) {
  TempDir dir;
  fs::create_directory(port::PathOf(dir.File("sub")));
  WriteFileBytes(dir.File("file0001.dat"), "C6C4");
  std::string direct;
  std::string roundabout;
  ASSERT_EQ(port::ResolveExisting(dir.File("file0001.dat"), direct), 0);
  ASSERT_EQ(port::ResolveExisting(dir.File("sub/../file0001.dat"), roundabout), 0);
  EXPECT_EQ(direct, roundabout);
  EXPECT_TRUE(port::PathOf(direct).is_absolute()) << direct;
  EXPECT_EQ(port::ResolveExisting(dir.File("missing.dat"), roundabout), ENOENT);
#ifdef _WIN32
  std::string shouted;
  std::string upper = dir.File("FILE0001.DAT");
  ASSERT_EQ(port::ResolveExisting(upper, shouted), 0);
  EXPECT_EQ(port::ComparableForm(shouted), port::ComparableForm(direct));
  EXPECT_EQ(port::ComparableForm("c:\\data\\p1.dat"), port::ComparableForm("C:\\DATA\\p1.DAT"));
#else
  EXPECT_EQ(port::ComparableForm(direct), direct);
  EXPECT_NE(port::ComparableForm("/data/p1.dat"), port::ComparableForm("/data/P1.dat"));
#endif
}

// The modification time changes with a rewrite inside one second; who may change a file is
// told.
TEST(PortFile, ModificationTimeToTheNanosecondAndWhoMayChange) {
  TempDir dir;
  const std::string path = dir.File("file0001.dat");
  WriteFileBytes(path, "one");
  port::FileInfo before;
  ASSERT_EQ(port::DescribePath(path, before), 0);
  fs::last_write_time(port::PathOf(path),
                      fs::last_write_time(port::PathOf(path)) + std::chrono::milliseconds(300));
  port::FileInfo after;
  ASSERT_EQ(port::DescribePath(path, after), 0);
  EXPECT_NE(after.modifiedNanoseconds, before.modifiedNanoseconds);
  EXPECT_TRUE(after.ownedByUser);
  EXPECT_FALSE(after.writableByOthers);
}

}  // namespace
}  // namespace varnex
