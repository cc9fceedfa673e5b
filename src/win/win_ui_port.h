// WinUiPort: the UI port of the Win32 window. Message boxes are MessageBoxW owned by the main
// window, with the exact text, title and icon; the Basic Information dialog, the repaints and
// the pointer are the window's; View Report File starts a viewer by its path (program_start.h).
// The message presenter, the program starter and the end of the program are replaceable, so
// that tests answer message boxes in advance, see what would be started and keep running. The
// repaints of a run are paced by RepaintPacer.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/repaint_pacer.h"
#include "core/ui_port.h"
#include "win/program_start.h"

namespace varnex::win {

class FrmBill;

// A blocking MessageBoxW with one OK button over `owner`: the exact text, the title (the
// application's title "Varnex" when `title` is empty) and the icon.
void ShowMessageBox(HWND owner, const std::string& text, const std::string& title,
                    MessageIcon icon);
// The MB_ICON... flag of an icon; 0 for none.
UINT MessageBoxIconOf(MessageIcon icon);

class WinUiPort final : public UiPort {
 public:
  using MessagePresenter =
      std::function<void(const std::string& text, const std::string& title, MessageIcon icon)>;

  explicit WinUiPort(FrmBill& window);
  WinUiPort(const WinUiPort&) = delete;
  WinUiPort& operator=(const WinUiPort&) = delete;

  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ShowBasicInfo() override;
  void RaiseBasicInfo() override;
  void CloseBasicInfo() override;
  void Repaint() override;
  void SetPointer(MousePointer pointer) override;
  bool OpenInViewer(const std::string& path) override;
  void EndProgram() override;

  // ShowMessageBox over the main window, the dialog disabled while the box is up, unless
  // replaced.
  MessagePresenter presentMessage;
  // StartProgram, unless replaced: the viewer of a report and Explorer for a folder.
  ProgramStarter startProgram;
  // Ends the message loop (PostQuitMessage), unless replaced.
  std::function<void()> endProgram;
  // The clock that spaces the repaints: steady_clock, unless replaced.
  std::function<std::chrono::steady_clock::time_point()> monotonicNow;

  void BeginCommand();
  void EndCommand();
  bool inCommand() const { return pacer_.inCommand(); }
  std::int64_t paintCount() const { return pacer_.paintCount(); }
  bool hourglass() const { return hourglass_; }

 private:
  void PaintNow(std::chrono::steady_clock::time_point now);

  FrmBill& window_;
  bool hourglass_ = false;
  RepaintPacer pacer_;
};

}  // namespace varnex::win
