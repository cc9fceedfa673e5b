#include "app/frm_bill.h"

#include <QApplication>

namespace varnex::app {

int RunMainWindow(QApplication&) { return 0; }  // TODO: the window

}  // namespace varnex::app
