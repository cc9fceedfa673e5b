/*
 * Carries out the program's UI requests on a Win32 window. Repaint requests and the ends of
 * commands go to the pacer, and PaintNow runs only when it answers yes. A message box skips that
 * question: the window is repainted first, then presentMessage is called, so a replaced presenter
 * still gets the repaint.
 */
#include "win/win_ui_port.h"

#include "core/app_info.h"
#include "win/frm_bill_win.h"
#include "win/win_text.h"

namespace varnex::win {

UINT MessageBoxIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return MB_ICONERROR;
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
    case MessageIcon::Exclamation:
      return MB_ICONWARNING;
    case MessageIcon::None:
      break;
  }
  return 0;
}

void ShowMessageBox(HWND owner, const std::string& text, const std::string& title,
                    MessageIcon icon) {
  ::MessageBoxW(owner, Wide(text).c_str(), Wide(title.empty() ? kAppTitle : title).c_str(),
                MB_OK | MessageBoxIconOf(icon));
}

// The default presenter and window_ both hold a reference to the window, so it must outlive the
// port.
WinUiPort::WinUiPort(FrmBill& window)
    : presentMessage(
          [&window](const std::string& text, const std::string& title, MessageIcon icon) {
            // The box blocks both windows, as the toolkit's boxes do: the Basic Information dialog
            // is a window of its own that the box's owner does not cover.
            const HWND dialog = window.basicInfoWindow();
            // A dialog that is already disabled stays so after the box: only what this call
            // disabled is enabled again.
            const bool dialogEnabled = dialog != nullptr && ::IsWindowEnabled(dialog);
            if (dialogEnabled)
              ::EnableWindow(dialog, FALSE);
            ShowMessageBox(window.hwnd(), text, title, icon);
            if (dialogEnabled)
              ::EnableWindow(dialog, TRUE);
          }),
      startProgram(&StartProgram),
      endProgram([] { ::PostQuitMessage(0); }),
      monotonicNow(&std::chrono::steady_clock::now),
      window_(window) {}

void WinUiPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  // The box is shown over the window as the command left it.
  if (pacer_.behind()) {
    PaintNow(monotonicNow());
  } else {
    // This repaint bypasses PaintNow, so the pacer is not told of it.
    window_.RepaintNow();
  }
  presentMessage(text, title, icon);
}

void WinUiPort::ShowBasicInfo() {
  window_.OpenBasicInfo();
}

void WinUiPort::RaiseBasicInfo() {
  window_.RaiseBasicInfo();
}

void WinUiPort::CloseBasicInfo() {
  window_.CloseBasicInfo();
}

void WinUiPort::Repaint() {
  // One clock reading serves both the pacer's decision and its record of the paint.
  const auto now = monotonicNow();
  if (pacer_.Request(now))
    PaintNow(now);
}

void WinUiPort::BeginCommand() {
  pacer_.BeginCommand();
}

void WinUiPort::EndCommand() {
  if (pacer_.EndCommand())
    PaintNow(monotonicNow());
}

void WinUiPort::PaintNow(std::chrono::steady_clock::time_point now) {
  // The pacer gets a time read before the painting, not after it.
  pacer_.Painted(now);
  window_.RepaintNow();
}

void WinUiPort::SetPointer(MousePointer pointer) {
  // SetCursor lasts only until the next WM_SETCURSOR changes the cursor, so the choice is also
  // kept for hourglass().
  hourglass_ = pointer == MousePointer::Hourglass;
  ::SetCursor(::LoadCursorW(nullptr, hourglass_ ? IDC_WAIT : IDC_ARROW));
}

bool WinUiPort::OpenInViewer(const std::string& path) {
  return OpenInReportViewer(startProgram, Wide(path));
}

void WinUiPort::EndProgram() {
  endProgram();
}

}  // namespace varnex::win
