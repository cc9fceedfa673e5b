// The Windows side of port/file.h, on the Win32 API. Names are UTF-8 in the program and UTF-16
// for the system. A name inside an open folder is opened relative to the folder's handle with
// NtCreateFile, as openat opens it on POSIX, and a reparse point there is opened itself and
// refused, never followed. The system's errors are handed back as POSIX error numbers, so the
// core tells them apart and names them as it does on Linux.
#ifdef _WIN32

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "port/file.h"

namespace varnex::port {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder kept open for a run cannot be renamed or removed under it.
constexpr DWORD kShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The most one ReadFile or WriteFile is asked for; a larger count is served in several calls.
constexpr std::size_t kMaxTransfer = 1u << 30;
// The byte every lock of the program takes: far beyond the data of any file.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
// The removal of a name at once (Windows 10), which this compiler's headers offer only under a
// version test they get wrong.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
// ERROR_STOPPED_ON_SYMLINK, missing from the headers too.
constexpr DWORD kErrorStoppedOnSymlink = 681;
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;

std::wstring Wide(std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The system's codes and the error numbers they are handed back as. The first code of each
// number is the one whose text stands for the number where no code of the system came with it.
struct NumberOfCode {
  DWORD code;
  int number;
};
constexpr NumberOfCode kNumbersOfCodes[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {kErrorStoppedOnSymlink, ELOOP},
    {ERROR_OPERATION_ABORTED, EINTR},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_INVALID_FUNCTION, ENOTSUP},
    {ERROR_IO_DEVICE, EIO},
};

// The code of the last failure that this thread was handed back as an error number: a number
// says what kind of failure it is, for the core to tell apart, the code which (a name the file
// system refuses and a name that is missing are both ENOENT), for ErrorText to name.
struct LastFailure {
  int number = 0;
  DWORD code = ERROR_SUCCESS;
};
thread_local LastFailure lastFailure;

int ErrnoOf(DWORD error) {
  if (error == ERROR_SUCCESS)
    return 0;
  int number = EIO;
  for (const NumberOfCode& pair : kNumbersOfCodes) {
    if (pair.code == error) {
      number = pair.number;
      break;
    }
  }
  lastFailure = {number, error};
  return number;
}

// The system's text of `code` in the user's language, without its line end and full stop, so
// that it ends a line as the reason after a colon; empty where the system has none.
std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr)
    return {};
  std::wstring_view shown(text, length);
  while (!shown.empty() && (shown.back() == L'\r' || shown.back() == L'\n' ||
                            shown.back() == L' ' || shown.back() == L'.'))
    shown.remove_suffix(1);
  std::string reason = Utf8(shown);
  ::LocalFree(text);
  return reason;
}

int LastErrno() {
  return ErrnoOf(::GetLastError());
}

int ErrnoOfStatus(NTSTATUS status) {
  return ErrnoOf(::RtlNtStatusToDosError(status));
}

Opened Finish(HANDLE handle) {
  Opened opened;
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = LastErrno();
    return opened;
  }
  opened.file = File(handle);
  return opened;
}

bool IsDiskFile(HANDLE handle) {
  return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A reparse point that stands for another name (a symbolic link, a junction, a mount point),
// as opened itself, not followed.
bool IsNameSurrogate(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

int EmptyFile(HANDLE handle) {
  FILE_END_OF_FILE_INFO end{};
  return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                   : LastErrno();
}

// A name of an open folder, opened relative to the folder's handle. A reparse point is opened
// itself; unless `reparseAllowed`, it is closed again and fails as ELOOP.
Opened OpenRelative(const File& folder, const std::string& name, ACCESS_MASK access,
                    ULONG disposition, ULONG options, bool reparseAllowed = false) {
  std::wstring wide = Wide(name);
  UNICODE_STRING objectName;
  objectName.Buffer = wide.data();
  objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder.handle(),
                             nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = ::NtCreateFile(
      &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll,
      disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  Opened opened;
  if (status < 0) {
    opened.error = ErrnoOfStatus(status);
    return opened;
  }
  opened.file = File(handle);
  if (!reparseAllowed) {
    BY_HANDLE_FILE_INFORMATION data;
    if (::GetFileInformationByHandle(handle, &data) &&
        IsNameSurrogate(handle, data.dwFileAttributes)) {
      opened.file = File();
      opened.error = ELOOP;
    }
  }
  return opened;
}

ULONG RelativeDisposition(WriteOpen how) {
  switch (how) {
    case WriteOpen::CreateNew:
      return FILE_CREATE;
    case WriteOpen::Truncate:
    case WriteOpen::Append:
    case WriteOpen::Keep:
      return FILE_OPEN_IF;
  }
  return FILE_OPEN_IF;
}

DWORD PathDisposition(WriteOpen how) {
  return how == WriteOpen::CreateNew ? CREATE_NEW : OPEN_ALWAYS;
}

// Appending without the right to write elsewhere puts every write at the end of the file; the
// right to read lets the handle take a lock.
ACCESS_MASK WriteAccess(WriteOpen how) {
  const ACCESS_MASK write =
      how == WriteOpen::Append ? FILE_APPEND_DATA | FILE_READ_DATA : GENERIC_WRITE;
  return write | FILE_READ_ATTRIBUTES;
}

Opened EmptiedIfAsked(Opened opened, WriteOpen how) {
  if (opened.error == 0 && how == WriteOpen::Truncate && IsDiskFile(opened.file.handle())) {
    if (const int error = EmptyFile(opened.file.handle()); error != 0)
      return Opened{File(), error};
  }
  return opened;
}

// 100-nanosecond steps since 1970.
std::int64_t UnixTicks(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return ticks - kUnixEpochInFileTime;
}

// Marks the name of an open file or folder for removal: at once, even while another handle
// keeps it open, where the file system can; otherwise when the last handle closes.
int RemoveOpened(const File& opened) {
  FILE_DISPOSITION_INFO_EX now{};
  now.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (::SetFileInformationByHandle(opened.handle(), kFileDispositionInfoEx, &now, sizeof now))
    return 0;
  FILE_DISPOSITION_INFO later{};
  later.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(opened.handle(), FileDispositionInfo, &later, sizeof later)
             ? 0
             : LastErrno();
}

// Renames `from` of the open folder `source` to `to` in the open folder `target`, replacing
// what has that name there. The native call takes the new name relative to the folder's handle
// (the Win32 one would make it a path of the current folder first). A file that another
// program holds open without letting it be deleted cannot be opened for the rename: EACCES.
int RenameRelative(const File& source, const std::string& from, const File& target,
                   const std::string& to) {
  const Opened opened = OpenRelative(source, from, DELETE, FILE_OPEN, 0, true);
  if (opened.error != 0)
    return opened.error;
  const std::wstring name = Wide(to);
  const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  std::vector<unsigned char> room(size, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = target.handle();
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = ::NtSetInformationFile(opened.file.handle(), &io, rename,
                                                 static_cast<ULONG>(size), FileRenameInformation);
  return status < 0 ? ErrnoOfStatus(status) : 0;
}

}  // namespace

NativeSize NativePread(NativeHandle handle, void* buffer, std::size_t count, NativeOffset offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD read = 0;
  if (::ReadFile(handle, buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &read, &at))
    return read;
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
    return 0;  // the end of the file, or of a pipe whose writer is gone
  errno = ErrnoOf(error);
  return -1;
}

NativeSize NativeWrite(NativeHandle handle, const void* buffer, std::size_t count) {
  DWORD written = 0;
  if (::WriteFile(handle, buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &written,
                  nullptr))
    return written;
  errno = LastErrno();
  return -1;
}

std::filesystem::path PathOf(const std::string& text) {
  return std::filesystem::path(Wide(text));
}

std::string TextOf(const std::filesystem::path& path) {
  return Utf8(path.native());
}

int File::Close() {
  if (!open_)
    return 0;
  open_ = false;
  return ::CloseHandle(std::exchange(handle_, nullptr)) ? 0 : LastErrno();
}

Opened OpenForReading(const std::string& path) {
  // Backup semantics open a folder too, so that the caller tells it apart as on POSIX.
  return Finish(::CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Opened OpenForWriting(const std::string& path, WriteOpen how) {
  const std::wstring name = Wide(path);
  Opened opened = Finish(::CreateFileW(name.c_str(), WriteAccess(how), kShareAll, nullptr,
                                       PathDisposition(how), FILE_ATTRIBUTE_NORMAL, nullptr));
  if (opened.error == EACCES) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      opened.error = EISDIR;
  }
  return EmptiedIfAsked(std::move(opened), how);
}

Opened OpenStandardOutput() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    Opened none;
    none.error = EBADF;
    return none;
  }
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(::GetCurrentProcess(), output, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    copy = INVALID_HANDLE_VALUE;
  }
  return Finish(copy);
}

Opened OpenForWritingIn(const File& folder, const std::string& name, WriteOpen how) {
  return EmptiedIfAsked(OpenRelative(folder, name, WriteAccess(how), RelativeDisposition(how),
                                     FILE_NON_DIRECTORY_FILE),
                        how);
}

Opened OpenForReadingIn(const File& folder, const std::string& name) {
  return OpenRelative(folder, name, GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
}

Opened OpenFolder(const std::string& path) {
  Opened opened = Finish(::CreateFileW(
      Wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      kShareFolder, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (opened.error != 0)
    return opened;
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(opened.file.handle(), &data))
    return Opened{File(), LastErrno()};
  if (IsNameSurrogate(opened.file.handle(), data.dwFileAttributes))
    return Opened{File(), ELOOP};
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Opened{File(), ENOTDIR};
  return opened;
}

int Describe(const File& file, FileInfo& info) {
  info = FileInfo{};
  const HANDLE handle = file.handle();
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
    return LastErrno();
  if (type != FILE_TYPE_DISK)
    return 0;  // a device, a console or a pipe: neither a folder nor a regular file
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(handle, &data))
    return LastErrno();
  info.link = IsNameSurrogate(handle, data.dwFileAttributes);
  info.directory = !info.link && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.regular = !info.link && !info.directory;
  info.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                        data.nFileSizeLow);
  info.links = data.nNumberOfLinks;
  info.modified = UnixTicks(data.ftLastWriteTime) / 10000000;
  info.modifiedNanoseconds = UnixTicks(data.ftLastWriteTime) * 100;
  info.identity = {data.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
  return 0;
}

int DescribePath(const std::string& path, FileInfo& info) {
  const Opened opened =
      Finish(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return opened.error != 0 ? opened.error : Describe(opened.file, info);
}

int DescribeIn(const File& folder, const std::string& name, FileInfo& info) {
  const Opened opened = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, true);
  return opened.error != 0 ? opened.error : Describe(opened.file, info);
}

Opened OpenFolderIn(const File& folder, const std::string& name) {
  return OpenRelative(folder, name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                      FILE_OPEN, FILE_DIRECTORY_FILE);
}

int MakeFolderIn(const File& folder, const std::string& name) {
  return OpenRelative(folder, name, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE).error;
}

int RemoveFolderIn(const File& folder, const std::string& name) {
  const Opened opened = OpenRelative(folder, name, DELETE, FILE_OPEN, FILE_DIRECTORY_FILE, true);
  return opened.error != 0 ? opened.error : RemoveOpened(opened.file);
}

int ListFolder(const File& folder, std::vector<std::string>& names) {
  names.clear();
  // The listing reads from a handle of its own, so the folder's stays where it is.
  const Opened listing =
      OpenRelative(folder, "", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, true);
  if (listing.error != 0)
    return listing.error;
  alignas(8) unsigned char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS next = FileFullDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(listing.file.handle(), next, buffer, sizeof buffer)) {
    next = FileFullDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + at);
      const std::string name =
          Utf8(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(wchar_t)));
      if (name != "." && name != "..")
        names.push_back(name);
      if (entry->NextEntryOffset == 0)
        break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(error);
}

int RemoveIn(const File& folder, const std::string& name) {
  const Opened opened =
      OpenRelative(folder, name, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE, true);
  return opened.error != 0 ? opened.error : RemoveOpened(opened.file);
}

int RenameIn(const File& folder, const std::string& from, const std::string& to) {
  return RenameRelative(folder, from, folder, to);
}

int MoveInto(const File& from, const File& to, const std::string& name) {
  return RenameRelative(from, name, to, name);
}

std::int64_t ReadAt(const File& file, void* buffer, std::size_t count, std::int64_t offset,
                    int& error) {
  const NativeSize n = NativePread(file.handle(), buffer, count, offset);
  if (n < 0)
    error = errno;
  return n;
}

std::int64_t WriteSome(const File& file, const void* buffer, std::size_t count, int& error) {
  const NativeSize n = NativeWrite(file.handle(), buffer, count);
  if (n < 0)
    error = errno;
  return n;
}

std::int64_t DataEnd(const File&, std::int64_t size) {
  // The holes of a sparse file are not asked for: its data is taken to run to its end.
  return size;
}

int Sync(const File& file) {
  FileInfo info;
  if (const int error = Describe(file, info); error != 0)
    return error;
  if (!info.regular)
    return 0;
  if (::FlushFileBuffers(file.handle()))
    return 0;
  if (::GetLastError() != ERROR_ACCESS_DENIED)
    return LastErrno();
  // A handle opened for reading may not flush: one for writing to the same file does.
  const HANDLE writable = ::ReOpenFile(file.handle(), GENERIC_WRITE, kShareAll, 0);
  if (writable == INVALID_HANDLE_VALUE)
    return LastErrno();
  const File reopened(writable);
  return ::FlushFileBuffers(writable) ? 0 : LastErrno();
}

int SyncFileSystem(const File& file) {
  std::vector<std::string> names;
  if (const int error = ListFolder(file, names); error != 0)
    return error;
  for (const std::string& name : names) {
    FileInfo info;
    if (DescribeIn(file, name, info) != 0 || !info.regular)
      continue;
    // Only the files this program may write can hold what it wrote.
    const Opened opened =
        OpenRelative(file, name, GENERIC_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (opened.error == EACCES)
      continue;
    if (opened.error != 0)
      return opened.error;
    if (!::FlushFileBuffers(opened.file.handle()))
      return LastErrno();
  }
  return 0;
}

bool TryLock(const File& file) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(file.handle(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &at) != 0;
}

int Truncate(const File& file) {
  return EmptyFile(file.handle());
}

int SyncFolderOf(const std::string&) {
  return 0;  // the file system keeps a folder's entries in its journal
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring name = Wide(path);
  std::wstring full(std::max<std::size_t>(name.size() + 1, MAX_PATH), L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0)
      return path;  // an empty path, or one the system cannot take: as it is
    if (length < full.size()) {
      full.resize(length);
      return Utf8(full);
    }
    full.resize(length);  // the room it needs, its end included
  }
}

std::string NormalAbsolutePath(const std::string& path) {
  return AbsolutePath(path);
}

int MakeFolder(const std::string& path, bool& made) {
  const std::wstring name = Wide(path);
  made = ::CreateDirectoryW(name.c_str(), nullptr) != 0;
  if (made)
    return 0;
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return 0;
  return ErrnoOf(error);
}

int MakeFolders(const std::string& path) {
  bool made = false;
  const int error = MakeFolder(path, made);
  if (error != ENOENT)
    return error;
  // A folder above it is missing: those are made first, from the first one that is there down.
  const std::string full = AbsolutePath(path);
  const std::size_t parent = full.find_last_of('\\');
  if (parent == std::string::npos || parent < 3)
    return error;
  if (const int above = MakeFolders(full.substr(0, parent)); above != 0)
    return above;
  return MakeFolder(full, made);
}

int ResolveExisting(const std::string& path, std::string& resolved) {
  const Opened opened =
      Finish(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (opened.error != 0)
    return opened.error;
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        opened.file.handle(), wide.data(), static_cast<DWORD>(wide.size()), FILE_NAME_NORMALIZED);
    if (length == 0)
      return LastErrno();
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(length + 1);
  }
  // "\\?\C:\data" is "C:\data", "\\?\UNC\server\share" is "\\server\share".
  constexpr std::wstring_view kLocal = L"\\\\?\\";
  constexpr std::wstring_view kNetwork = L"\\\\?\\UNC\\";
  std::wstring_view shown = wide;
  if (shown.substr(0, kNetwork.size()) == kNetwork)
    wide = L"\\\\" + std::wstring(shown.substr(kNetwork.size()));
  else if (shown.substr(0, kLocal.size()) == kLocal)
    wide = std::wstring(shown.substr(kLocal.size()));
  resolved = Utf8(wide);
  return 0;
}

std::string ComparableForm(const std::string& resolved) {
  std::wstring wide = Wide(resolved);
  if (!wide.empty())
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8(wide);
}

std::int64_t RaiseOpenFileLimit() {
  return 0;  // handles of the system: no limit of the process to raise
}

std::string ErrorText(int error) {
  // The system's own text: of the failure the number came from, else of the code that stands
  // for the number.
  DWORD code = lastFailure.number == error ? lastFailure.code : ERROR_SUCCESS;
  for (const NumberOfCode& pair : kNumbersOfCodes) {
    if (code != ERROR_SUCCESS)
      break;
    if (pair.number == error)
      code = pair.code;
  }
  if (code != ERROR_SUCCESS) {
    if (std::string text = SystemText(code); !text.empty())
      return text;
  }
  // A number no code of the system stands for (EISDIR, EFBIG, ...): the C runtime's text, or the
  // text the later POSIX numbers have there.
  switch (error) {
    case ELOOP:
      return "Too many levels of symbolic links";
    case ENOTSUP:
      return "Operation not supported";
    case ENOTEMPTY:
      return "Directory not empty";
    case ENAMETOOLONG:
      return "File name too long";
    default:
      return std::strerror(error);
  }
}

}  // namespace varnex::port

#endif  // _WIN32
