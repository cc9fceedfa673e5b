// QtUiPort: the UI port of the desktop window. Message boxes are QMessageBox with one OK
// button; the Basic Information dialog, the repaints and the pointer are the main window's.
// The message presenter, the viewer and the end of the program are replaceable, so that tests
// answer message boxes in advance and keep the program running.
#pragma once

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

class QtUiPort final : public UiPort {
 public:
  using MessagePresenter =
      std::function<void(const std::string& text, const std::string& title, MessageIcon icon)>;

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
  // OpenInTextViewer, unless replaced.
  std::function<bool(const std::string& path)> openViewer;
  // Quits the application's event loop, unless replaced.
  std::function<void()> endProgram;

 private:
  FrmBill& window_;
  bool hourglass_ = false;
};

}  // namespace varnex::app
