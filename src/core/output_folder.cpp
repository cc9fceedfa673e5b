/*
 * Claims an output folder through a lock on a file inside it, then reads, replaces, moves and
 * syncs files relative to the open folder handle; the full paths it builds serve the messages.
 * Open has to succeed before the other methods are of use, and Release gives the claim up. Earlier
 * files go into a subfolder with MoveAside, and either RestoreAside brings them back or DropAside
 * deletes them. CheckOutsideOutputFolders needs no claim: it tests whether a path lies directly in
 * a folder that a run has claimed.
 */
#include "core/output_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/paths.h"
#include "core/run_manifest.h"

namespace varnex {
namespace {

// Up to this many files closed during a run are put on the disk one by one; more with one call
// for the whole file system.
constexpr std::size_t kFilesSyncedOneByOne = 32;

Status FailureOf(const std::string& path, int error, Status::Step step = Status::Step::Write) {
  if (error == ELOOP)
    return Status::Failure(path, kSymbolicLinkReason, step);
  return Status::FromErrno(path, error, step);
}

Status ReadFailureOf(const std::string& path, int error) {
  return FailureOf(path, error, Status::Step::Read);
}

}  // namespace

Status OutputFolder::Open(const std::string& path, const std::vector<port::FileIdentity>& inputs) {
  Release();
  port::Opened folder = port::OpenFolder(path);
  if (folder.error != 0) {
    // A symbolic link as the last component fails as ELOOP, or ENOTDIR with O_DIRECTORY.
    port::FileInfo info;
    // An ordinary file in the folder's place gives ENOTDIR too. Only when the path still describes
    // a directory is it a link to one; otherwise the plain error is reported.
    if (folder.error == ENOTDIR && port::DescribePath(path, info) == 0 && info.directory)
      return Status::Failure(path, kSymbolicLinkReason);
    return FailureOf(path, folder.error);
  }
  // The lock file may be another run's that is just letting it go: a lock taken on a lock file
  // that no longer has its name is no lock, and the name is tried again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string lockPath = path + port::kPathSeparator + kLockName;
    port::Opened lock = port::OpenForWritingIn(folder.file, kLockName, port::WriteOpen::Keep);
    if (lock.error != 0)
      return FailureOf(lockPath, lock.error);
    port::FileInfo held;
    // An input that is the lock file itself is refused, because Release would delete it by name.
    if (port::Describe(lock.file, held) == 0 &&
        std::find(inputs.begin(), inputs.end(), held.identity) != inputs.end()) {
      return Status::Failure(Status::Kind::OutputIsInput, lockPath);
    }
    if (!port::TryLock(lock.file))
      return Status::Failure(Status::Kind::InUse, path);
    port::FileInfo named;
    // Say run A holds the lock while this run opens the same file. A removes the name and closes,
    // so TryLock succeeds here on a file without a name, and a third run could create and lock a
    // new one. The identities then differ, or the name is gone, and the loop opens the name
    // afresh. The members are set only once both match, so a failed Open leaves no claim.
    if (port::Describe(lock.file, held) == 0 &&
        port::DescribeIn(folder.file, kLockName, named) == 0 && held.identity == named.identity) {
      folder_ = std::move(folder.file);
      lock_ = std::move(lock.file);
      path_ = path;
      return Status::Ok();
    }
  }
  return Status::Failure(Status::Kind::InUse, path);
}

void OutputFolder::Release() {
  if (!folder_.is_open())
    return;
  // The name goes while the lock is held, so no other run takes a lock on a file without one.
  (void)port::RemoveIn(folder_, kLockName);
  (void)lock_.Close();
  (void)aside_.Close();
  // Files moved aside are not brought back here, and their names are forgotten: RestoreAside or
  // DropAside has to be called before.
  moved_.clear();
  (void)folder_.Close();
}

std::string OutputFolder::PathOf(const std::string& name) const {
  return path_ + port::kPathSeparator + name;
}

Status OutputFolder::List(std::vector<std::string>& names) const {
  std::vector<std::string> all;
  if (const int error = port::ListFolder(folder_, all); error != 0)
    return Status::FromErrno(path_, error);
  names.clear();
  for (std::string& name : all) {
    if (name != kLockName)
      names.push_back(std::move(name));
  }
  return Status::Ok();
}

// A missing name is Ok with exists false; other errors are failures, also with exists false.
Status OutputFolder::Describe(const std::string& name, port::FileInfo& info, bool& exists) const {
  const int error = port::DescribeIn(folder_, name, info);
  exists = error == 0;
  if (error == 0 || error == ENOENT)
    return Status::Ok();
  return FailureOf(PathOf(name), error);
}

Status OutputFolder::Read(const std::string& name, std::string& bytes, bool& exists) const {
  bytes.clear();
  exists = false;
  port::Opened opened = port::OpenForReadingIn(folder_, name);
  if (opened.error == ENOENT)
    return Status::Ok();
  if (opened.error != 0)
    return ReadFailureOf(PathOf(name), opened.error);
  // Set before the checks below, so a file that is there but cannot be read comes back as a
  // failure with exists true.
  exists = true;
  port::FileInfo info;
  if (const int error = port::Describe(opened.file, info); error != 0)
    return ReadFailureOf(PathOf(name), error);
  if (!info.regular)
    return Status::Failure(PathOf(name), kNotRegularReason, Status::Step::Read);
  char buffer[65536];
  for (std::int64_t offset = 0;;) {
    int error = 0;
    const std::int64_t n = port::ReadAt(opened.file, buffer, sizeof buffer, offset, error);
    if (n < 0)
      return ReadFailureOf(PathOf(name), error);
    if (n == 0)
      return Status::Ok();
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

// The bytes are written and synced under a temporary name and only then renamed, so name holds
// either its old content or the whole new one. Syncing after the rename could leave name on
// incomplete data if the system stops between. The folder's own entry is not synced here;
// SyncFiles does that.
Status OutputFolder::Replace(const std::string& name, const std::string& bytes) const {
  const std::string temporary = name + kReplacementSuffix;
  (void)port::RemoveIn(folder_, temporary);  // left by a run that ended before its rename
  port::Opened opened = port::OpenForWritingIn(folder_, temporary, port::WriteOpen::CreateNew);
  if (opened.error != 0)
    return FailureOf(PathOf(temporary), opened.error);
  for (std::size_t done = 0; done < bytes.size();) {
    int error = 0;
    const std::int64_t n =
        port::WriteSome(opened.file, bytes.data() + done, bytes.size() - done, error);
    if (n < 0) {
      (void)port::RemoveIn(folder_, temporary);
      return FailureOf(PathOf(temporary), error);
    }
    done += static_cast<std::size_t>(n);
  }
  int error = port::Sync(opened.file);
  if (error == 0)
    error = opened.file.Close();
  if (error == 0)
    error = port::RenameIn(folder_, temporary, name);
  if (error != 0) {
    (void)port::RemoveIn(folder_, temporary);
    return FailureOf(PathOf(name), error);
  }
  return Status::Ok();
}

Status OutputFolder::Remove(const std::string& name) const {
  const int error = port::RemoveIn(folder_, name);
  if (error == 0 || error == ENOENT)
    return Status::Ok();
  return FailureOf(PathOf(name), error);
}

Status OutputFolder::CheckNotInUse(const std::string& name) const {
  port::Opened opened = port::OpenForReadingIn(folder_, name);
  if (opened.error == ENOENT || opened.error == ELOOP)
    return Status::Ok();  // nothing there, or a link, which is removed itself
  if (opened.error != 0)
    return FailureOf(PathOf(name), opened.error, Status::Step::MoveAside);
  port::FileInfo info;
  // The lock is only a test of this moment, and nothing keeps it for the caller. What is not a
  // regular file passes without being tested.
  if (port::Describe(opened.file, info) == 0 && info.regular && !port::TryLock(opened.file))
    return Status::Failure(Status::Kind::InUse, PathOf(name));
  return Status::Ok();
}

Status OutputFolder::ListAside(std::vector<std::string>& names, bool& exists) const {
  names.clear();
  exists = false;
  const std::string path = PathOf(kAsideName);
  port::Opened aside = port::OpenFolderIn(folder_, kAsideName);
  if (aside.error == ENOENT)
    return Status::Ok();
  if (aside.error == ENOTDIR) {
    port::FileInfo info;
    if (port::DescribeIn(folder_, kAsideName, info) == 0 && info.link)
      return Status::Failure(path, kSymbolicLinkReason);
  }
  if (aside.error != 0)
    return FailureOf(path, aside.error);
  exists = true;
  if (const int error = port::ListFolder(aside.file, names); error != 0)
    return ReadFailureOf(path, error);
  return Status::Ok();
}

// Opens the subfolder anew instead of using aside_, so it also works on one left by an earlier
// run, before any MoveAside. Unlike in Describe, a missing name is a failure.
Status OutputFolder::DescribeAside(const std::string& name, port::FileInfo& info) const {
  const std::string path = PathOf(kAsideName) + port::kPathSeparator + name;
  port::Opened aside = port::OpenFolderIn(folder_, kAsideName);
  int error = aside.error;
  if (error == 0)
    error = port::DescribeIn(aside.file, name, info);
  return error == 0 ? Status::Ok() : FailureOf(path, error, Status::Step::Read);
}

// Moves all the names or none: if the third of three fails, RestoreAside takes the first two back.
// It goes by moved_, so files moved by earlier calls return as well. A subfolder that exists
// already is used as it is.
Status OutputFolder::MoveAside(const std::vector<std::string>& names) {
  if (names.empty())
    return Status::Ok();
  if (!aside_.is_open()) {
    const int made = port::MakeFolderIn(folder_, kAsideName);
    if (made != 0 && made != EEXIST)
      return FailureOf(PathOf(kAsideName), made);
    port::Opened aside = port::OpenFolderIn(folder_, kAsideName);
    if (aside.error != 0)
      return FailureOf(PathOf(kAsideName), aside.error);
    aside_ = std::move(aside.file);
  }
  for (const std::string& name : names) {
    if (const int error = port::MoveInto(folder_, aside_, name); error != 0) {
      RestoreAside();
      return FailureOf(PathOf(name), error, Status::Step::MoveAside);
    }
    moved_.push_back(name);
  }
  return Status::Ok();
}

void OutputFolder::RestoreAside() {
  if (!aside_.is_open())
    return;
  for (const std::string& name : moved_) {
    port::FileInfo taken;
    // Moved back only where the name is free: a file made under it since is not overwritten. The
    // earlier one then stays in the subfolder, which therefore cannot be removed below.
    if (port::DescribeIn(folder_, name, taken) == ENOENT)
      (void)port::MoveInto(aside_, folder_, name);
  }
  moved_.clear();
  (void)aside_.Close();
  (void)port::RemoveFolderIn(folder_, kAsideName);  // only when nothing else was left in it
}

// Deletes what the subfolder lists, including files an earlier run left there, whereas
// RestoreAside knows only the names in moved_. After this nothing can be restored.
void OutputFolder::DropAside() {
  std::vector<std::string> names;
  bool exists = false;
  if (!ListAside(names, exists).ok() || !exists)
    return;
  port::Opened aside = port::OpenFolderIn(folder_, kAsideName);
  if (aside.error != 0)
    return;
  for (const std::string& name : names)
    (void)port::RemoveIn(aside.file, name);
  (void)aside.file.Close();
  (void)aside_.Close();
  moved_.clear();
  (void)port::RemoveFolderIn(folder_, kAsideName);
}

Status OutputFolder::SyncFiles(const std::set<std::string>& closed) const {
  if (closed.size() > kFilesSyncedOneByOne) {
    if (const int error = port::SyncFileSystem(folder_); error != 0)
      return Status::FromErrno(path_, error);
  } else {
    // The files are closed by now, so each is opened again by name, and one that has vanished is a
    // failure.
    for (const std::string& name : closed) {
      port::Opened opened = port::OpenForReadingIn(folder_, name);
      int error = opened.error;
      if (error == 0)
        error = port::Sync(opened.file);
      if (error != 0)
        return FailureOf(PathOf(name), error);
    }
  }
  // Syncing a file does not put its name on the disk; new and renamed entries last only once the
  // folder itself is synced.
  if (const int error = port::Sync(folder_); error != 0)
    return Status::FromErrno(path_, error);
  return Status::Ok();
}

// Looks at the direct parent alone, not at folders above it. A bare name such as out.txt has an
// empty parent, which stands for the current folder.
Status CheckOutsideOutputFolders(const std::string& path) {
  std::filesystem::path folder = port::PathOf(path).parent_path();
  if (folder.empty())
    folder = ".";
  const auto inFolder = [&folder](const char* name) { return port::TextOf(folder / name); };
  port::FileInfo info;
  bool claimed = port::DescribePath(inFolder(kManifestName), info) == 0;
  if (!claimed) {
    // A lock file that nobody holds is one a run left when it was killed.
    const port::Opened lock = port::OpenForReading(inFolder(OutputFolder::kLockName));
    // A manifest claims the folder even when no run is active; without one, only a lock that
    // another holds does. When TryLock succeeds, the file is a leftover and the folder counts as
    // free.
    claimed = lock.error == 0 && port::Describe(lock.file, info) == 0 && info.regular &&
              !port::TryLock(lock.file);
  }
  if (!claimed)
    return Status::Ok();
  return Status::Failure(Status::Kind::InOutputFolder, path, NormalPath(port::TextOf(folder)));
}

}  // namespace varnex
