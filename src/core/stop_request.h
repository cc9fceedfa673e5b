// A request from outside a command to stop it: varnex-cli's signal handlers make one when the
// user interrupts a run, and so does a standard output whose reader went away. The walks of both
// jobs look for one before every record, so that a run stops at the next record with its files
// closed. Making a request is safe in a signal handler; looking for one costs a load.
#pragma once

#include <atomic>
#include <csignal>

namespace varnex {

// The number of SIGPIPE, which Windows has no name for. The standard output of varnex-cli whose
// reader went away (a write failed with EPIPE) asks for a stop with it, as the signal would
// have ended the program: the run stops at its next record, quietly, with its files closed.
inline constexpr int kBrokenPipeSignal = 13;
#ifdef SIGPIPE
static_assert(kBrokenPipeSignal == SIGPIPE);
#endif

// The number of SIGHUP, which Windows has no name for either: varnex-cli stops a run with it when
// its console is closed, as a hang-up stops it on POSIX.
inline constexpr int kHangUpSignal = 1;
#ifdef SIGHUP
static_assert(kHangUpSignal == SIGHUP);
#endif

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
