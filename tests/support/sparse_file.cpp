/*
 * Makes a file of a given length by writing only the given pieces at their offsets and then
 * setting the end, which leaves the gaps as holes. Both platform versions carry a failure along in
 * `written`, so that the file is closed before they throw.
 */
#include "support/sparse_file.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <stdexcept>

#include "port/file.h"

namespace varnex::testing {

#ifdef _WIN32

Sparse WriteSparseFile(const std::string& path, std::int64_t size,
                       const std::vector<FilePiece>& pieces) {
  const HANDLE file = ::CreateFileW(port::PathOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot create " + path);
  DWORD returned = 0;
  // Must come before the first write, or Windows would fill the gaps with stored zeros. The file
  // is closed before it is deleted because it was opened without sharing.
  if (!::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr)) {
    ::CloseHandle(file);
    ::DeleteFileW(port::PathOf(path).c_str());
    return Sparse::NotSupported;
  }
  bool written = true;
  for (const FilePiece& piece : pieces) {
    OVERLAPPED at{};
    // The 64-bit offset is split in two halves: 5 GiB, 0x140000000, gives 0x40000000 here and 1 in
    // OffsetHigh.
    at.Offset = static_cast<DWORD>(piece.offset);
    at.OffsetHigh = static_cast<DWORD>(piece.offset >> 32);
    DWORD done = 0;
    // After a failure the remaining pieces are skipped; a short write counts as a failure.
    written =
        written &&
        ::WriteFile(file, piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()), &done, &at) &&
        done == piece.bytes.size();
  }
  LARGE_INTEGER end;
  end.QuadPart = size;
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first. Data beyond
  // `size` is cut off.
  written = written && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  if (!written)
    throw std::runtime_error("cannot write " + path);
  return Sparse::Made;
}

#else

Sparse WriteSparseFile(const std::string& path, std::int64_t size,
                       const std::vector<FilePiece>& pieces) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw std::runtime_error("cannot create " + path);
  bool written = true;
  for (const FilePiece& piece : pieces) {
    // A write past the current end leaves a hole in between.
    written = written && ::pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset) ==
                             static_cast<ssize_t>(piece.bytes.size());
  }
  written = written && ::ftruncate(fd, size) == 0;
  ::close(fd);
  if (!written)
    throw std::runtime_error("cannot write " + path);
  // POSIX has no step that marks a file as sparse, so success is the only result besides an
  // exception.
  return Sparse::Made;
}

#endif

}  // namespace varnex::testing
