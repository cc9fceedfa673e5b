#include "cli/memory_reserve.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cli/cli_port.h"

namespace varnex::cli {
namespace {

// Enough for the end of a run: the messages, a manifest of a few thousand files, the closes.
constexpr std::size_t kReserveSize = 1 << 20;
// What the parts of the program made before main need, and more: without it the program would
// end in an abort while it is still being made, before it could say anything.
constexpr std::size_t kRoomToStart = 2 << 20;

std::atomic<void*> reserve{nullptr};

// operator new's handler: the reserve goes back, and the allocation fails all the same.
void OnAllocationFailure() {
  std::free(reserve.exchange(nullptr));
  throw std::bad_alloc();
}

// Runs before every other part of the program is made (priority 101, the first a program may
// take): with no room to start, the program says so and ends.
__attribute__((constructor(101))) void SetReserveAsideFirst() {
  void* const room = std::malloc(kRoomToStart);
  std::free(room);
  if (room == nullptr || !SetMemoryReserveAside()) {
    std::fputs(kOutOfMemoryLine, stdout);
    std::fflush(stdout);
    std::_Exit(1);
  }
}

}  // namespace

bool SetMemoryReserveAside() {
  void* const room = std::malloc(kReserveSize);
  if (room == nullptr)
    return false;
  std::free(reserve.exchange(room));
  std::set_new_handler(OnAllocationFailure);
  return true;
}

void GiveBackMemoryReserve() {
  std::free(reserve.exchange(nullptr));
}

void RenewMemoryReserve() {
  if (reserve.load() != nullptr)
    return;
  if (void* const room = std::malloc(kReserveSize))
    std::free(reserve.exchange(room));
}

}  // namespace varnex::cli
