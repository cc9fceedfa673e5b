// UiPort: the few things the commands ask of the platform. It is the only way out of the
// core: the Qt window implements it with widgets, varnex-cli prints what a window would show,
// and the tests record every call.
#pragma once

#include <string>

namespace varnex {

// Exclamation marks a warning: the command ran to its end, but its result needs a look.
enum class MessageIcon { None, Critical, Information, Exclamation };
enum class MousePointer { Default, Hourglass };

class UiPort {
 public:
  virtual ~UiPort() = default;

  // A blocking message box with one OK button. An empty title means the box has no title of
  // its own and shows the application's title, "Varnex".
  virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;

  // Opens the Basic Information dialog, not modal, showing the six values that the caller has
  // just put into WindowValues::basicInfo. Called only while the dialog is closed.
  virtual void ShowBasicInfo() = 0;
  // Brings the open dialog to the front; its values stay as they are.
  virtual void RaiseBasicInfo() = 0;
  // Closes the dialog.
  virtual void CloseBasicInfo() = 0;

  // Repaints the main window at once from WindowValues.
  virtual void Repaint() = 0;
  virtual void SetPointer(MousePointer pointer) = 0;

  // Opens the report in the desktop's viewer for plain text without waiting for it. The path is
  // handed over as one argument, never through a shell. Returns false when no viewer started.
  virtual bool OpenInViewer(const std::string& path) = 0;

  // Ends the program; open files are closed by the caller before.
  virtual void EndProgram() = 0;
};

}  // namespace varnex
