#include "support/recording_port.h"

namespace varnex::testing {

void RecordingPort::ShowMessage(const std::string& text, const std::string& title,
                                MessageIcon icon) {
  messages.push_back({text, title, icon});
}

void RecordingPort::ShowBasicInfo() {
  if (state != nullptr)
    dialogsShown.push_back(state->window.basicInfo);
}

void RecordingPort::Repaint() {
  if (state == nullptr)
    return;
  repaints.push_back(state->window.lblRpt + " | " + state->window.lblrcd + " | " +
                     state->window.lblProgress);
}

bool RecordingPort::OpenInViewer(const std::string& path) {
  viewerPaths.push_back(path);
  return viewerStarts;
}

TestBench::TestBench() {
  port.state = &state;
  LoadMainWindow(state);
}

}  // namespace varnex::testing
