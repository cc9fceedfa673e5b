// QtUiPort: the UI port of the desktop window. Message boxes are QMessageBox with one OK
// button; the Basic Information dialog, the repaints and the pointer are the main window's.
// The message presenter, the viewer and the end of the program are replaceable, so that tests
// answer message boxes in advance and keep the program running.
//
// A run asks for a repaint after every block, which on a large file is far more often than a
// display can show. The port paints at most once per kRepaintInterval and lets the requests in
// between only mark the window as behind; whatever is behind is painted when the command
// returns, and before a message box opens the window shows every caption the command set, so
// the latest captions and the final state are always shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ui_port.h"

class QWidget;

namespace varnex::app {

class FrmBill;

// A blocking QMessageBox with one OK button: the exact text, the title (the application's
// title "Varnex" when `title` is empty) and the icon, over `parent`.
void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                    MessageIcon icon);

// The shortest time between two repaints of a run, about one frame of a display.
inline constexpr std::chrono::milliseconds kRepaintInterval{20};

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
  bool inCommand() const { return inCommand_; }
  // How many times repaint requests were really painted.
  std::int64_t paintCount() const { return paintCount_; }

 private:
  // Paints what the repaint requests since the last paint left behind, if any.
  void Flush();
  void PaintNow(std::chrono::steady_clock::time_point now);

  FrmBill& window_;
  bool hourglass_ = false;
  // True when a repaint request was not painted yet.
  bool behind_ = false;
  bool inCommand_ = false;
  // False until the current command has painted once.
  bool paintedInCommand_ = false;
  std::chrono::steady_clock::time_point lastPaint_{};
  std::int64_t paintCount_ = 0;
};

}  // namespace varnex::app
