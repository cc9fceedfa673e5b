/*
 * Turns a kind of system failure into the reason text the tests expect in a program's message.
 * CodesOf pairs each kind with an errno value and a Windows error code, and SystemReason looks up
 * the text. On Windows it asks the system first; elsewhere, or when that yields nothing, strerror
 * gives the text.
 */
#include "support/system_reason.h"

#ifdef _WIN32
#include <windows.h>

#include "port/file.h"
#endif

#include <cerrno>
#include <cstring>

namespace varnex::testing {
namespace {

struct Codes {
  int number;
  unsigned long windows;  // 0: none
};

Codes CodesOf(SystemFailure failure) {
  switch (failure) {
    case SystemFailure::DiskFull:
      return {ENOSPC, 112};
    case SystemFailure::FileMissing:
      return {ENOENT, 2};
    case SystemFailure::PathMissing:
      return {ENOENT, 3};
    case SystemFailure::AccessDenied:
      return {EACCES, 5};
    case SystemFailure::InUse:
      return {EACCES, 32};
    case SystemFailure::BadName:
      return {ENOENT, 123};
    case SystemFailure::NotAFolder:
      return {ENOTDIR, 267};
    case SystemFailure::FileAsFolder:
      return {ENOTDIR, 3};
    case SystemFailure::IsAFolder:
      // The 0 skips the Windows lookup, so strerror's text for EISDIR serves there too.
      return {EISDIR, 0};
    case SystemFailure::DeviceError:
      return {EIO, 1117};
  }
  // Reached only by a value that is none of the enumerators.
  return {EIO, 0};
}

}  // namespace

std::string SystemReason(SystemFailure failure) {
  const Codes codes = CodesOf(failure);
#ifdef _WIN32
  wchar_t* text = nullptr;
  const DWORD length =
      codes.windows == 0
          ? 0
          : ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, codes.windows, 0, reinterpret_cast<wchar_t*>(&text), 0,
                             nullptr);
  if (length != 0) {
    // As a reason at the end of a line: without the line end and the full stop.
    std::wstring reason(text, length);
    ::LocalFree(text);
    // Strips from the end only: "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && std::wstring(L"\r\n .").find(reason.back()) != std::wstring::npos)
      reason.pop_back();
    return port::TextOf(reason);
  }
#endif
  return std::strerror(codes.number);
}

}  // namespace varnex::testing
