// The calls of the system that read and write the bytes of the program's input and output files,
// in one table, as SQLite's os_unix.c keeps its aSyscall[]: InputReader reads every input through
// `pread`, TextWriter writes every output file through `write`. Tests put in calls that fail or
// fall short (a read error, a full disk) to show how the reader, the writer and the commands
// behave then, and put the system's own back after. Both have the shape of POSIX pread and write:
// the number of bytes, or -1 with errno.
#pragma once

#include <cstddef>

#include "port/file.h"

namespace varnex::port {

struct SystemCalls {
  NativeSize (*pread)(NativeHandle handle, void* buffer, std::size_t count, NativeOffset offset);
  NativeSize (*write)(NativeHandle handle, const void* buffer, std::size_t count);
};

// The system's own calls.
inline constexpr SystemCalls kSystemCalls = {&NativePread, &NativeWrite};

// The calls in use. A test changes an entry and restores kSystemCalls after.
inline SystemCalls systemCalls = kSystemCalls;

}  // namespace varnex::port
