#include "cli/stop_signals.h"

#include <csignal>

#include "core/stop_request.h"

namespace varnex::cli {
namespace {

extern "C" void OnStopSignal(int signal) {
  RequestStop(signal);
}

}  // namespace

void HandleStopSignals() {
#ifdef _WIN32
  // The console's Ctrl+C and Ctrl+Break come through the C runtime's signal().
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#else
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no SA_RESTART: a write that waits is broken off
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGPIPE, SIGXFSZ})
    sigaction(signal, &ignore, nullptr);
#endif
}

}  // namespace varnex::cli
