// varnex.exe: the desktop window on Windows. A file given as the first argument (a file dropped
// on varnex.exe in Explorer, or "Open with") opens in the tab of its kind; nothing runs until a
// button is pressed.
#include <windows.h>

#include <shellapi.h>

#include "win/frm_bill_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  varnex::win::FrmBill window;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments != nullptr && count > 1)
    window.OpenFile(arguments[1]);
  ::LocalFree(arguments);
  window.Show();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!window.PreTranslate(message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return 0;
}
