// The reasons the program gives for failures of the system, as they follow "could not be
// written: " in its messages: the C library's texts on POSIX; on Windows the system's own
// (FormatMessageW) of the code the failure has there, in the language the tests run in (English:
// tests/windows/wine-session.sh sets it).
#pragma once

#include <string>

namespace varnex::testing {

enum class SystemFailure {
  DiskFull,      // ENOSPC; ERROR_DISK_FULL
  FileMissing,   // ENOENT; ERROR_FILE_NOT_FOUND
  PathMissing,   // ENOENT; ERROR_PATH_NOT_FOUND: a folder of the path is missing
  AccessDenied,  // EACCES; ERROR_ACCESS_DENIED
  InUse,         // EACCES; ERROR_SHARING_VIOLATION: another program holds the file open
  BadName,       // ENOENT; ERROR_INVALID_NAME: a character the file system refuses (Windows)
  NotAFolder,    // ENOTDIR; ERROR_DIRECTORY: a file where a folder should be
  FileAsFolder,  // ENOTDIR; ERROR_PATH_NOT_FOUND: a file named as a folder of the path
  IsAFolder,     // EISDIR, which Windows has no code for
  DeviceError,   // EIO; ERROR_IO_DEVICE
};

std::string SystemReason(SystemFailure failure);

}  // namespace varnex::testing
