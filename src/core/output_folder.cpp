#include "core/output_folder.h"

#include <cerrno>

namespace varnex {
namespace {

constexpr const char* kReplacementSuffix = ".new";
// Up to this many files closed during a run are put on the disk one by one; more with one call
// for the whole file system.
constexpr std::size_t kFilesSyncedOneByOne = 32;

Status FailureOf(const std::string& path, int error) {
  if (error == ELOOP)
    return Status::Failure(path, kSymbolicLinkReason);
  return Status::FromErrno(path, error);
}

}  // namespace

Status OutputFolder::Open(const std::string& path) {
  Release();
  port::Opened folder = port::OpenFolder(path);
  if (folder.error != 0) {
    // A symbolic link as the last component fails as ELOOP, or ENOTDIR with O_DIRECTORY.
    port::FileInfo info;
    if (folder.error == ENOTDIR && port::DescribePath(path, info) == 0 && info.directory)
      return Status::Failure(path, kSymbolicLinkReason);
    return FailureOf(path, folder.error);
  }
  // The lock file may be another run's that is just letting it go: a lock taken on a lock file
  // that no longer has its name is no lock, and the name is tried again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    port::Opened lock = port::OpenForWritingIn(folder.file, kLockName, port::WriteOpen::Keep);
    if (lock.error != 0)
      return FailureOf(path, lock.error);  // the folder is at fault: its lock cannot be made
    if (!port::TryLock(lock.file))
      return Status::Failure(Status::Kind::InUse, path);
    port::FileInfo held;
    port::FileInfo named;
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
    return FailureOf(PathOf(name), opened.error);
  exists = true;
  char buffer[65536];
  for (std::int64_t offset = 0;;) {
    int error = 0;
    const std::int64_t n = port::ReadAt(opened.file, buffer, sizeof buffer, offset, error);
    if (n < 0)
      return FailureOf(PathOf(name), error);
    if (n == 0)
      return Status::Ok();
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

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

Status OutputFolder::SyncFiles(const std::set<std::string>& closed) const {
  if (closed.size() > kFilesSyncedOneByOne) {
    if (const int error = port::SyncFileSystem(folder_); error != 0)
      return Status::FromErrno(path_, error);
  } else {
    for (const std::string& name : closed) {
      port::Opened opened = port::OpenForReadingIn(folder_, name);
      int error = opened.error;
      if (error == 0)
        error = port::Sync(opened.file);
      if (error != 0)
        return FailureOf(PathOf(name), error);
    }
  }
  if (const int error = port::Sync(folder_); error != 0)
    return Status::FromErrno(path_, error);
  return Status::Ok();
}

}  // namespace varnex
