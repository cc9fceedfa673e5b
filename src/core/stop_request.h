// A request from outside a command to stop it: varnex-cli's signal handlers make one when the
// user interrupts a run, and the walks of both jobs look for one before every record, so that a
// run stops at the next record with its files closed. Making a request is safe in a signal
// handler; looking for one costs a load.
#pragma once

#include <atomic>

namespace varnex {

namespace detail {
inline std::atomic<int> stopSignal{0};
}  // namespace detail

// Asks the running command to stop; `signal` is the signal that asked (any non-zero number).
inline void RequestStop(int signal) {
  detail::stopSignal.store(signal, std::memory_order_relaxed);
}
inline bool StopRequested() {
  return detail::stopSignal.load(std::memory_order_relaxed) != 0;
}
// The signal of the request, 0 when none was made.
inline int StopSignal() {
  return detail::stopSignal.load(std::memory_order_relaxed);
}

}  // namespace varnex
