// Program start: the main window, centred, until it is closed or a "Cancel" is pressed.
// `varnex FILE` opens the window with FILE in the input box of its tab (FrmBill::OpenFile).
//
// With VARNEX_SCREENSHOTS set to a folder, the window instead takes a picture of each tab
// and of the Basic Information dialog into that folder and ends (scripts/screenshots). The
// optional VARNEX_SCREENSHOT_DETAIL and VARNEX_SCREENSHOT_TAXIL name the input files it
// works on first, so the pictures show a finished extraction and report; with a FILE it first
// takes the window as that file opened it.
#pragma once

#include <optional>

class QApplication;

namespace varnex::app {

// Before the window: the command line read on an application that needs no display, so that
// --help and --version print and end the program anywhere, and the display looked for. The exit
// status when the program ends here: without a display, one line on standard error says so, 1.
std::optional<int> StartWithoutDisplay(int argc, char** argv);

int RunMainWindow(QApplication& application);

}  // namespace varnex::app
