// The platform's files and folders, behind one small interface: the only place of the core and
// of varnex-cli's commands that calls the system for them. The rest of the core reads through
// InputReader, writes through TextWriter and keeps its output folders through OutputFolder, all
// built on this; the reads and writes of a file's bytes go through the table of
// port/system_calls.h, which tests change.
//
// Every call that can fail hands back the system's error number (0 for success), which the
// caller turns into a Status naming its own path; ErrorText gives its reason. On Windows the
// system's errors are handed back as the same numbers (ENOENT, EACCES, ENOSPC, ...), and the
// reason is the system's own text (FormatMessageW, in the user's language) of the failure the
// number came from: "The process cannot access the file because it is being used by another
// process", not the C library's "Permission denied".
//
// Paths are the program's text: the bytes as they are on POSIX, UTF-8 on Windows, where every
// call takes and gives names through the system's UTF-16 interfaces, so names in any script
// are reached. A symbolic link below is, on Windows, any reparse point (a symbolic link, a
// junction, a mount point).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace varnex::port {

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
using NativeSize = long long;
using NativeOffset = long long;
#else
using NativeHandle = int;
using NativeSize = ssize_t;
using NativeOffset = off_t;
#endif

// The system's read at an offset and write at the file's position, in the shape of POSIX pread
// and write (-1 with errno on failure): the calls under ReadAt and WriteSome, and the system's
// own entries of port/system_calls.h.
NativeSize NativePread(NativeHandle handle, void* buffer, std::size_t count, NativeOffset offset);
NativeSize NativeWrite(NativeHandle handle, const void* buffer, std::size_t count);

// The separator of the names of a path as the program builds and shows it.
#ifdef _WIN32
inline constexpr const char* kPathSeparator = "\\";
#else
inline constexpr const char* kPathSeparator = "/";
#endif

// A path of the program's text as the standard library's path, and back.
std::filesystem::path PathOf(const std::string& text);
std::string TextOf(const std::filesystem::path& path);

// An open file or folder of the system, closed when it goes.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(handle), open_(true) {}
  ~File() { (void)Close(); }
  File(File&& other) noexcept
      : handle_(std::exchange(other.handle_, NativeHandle{})),
        open_(std::exchange(other.open_, false)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      (void)Close();
      handle_ = std::exchange(other.handle_, NativeHandle{});
      open_ = std::exchange(other.open_, false);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return open_; }
  NativeHandle handle() const { return handle_; }
  // Closes; 0, or the error of the close (a late write error of some file systems).
  int Close();

 private:
  NativeHandle handle_{};
  bool open_ = false;
};

// What a file is: the same file has the same identity, by whatever path it is reached (device
// and inode on POSIX, volume serial number and file index on Windows).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

struct FileInfo {
  bool directory = false;
  bool regular = false;
  bool link = false;  // a symbolic link (only where the call does not follow one)
  std::int64_t size = 0;
  std::int64_t links = 1;     // the names the file has
  std::int64_t modified = 0;  // the last change of its content, in seconds since 1970 (UTC)
  // The same in nanoseconds (100-nanosecond steps on Windows): a rewrite within one second
  // still changes it.
  std::int64_t modifiedNanoseconds = 0;
  FileIdentity identity;
  // Who may change it (POSIX; on Windows always the user's own and no one else's): whether the
  // user running the program owns it, and whether every user may write it (o+w).
  bool ownedByUser = true;
  bool writableByOthers = false;
};

// How a file is opened for writing. None of them waits for a reader of a named pipe: a pipe
// nobody reads fails at once.
enum class WriteOpen {
  Truncate,   // create, or empty
  Append,     // create, or add after the end
  CreateNew,  // create; a name that is taken fails (EEXIST), whatever it names
  Keep,       // create, or keep the content as it is (to be locked before it is emptied)
};

struct Opened {
  File file;
  int error = 0;
};

// Read-only, without waiting for a writer of a named pipe.
Opened OpenForReading(const std::string& path);
// A file named by the user: a symbolic link is followed.
Opened OpenForWriting(const std::string& path, WriteOpen how);
// A file of an open folder by its name: a symbolic link there fails (ELOOP), never followed.
Opened OpenForWritingIn(const File& folder, const std::string& name, WriteOpen how);
Opened OpenForReadingIn(const File& folder, const std::string& name);
// A folder, without following a symbolic link in its last component (ELOOP or ENOTDIR then).
Opened OpenFolder(const std::string& path);
// The process's standard output, as a file of its own (a duplicate that closes alone): what a
// pipe or a redirection of the shell gives, left as it is (nothing emptied, no lock).
Opened OpenStandardOutput();

int Describe(const File& file, FileInfo& info);
// Follows symbolic links.
int DescribePath(const std::string& path, FileInfo& info);
// A name of an open folder, not following a symbolic link: info.link tells one.
int DescribeIn(const File& folder, const std::string& name, FileInfo& info);
// A folder of an open folder by its name, without following a symbolic link (ELOOP or ENOTDIR).
Opened OpenFolderIn(const File& folder, const std::string& name);
// Makes the folder `name` in an open folder, for the user alone (EEXIST when the name is taken).
int MakeFolderIn(const File& folder, const std::string& name);
// Removes the empty folder `name` of an open folder.
int RemoveFolderIn(const File& folder, const std::string& name);
// The names in an open folder, without "." and "..".
int ListFolder(const File& folder, std::vector<std::string>& names);
int RemoveIn(const File& folder, const std::string& name);
// Replaces `to` by `from` at once, in one folder.
int RenameIn(const File& folder, const std::string& from, const std::string& to);
// Moves `name` of the open folder `from` into the open folder `to` (on the same file system),
// where it replaces `name`: a rename, nothing copied. On Windows it fails (EACCES) while another
// program holds the file open without letting it be renamed.
int MoveInto(const File& from, const File& to, const std::string& name);

// Up to `count` bytes at a byte offset: the number read (0 at the end of the file), or -1 with
// the error in `error`.
std::int64_t ReadAt(const File& file, void* buffer, std::size_t count, std::int64_t offset,
                    int& error);
// Writes up to `count` bytes at the end of what was written: the number written, or -1 with the
// error in `error`.
std::int64_t WriteSome(const File& file, const void* buffer, std::size_t count, int& error);
// The end of the file's last stretch of data, at most `size`: after it the file holds only holes
// of a sparse file, which read as zeros. `size` where the file system cannot tell.
std::int64_t DataEnd(const File& file, std::int64_t size);

// Puts what was written to a file on the disk; a folder's entries too (on Windows the file
// system keeps those in its journal: 0). A device or a pipe has nothing to put: 0.
int Sync(const File& file);
// Puts everything written to the file system that holds the folder `file` on the disk: one call
// where a run wrote many files. On Windows, where that call is the administrator's, each file
// of the folder is put on the disk in turn.
int SyncFileSystem(const File& file);
// An exclusive advisory lock for as long as the file stays open, taken without waiting: false
// when another holds it. On Windows it locks a byte far beyond any data, so that it stops
// only another lock, never a read or a write.
bool TryLock(const File& file);
// Empties the file.
int Truncate(const File& file);
// Puts the entries of the folder that holds `path` on the disk: after a file was made there.
int SyncFolderOf(const std::string& path);

// `path` made absolute from the current folder as the system reads it, no symbolic link
// resolved. On POSIX its names stay as they are ("x/link/../f.dat": the system follows the link
// before the ".."). On Windows it is lexically normal too, as Windows reads a path before any
// file system sees it (GetFullPathNameW: "." and ".." taken away, `\` for `/`, one between
// names), and network paths (\\server\share\...), paths of a drive's current folder (D:data)
// and paths of any length are made absolute as Windows makes them.
std::string AbsolutePath(const std::string& path);
// AbsolutePath, lexically normal (no "." or "..", one separator between names): the form of the
// paths the program builds and shows.
std::string NormalAbsolutePath(const std::string& path);
// Makes the folder `path` (its parent must be there); `made` tells whether it was made or was a
// folder already, which is no failure.
int MakeFolder(const std::string& path, bool& made);
// Makes the folder `path` and every folder above it that is missing.
int MakeFolders(const std::string& path);
// Whether `path` names a folder (symbolic links followed); false when it names nothing.
bool IsFolder(const std::string& path);

// `path` as the system resolves it: absolute, every symbolic link and ".." followed (on
// Windows the final path of the file, through GetFinalPathNameByHandleW). The path must exist;
// otherwise the error (ENOENT).
int ResolveExisting(const std::string& path, std::string& resolved);
// A resolved path in the form in which two paths of one place are equal: the bytes as they are
// on POSIX; on Windows, where names differ in letter case only name one file, in capitals.
std::string ComparableForm(const std::string& resolved);

// Raises the number of files the process may hold open to the most the system lets it
// (the soft limit to the hard one on POSIX), and hands back that number (0: no limit known).
std::int64_t RaiseOpenFileLimit();

#ifndef _WIN32
// The user's home folder, as an absolute path.
std::string HomeFolder();
#endif
// The system's text for an error number. On Windows that of the last failure of the calling
// thread that the number came from (so call it before the next call of the system that may
// fail), else of the system's code that stands for the number.
std::string ErrorText(int error);

}  // namespace varnex::port
