// RecordingPort: a UiPort for tests that records every call, and a clock that tests set.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/run_state.h"
#include "core/ui_port.h"

namespace varnex::testing {

struct Message {
  std::string text;
  std::string title;
  MessageIcon icon = MessageIcon::None;
  bool operator==(const Message&) const = default;
};

void PrintTo(const Message& message, std::ostream* os);

// The warning a detail run ends with when it met no end-of-data record, and a TAXIL report
// without its end marker.
Message NoEndOfDataWarning(const std::string& inputPath);
Message NoEndMarkerWarning(const std::string& inputPath);

class RecordingPort : public UiPort {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ShowBasicInfo() override;
  void RaiseBasicInfo() override { ++raises; }
  void CloseBasicInfo() override { ++closes; }
  void Repaint() override;
  void SetPointer(MousePointer pointer) override { pointers.push_back(pointer); }
  bool OpenInViewer(const std::string& path) override;
  void EndProgram() override { ++ends; }

  // The run state whose window values Repaint and ShowBasicInfo record; set by the fixture.
  const RunState* state = nullptr;

  std::vector<Message> messages;
  std::vector<std::array<std::string, kBasicInfoRows>> dialogsShown;
  int raises = 0;
  int closes = 0;
  int ends = 0;
  std::vector<MousePointer> pointers;
  std::vector<std::string> viewerPaths;
  bool viewerStarts = true;
  // At every repaint: lblRpt, lblrcd and lblProgress joined by " | ".
  std::vector<std::string> repaints;
};

class FixedClock : public Clock {
 public:
  TimeOfDay Now() const override { return now; }
  CalendarDate Today() const override { return today; }
  std::chrono::steady_clock::time_point Monotonic() const override { return monotonic; }

  TimeOfDay now{10, 15, 30};
  CalendarDate today{2005, 10, 9};
  std::chrono::steady_clock::time_point monotonic{};
};

// A run state with a recording port and a fixed clock, after the main window's load step.
struct TestBench {
  TestBench();
  RecordingPort port;
  FixedClock clock;
  RunState state{port, clock};
};

}  // namespace varnex::testing
