// A system read for InputReader (port::systemCalls.pread) that the system refuses, for the tests of
// what a read error shows.
#pragma once

#include <cerrno>
#include <cstddef>

#include "port/system_calls.h"

namespace varnex::testing {

// Fails every read with EIO.
inline port::NativeSize FailingPread(port::NativeHandle, void*, std::size_t, port::NativeOffset) {
  errno = EIO;
  return -1;
}

}  // namespace varnex::testing
