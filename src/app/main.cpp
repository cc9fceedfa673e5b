// varnex: the desktop window. Its command line is read before the toolkit looks for a display,
// so that --help and --version work anywhere, and a start without one says so.
#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv) {
  if (const std::optional<int> ended = varnex::app::StartWithoutDisplay(argc, argv))
    return *ended;
  QApplication application(argc, argv);
  return varnex::app::RunMainWindow(application);
}
