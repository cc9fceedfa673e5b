// CliPort: the UI port of varnex-cli. Every message box becomes one line "TITLE: TEXT" on
// standard output (the application's title where the box has none), and the Basic Information
// dialog prints its six rows as "Caption: value" when it opens. Progress goes to standard error,
// and only when that is a terminal.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "core/run_state.h"
#include "core/ui_port.h"

namespace varnex::cli {

class CliPort : public UiPort {
 public:
  CliPort(std::ostream& out, std::FILE* progress);

  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ShowBasicInfo() override;
  void RaiseBasicInfo() override {}
  void CloseBasicInfo() override {}
  void Repaint() override;
  void SetPointer(MousePointer) override {}
  bool OpenInViewer(const std::string&) override { return false; }
  void EndProgram() override {}

  void Attach(const RunState* state) { state_ = state; }
  // Whether a message with this title was shown.
  bool Showed(const std::string& title) const;
  // Ends the progress line, if one is shown.
  void EndProgress();

 private:
  std::ostream& out_;
  std::FILE* progress_;  // null when standard error is not a terminal
  const RunState* state_ = nullptr;
  std::string shownProgress_;
  std::string titles_;
};

}  // namespace varnex::cli
