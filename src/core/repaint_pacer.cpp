#include "core/repaint_pacer.h"

namespace varnex {

bool RepaintPacer::Request(TimePoint now) {
  if (inCommand_ && paintedInCommand_ && now - lastPaint_ < kRepaintInterval) {
    behind_ = true;
    return false;
  }
  return true;
}

void RepaintPacer::Painted(TimePoint now) {
  behind_ = false;
  paintedInCommand_ = true;
  lastPaint_ = now;
  ++paintCount_;
}

void RepaintPacer::BeginCommand() {
  inCommand_ = true;
  paintedInCommand_ = false;
}

bool RepaintPacer::EndCommand() {
  inCommand_ = false;
  return behind_;
}

}  // namespace varnex
