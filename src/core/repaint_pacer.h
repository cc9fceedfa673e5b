// RepaintPacer: how often a window paints while a command runs. A run asks for a repaint after
// every block, which on a large file is far more often than a display can show: the window
// paints at most once per interval and lets the requests in between only mark it as behind;
// whatever is behind is painted when the command returns or before a message box opens, so the
// latest captions and the final state are always shown. Both windows' UI ports pace with it.
#pragma once

#include <chrono>
#include <cstdint>

namespace varnex {

// The shortest time between two repaints of a run, about one frame of a display.
inline constexpr std::chrono::milliseconds kRepaintInterval{20};

class RepaintPacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A repaint request at `now`: true when the window is to paint now (the caller then paints and
  // calls Painted), false when the request only left the window behind.
  bool Request(TimePoint now);
  // The window has painted what the requests asked for.
  void Painted(TimePoint now);

  // A command of the window starts: its first request paints at once, the later ones at most
  // once per kRepaintInterval. Outside a command every request paints at once.
  void BeginCommand();
  // The command has returned; true when its last requests left something to paint.
  bool EndCommand();

  bool behind() const { return behind_; }
  // Whether the running command has painted already.
  bool paintedInCommand() const { return inCommand_ && paintedInCommand_; }
  bool inCommand() const { return inCommand_; }
  // How many times repaint requests were really painted.
  std::int64_t paintCount() const { return paintCount_; }

 private:
  bool behind_ = false;
  bool inCommand_ = false;
  bool paintedInCommand_ = false;
  TimePoint lastPaint_{};
  std::int64_t paintCount_ = 0;
};

}  // namespace varnex
