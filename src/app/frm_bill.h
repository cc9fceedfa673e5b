#pragma once

class QApplication;

namespace varnex::app {

int RunMainWindow(QApplication& application);

}  // namespace varnex::app
