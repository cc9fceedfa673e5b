#include "app/qt_ui_port.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

#include "app/desktop_open.h"
#include "app/frm_bill.h"
#include "core/app_info.h"

namespace varnex::app {
namespace {

QMessageBox::Icon QtIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                    MessageIcon icon) {
  QMessageBox box(QtIconOf(icon), QString::fromStdString(title.empty() ? kAppTitle : title),
                  QString::fromStdString(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  // A run's hourglass covers the window, not the box the user has to answer.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy)
    QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy)
    QApplication::restoreOverrideCursor();
}

// Only references to the window are stored here: the port is a member of FrmBill and is built
// before the window's other members, so nothing may be called on the window yet.
QtUiPort::QtUiPort(FrmBill& window)
    : presentMessage([&window](const std::string& text, const std::string& title,
                               MessageIcon icon) { ShowMessageBox(&window, text, title, icon); }),
      openViewer(&OpenInTextViewer),
      openFolder(&OpenFolder),
      endProgram(&QCoreApplication::quit),
      monotonicNow(&std::chrono::steady_clock::now),
      window_(window) {}

QtUiPort::~QtUiPort() {
  if (hourglass_)
    QApplication::restoreOverrideCursor();
}

void QtUiPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  // The box is shown over the window as the command left it: the "100%" of a finished run, and
  // every caption set without a repaint request, such as the status line emptied by Extract Data.
  if (pacer_.behind()) {
    PaintNow(monotonicNow());
  } else {
    window_.RepaintNow();
  }
  presentMessage(text, title, icon);
}

void QtUiPort::ShowBasicInfo() {
  window_.OpenBasicInfo();
}

void QtUiPort::RaiseBasicInfo() {
  window_.RaiseBasicInfo();
}

void QtUiPort::CloseBasicInfo() {
  window_.CloseBasicInfo();
}

void QtUiPort::Repaint() {
  const auto now = monotonicNow();
  if (!pacer_.Request(now))
    return;
  // A run's later repaints paint only what changed (the percentage, the block label): a paint of
  // the whole window takes longer than many blocks, on the thread that writes the output.
  if (!pacer_.paintedInCommand()) {
    PaintNow(now);
    return;
  }
  pacer_.Painted(now);
  window_.RepaintChanged();
}

void QtUiPort::BeginCommand() {
  pacer_.BeginCommand();
}

void QtUiPort::EndCommand() {
  if (pacer_.EndCommand())
    PaintNow(monotonicNow());
}

void QtUiPort::PaintNow(std::chrono::steady_clock::time_point now) {
  pacer_.Painted(now);
  window_.RepaintNow();
}

void QtUiPort::SetPointer(MousePointer pointer) {
  const bool hourglass = pointer == MousePointer::Hourglass;
  // Qt stacks override cursors; skipping a repeated request keeps one push for one restore, here
  // or in the destructor.
  if (hourglass == hourglass_)
    return;
  hourglass_ = hourglass;
  if (hourglass) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool QtUiPort::OpenInViewer(const std::string& path) {
  return openViewer(path);
}

void QtUiPort::EndProgram() {
  endProgram();
}

}  // namespace varnex::app
