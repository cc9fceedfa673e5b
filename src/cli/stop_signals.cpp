#include "cli/stop_signals.h"

#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/stop_request.h"

namespace varnex::cli {
namespace {

#ifdef _WIN32
// The console's events, on a thread of their own: Ctrl+C and Ctrl+Break interrupt the run as
// SIGINT does, a closed console, a log-off or a shut-down end it as SIGHUP and SIGTERM do. For
// the last three the system ends the program when the handler returns, so the handler waits
// while the run closes its files and the program ends by itself.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      RequestStop(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      RequestStop(kHangUpSignal);
      break;
    default:
      RequestStop(SIGTERM);
      break;
  }
  ::Sleep(INFINITE);
  return TRUE;
}
#else
extern "C" void OnStopSignal(int signal) {
  RequestStop(signal);
}
#endif

}  // namespace

void HandleStopSignals() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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
