/*
 * Keeps what the code under test sends to its user interface in lists that a test compares
 * afterwards. Window texts are copied at the moment of the call, so later changes to the state do
 * not alter what was recorded.
 */
#include "support/recording_port.h"

namespace varnex::testing {

void PrintTo(const Message& message, std::ostream* os) {
  // Indexed by the numeric value of MessageIcon, so the names must stay in the order of its
  // enumerators.
  static const char* const kIcons[] = {"none", "critical", "information", "exclamation"};
  *os << "{\"" << message.text << "\", \"" << message.title << "\", "
      << kIcons[static_cast<int>(message.icon)] << "}";
}

Message NoEndOfDataWarning(const std::string& inputPath) {
  return {inputPath + " has no end-of-data record: the file may be incomplete", "WARNING",
          MessageIcon::Exclamation};
}

Message NoEndMarkerWarning(const std::string& inputPath) {
  return {inputPath + " has no end marker: the file may be incomplete", "WARNING",
          MessageIcon::Exclamation};
}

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
  // The path is recorded even when the test has set viewerStarts to false.
  viewerPaths.push_back(path);
  return viewerStarts;
}

TestBench::TestBench() {
  // Set before the load step, because Repaint and ShowBasicInfo record nothing while `state` is
  // null.
  port.state = &state;
  LoadMainWindow(state);
}

}  // namespace varnex::testing
