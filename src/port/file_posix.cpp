// The POSIX side of port/file.h.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "port/file.h"

namespace varnex::port {
namespace {

// Carries out the file and folder calls on POSIX system calls, keeping each descriptor in a File
// that closes it when it goes. Most opens pass their new descriptor or failure through one helper,
// which takes errno at once, so no other call may come between the two. Calls on names inside a
// folder work relative to that folder's open descriptor, so they still reach the same folder if
// its path is renamed. Failures come back as errno numbers, which the caller can turn into text.
// Reads carry their own offset, while writes go on from the descriptor's position.
int WriteFlags(WriteOpen how) {
  switch (how) {
    case WriteOpen::Truncate:
      return O_CREAT | O_TRUNC;
    case WriteOpen::Append:
      return O_CREAT | O_APPEND;
    case WriteOpen::CreateNew:
      return O_CREAT | O_EXCL;
    case WriteOpen::Keep:
      return O_CREAT;
  }
  return O_CREAT;
}

// Opened without blocking, so that a named pipe nobody reads or writes fails or reads empty at
// once instead of hanging the run; the descriptor blocks again for its reads and writes.
Opened Finish(int fd) {
  Opened opened;
  if (fd < 0) {
    opened.error = errno;
    return opened;
  }
  // Only O_NONBLOCK is cleared, so an O_APPEND chosen by WriteFlags stays in force. If the flags
  // cannot be read, the descriptor is handed over as it was opened.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0)
    (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  opened.file = File(fd);
  return opened;
}

void Fill(const struct stat& status, FileInfo& info) {
  info.directory = S_ISDIR(status.st_mode);
  info.regular = S_ISREG(status.st_mode);
  // Can be true only for DescribeIn, which asks about the link itself; stat follows links and
  // fstat sees the file that was opened.
  info.link = S_ISLNK(status.st_mode);
  info.size = static_cast<std::int64_t>(status.st_size);
  info.links = static_cast<std::int64_t>(status.st_nlink);
  info.modified = static_cast<std::int64_t>(status.st_mtime);
  // The seconds are widened before the multiplication, so it is done in 64 bits: 5 s and 20 ns
  // give 5000000020.
  info.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                             static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  info.identity = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)};
  // Compared with the effective user, the one whose rights the system checks, not the real one.
  info.ownedByUser = status.st_uid == ::geteuid();
  // Looks at the o+w bit alone: mode 0666 gives true, 0664 gives false although the group may
  // write.
  info.writableByOthers = (status.st_mode & S_IWOTH) != 0;
}

// Must wrap the system call directly. errno means something only after a failure, so it is not
// read when the result is 0.
int ErrorOf(int result) {
  return result == 0 ? 0 : errno;
}

}  // namespace

NativeSize NativePread(NativeHandle handle, void* buffer, std::size_t count, NativeOffset offset) {
  return ::pread(handle, buffer, count, offset);
}

NativeSize NativeWrite(NativeHandle handle, const void* buffer, std::size_t count) {
  return ::write(handle, buffer, count);
}

std::filesystem::path PathOf(const std::string& text) {
  return std::filesystem::path(text);
}

std::string TextOf(const std::filesystem::path& path) {
  return path.string();
}

int File::Close() {
  if (!open_)
    return 0;
  // Cleared before the close, so a second Close, or the destructor after a failed one, returns 0
  // and cannot close a number the system has since given to another file.
  open_ = false;
  return ErrorOf(::close(std::exchange(handle_, -1)));
}

Opened OpenForReading(const std::string& path) {
  return Finish(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

Opened OpenForWriting(const std::string& path, WriteOpen how) {
  // The mode counts only when the file is created, and the process's umask takes bits away from
  // it.
  return Finish(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | WriteFlags(how), 0666));
}

Opened OpenForWritingIn(const File& folder, const std::string& name, WriteOpen how) {
  return Finish(::openat(folder.handle(), name.c_str(),
                         O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | WriteFlags(how), 0666));
}

Opened OpenForReadingIn(const File& folder, const std::string& name) {
  return Finish(
      ::openat(folder.handle(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
}

Opened OpenFolder(const std::string& path) {
  return Finish(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW));
}

Opened OpenStandardOutput() {
  Opened opened;
  // Finish is not used here: a duplicate shares its status flags with the original, so clearing
  // O_NONBLOCK would change standard output for its other holders too.
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    opened.error = errno;
  else
    opened.file = File(fd);
  return opened;
}

int Describe(const File& file, FileInfo& info) {
  struct stat status {};
  if (::fstat(file.handle(), &status) != 0)
    return errno;
  Fill(status, info);
  return 0;
}

int DescribePath(const std::string& path, FileInfo& info) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return errno;
  Fill(status, info);
  return 0;
}

int DescribeIn(const File& folder, const std::string& name, FileInfo& info) {
  struct stat status {};
  if (::fstatat(folder.handle(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  Fill(status, info);
  return 0;
}

Opened OpenFolderIn(const File& folder, const std::string& name) {
  return Finish(
      ::openat(folder.handle(), name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW));
}

int MakeFolderIn(const File& folder, const std::string& name) {
  return ErrorOf(::mkdirat(folder.handle(), name.c_str(), 0700));
}

int RemoveFolderIn(const File& folder, const std::string& name) {
  return ErrorOf(::unlinkat(folder.handle(), name.c_str(), AT_REMOVEDIR));
}

// Names come in the order the system lists them, unsorted. After an error partway, `names` holds
// those read so far.
int ListFolder(const File& folder, std::vector<std::string>& names) {
  names.clear();
  // The listing reads from a descriptor of its own, so the folder's stays where it is.
  const int fd = ::openat(folder.handle(), ".", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0)
    return errno;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    // Saved before the close, which may change errno. A failed fdopendir leaves the descriptor
    // with this function; after a successful one, closedir closes it.
    const int error = errno;
    ::close(fd);
    return error;
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // is zeroed before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(listing);
  return error;
}

int RemoveIn(const File& folder, const std::string& name) {
  return ErrorOf(::unlinkat(folder.handle(), name.c_str(), 0));
}

int RenameIn(const File& folder, const std::string& from, const std::string& to) {
  return ErrorOf(::renameat(folder.handle(), from.c_str(), folder.handle(), to.c_str()));
}

int MoveInto(const File& from, const File& to, const std::string& name) {
  return ErrorOf(::renameat(from.handle(), name.c_str(), to.handle(), name.c_str()));
}

std::int64_t ReadAt(const File& file, void* buffer, std::size_t count, std::int64_t offset,
                    int& error) {
  for (;;) {
    const ssize_t n = NativePread(file.handle(), buffer, count, static_cast<off_t>(offset));
    if (n >= 0)
      return n;
    // A read interrupted by a signal before any byte came is repeated at the same offset. A short
    // read is returned as it is, so the caller must ask for the rest.
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

std::int64_t WriteSome(const File& file, const void* buffer, std::size_t count, int& error) {
  for (;;) {
    const ssize_t n = NativeWrite(file.handle(), buffer, count);
    if (n >= 0)
      return n;
    // EINTR is reported only when nothing was written, so the repeat cannot write bytes twice.
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

std::int64_t DataEnd(const File& file, std::int64_t size) {
  // Each stretch of data runs from SEEK_DATA to the next SEEK_HOLE; the last one ends the data.
  std::int64_t end = 0;
  off_t from = 0;
  // With size 102400 and data at 0-4096 and 8192-12288, `end` becomes 4096, then 12288; the next
  // SEEK_DATA fails with ENXIO and 12288 is returned. A file that is one hole gives 0.
  while (from < size) {
    const off_t data = ::lseek(file.handle(), from, SEEK_DATA);
    if (data < 0)
      return errno == ENXIO ? end : size;  // ENXIO: no data after `from`
    // The end of the file counts as a hole, so data running up to it still gives a result here.
    const off_t hole = ::lseek(file.handle(), data, SEEK_HOLE);
    if (hole < 0)
      return size;
    end = hole;
    from = hole;
  }
  // Capped because the file may have grown since the caller took `size`.
  return end < size ? end : size;
}

int Sync(const File& file) {
  struct stat status {};
  if (::fstat(file.handle(), &status) != 0)
    return errno;
  // fsync fails on a pipe or a terminal, so those count as success before it is tried.
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
    return 0;
  return ErrorOf(::fsync(file.handle()));
}

int SyncFileSystem(const File& file) {
  return ErrorOf(::syncfs(file.handle()));
}

// The lock belongs to this opening of the file, so a second opening conflicts with it even within
// one process. Errors other than EINTR also give false.
bool TryLock(const File& file) {
  while (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR)
      return false;
  }
  return true;
}

int Truncate(const File& file) {
  return ErrorOf(::ftruncate(file.handle(), 0));
}

int SyncFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "out.txt" has no parent part and lies in the current folder.
  if (folder.empty())
    folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0)
    return errno;
  const int error = ErrorOf(::fsync(fd));
  ::close(fd);
  return error;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

std::string NormalAbsolutePath(const std::string& path) {
  return std::filesystem::path(AbsolutePath(path)).lexically_normal().string();
}

int MakeFolder(const std::string& path, bool& made) {
  std::error_code error;
  // A folder that is already there gives false without an error, so `made` is false and the result
  // 0.
  made = std::filesystem::create_directory(path, error);
  return error.value();
}

int MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error.value();
}

int ResolveExisting(const std::string& path, std::string& resolved) {
  char* const text = ::realpath(path.c_str(), nullptr);
  if (text == nullptr)
    return errno;
  resolved = text;
  // realpath allocated the text with malloc because it was given no buffer, so it must be released
  // with free.
  std::free(text);
  return 0;
}

std::string ComparableForm(const std::string& resolved) {
  return resolved;
}

std::int64_t RaiseOpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // If raising fails, `limit` keeps the old soft value and that is reported. With 1024 soft and
    // 4096 hard, success gives 4096.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
      limit = raised;
  }
  // No limit, or one above INT_MAX, is reported as INT_MAX, so the result fits an int.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(INT_MAX))
    return INT_MAX;
  return static_cast<std::int64_t>(limit.rlim_cur);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the real user's entry in the password database, then to
  // "/".
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : "/";
  }
  return std::filesystem::path(home).lexically_normal().string();
}

std::string ErrorText(int error) {
  return std::strerror(error);
}

}  // namespace varnex::port

#endif  // _WIN32
