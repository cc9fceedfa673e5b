// QtUiPort: the UI port of the desktop window. Message boxes are QMessageBox with one OK
// button; the Basic Information dialog, the repaints and the pointer are the main window's.
// The message presenter, the viewer and the end of the program are replaceable, so that tests
// answer message boxes in advance and keep the program running.
//
// The repaints of a run are paced by RepaintPacer (core/repaint_pacer.h): a command's first paints
// the whole window, its later ones only what changed (FrmBill::RepaintChanged); before a message
// box opens the window shows every caption the command set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/repaint_pacer.h"
#include "core/ui_port.h"

class QWidget;

namespace varnex::app {

class FrmBill;

// A blocking QMessageBox with one OK button: the exact text, the title (the application's
// title "Varnex" when `title` is empty) and the icon, over `parent`.
void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                    MessageIcon icon);

class QtUiPort final : public UiPort {
 public:
  using MessagePresenter =
      std::function<void(const std::string& text, const std::string& title, MessageIcon icon)>;
  using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit QtUiPort(FrmBill& window);
  QtUiPort(const QtUiPort&) = delete;
  QtUiPort& operator=(const QtUiPort&) = delete;
  ~QtUiPort() override;

  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ShowBasicInfo() override;
  void RaiseBasicInfo() override;
  void CloseBasicInfo() override;
  void Repaint() override;
  void SetPointer(MousePointer pointer) override;
  bool OpenInViewer(const std::string& path) override;
  void EndProgram() override;

  // ShowMessageBox over the main window, unless replaced.
  MessagePresenter presentMessage;
  // The desktop's programs for a report and for a folder (app/desktop_open.h), unless replaced:
  // each returns false when nothing could be started.
  std::function<bool(const std::string& path)> openViewer;
  std::function<bool(const std::string& path)> openFolder;
  // Quits the application's event loop, unless replaced.
  std::function<void()> endProgram;
  // The clock that spaces the repaints: steady_clock, unless replaced.
  MonotonicClock monotonicNow;

  // A command of the window starts: its first repaint request paints at once, the later ones
  // at most once per kRepaintInterval. Outside a command every request paints at once.
  void BeginCommand();
  // The command has returned: what its last requests left behind is painted now.
  void EndCommand();
  // Whether a command of the window runs.
  bool inCommand() const { return pacer_.inCommand(); }
  // How many times repaint requests were really painted.
  std::int64_t paintCount() const { return pacer_.paintCount(); }

 private:
  void PaintNow(std::chrono::steady_clock::time_point now);

  FrmBill& window_;
  bool hourglass_ = false;
  RepaintPacer pacer_;
};

}  // namespace varnex::app
