// CliPort: the UI port of varnex-cli. Every message box becomes one line "TITLE: TEXT" on its
// stream (standard output, or standard error when the records go to standard output; the
// application's title where the box has none), and the Basic Information dialog prints its six
// rows as "Caption: value" when it opens. Progress goes to standard error, and only when that is
// a terminal: one line, the input being read and its percentage, redrawn at most a few times a
// second and erased before anything else is printed.
//
// With several inputs, the lines of each follow one line naming it, "==> INPUT <==", as head
// prints with several files; it is printed before the input's first line, so an input that
// shows none has none.
//
// Quiet, only the lines that report a failure, a refusal or a warning are printed, and the lines
// that must be (an interrupt): the messages of an input are held until its command has ended,
// then those behind an outcome other than success are printed, whatever their icon, with the
// warnings and errors (the exclamation and critical icons) of any input. No rows, captions,
// summaries or progress.
//
// Once the reader of standard output has gone (kBrokenPipeSignal), nothing more is printed.
#pragma once

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/outcome.h"
#include "core/run_state.h"
#include "core/ui_port.h"

namespace varnex::cli {

// `text` as one line of output: the bytes 00-1F and 7F as \xHH (uppercase), every other byte as
// it is, a backslash too, so that no path or text can start a line of its own.
std::string OneLine(const std::string& text);
// The same written to `out` as it goes, making no string.
void WriteOneLine(std::ostream& out, std::string_view text);

// The line of a command that ran out of memory, written as it is: there may be no memory to
// make a string.
inline constexpr const char* kOutOfMemoryLine = "ERROR: out of memory\n";

class CliPort : public UiPort {
 public:
  // `progress` is null when standard error is not a terminal: no progress is shown then.
  CliPort(std::ostream& out, std::FILE* progress, const Clock& clock);

  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ShowBasicInfo() override;
  void RaiseBasicInfo() override {}
  void CloseBasicInfo() override {}
  void Repaint() override;
  void SetPointer(MousePointer) override {}
  bool OpenInViewer(const std::string&) override { return false; }
  void EndProgram() override {}

  // Only the lines of failures, refusals and warnings from now on.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }
  // Whether each input's lines follow a line naming it: the command has several inputs.
  void NameInputs(bool name) { nameInputs_ = name; }
  bool namesInputs() const { return nameInputs_; }
  const Clock& clock() const { return clock_; }
  // The run state whose rows and percentage are shown; null between inputs.
  void Attach(const RunState* state) { state_ = state; }
  // Starts the next input of a batch, `input` as typed; ends it with how its command ended.
  void StartInput(const std::string& input);
  void EndInput(Outcome outcome);
  // Prints one line of the command's own, after erasing the progress line: a line that is
  // always printed (PrintLine), or one of the command's account of a run (captions, summary and
  // totals lines), which a quiet command leaves out.
  void PrintLine(const std::string& line);
  void PrintAccountLine(const std::string& line);
  // "ERROR: out of memory", printed without making a string.
  void PrintOutOfMemory();
  // Lines another port kept (an input converted at once with others), printed as they are.
  void PrintKept(std::string_view lines);
  // "D of N inputs done" as the progress line, while several inputs are converted at once.
  void ShowInputsDone(std::size_t done, std::size_t all);
  // Erases the progress line, if one is shown.
  void EndProgress();

 private:
  // The least time between two redraws of the progress line.
  static constexpr std::chrono::milliseconds kProgressInterval{250};

  // A message line of a quiet input, until its command has ended.
  struct HeldMessage {
    std::string line;
    MessageIcon icon;
  };

  // Whether lines are printed at all: not once the reader of standard output has gone.
  static bool Printing();
  // The progress line erased, and the line that names the input before its first line.
  void BeforeLine();
  bool ShowsProgress() const { return progress_ != nullptr && !quiet_; }

  std::ostream& out_;
  std::FILE* progress_;
  const Clock& clock_;
  const RunState* state_ = nullptr;
  bool quiet_ = false;
  bool nameInputs_ = false;
  bool inInput_ = false;
  std::string inputLine_;  // "==> INPUT <==" until it is printed
  std::vector<HeldMessage> held_;
  std::string shownProgress_;
  std::chrono::steady_clock::time_point shownAt_{};
};

}  // namespace varnex::cli
