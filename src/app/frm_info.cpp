#include "app/frm_info.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "app/design_controls.h"

namespace varnex::app {

FrmInfo::FrmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(design::kBasicInfoName);
  setWindowTitle(design::kBasicInfoCaption);
  setModal(false);
  setFixedSize(design::kBasicInfoWidth, design::kBasicInfoHeight);

  CreateControls(design::Page::BasicInformation, *this);
  for (int row = 0; row < kBasicInfoRows; ++row)
    lblBasInfo_[row] = findChild<QLabel*>(QString("lblBasInfo%1").arg(row));
  connect(findChild<QPushButton*>("Command1"), &QPushButton::clicked, this,
          &FrmInfo::proceedClicked);
  connect(findChild<QPushButton*>("Command2"), &QPushButton::clicked, this, &FrmInfo::abortClicked);
  // Ctrl+Q and Ctrl+W close the main window also while this dialog is the active one.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [parent] { parent->close(); });
  }
}

void FrmInfo::ShowValues(const std::array<std::string, kBasicInfoRows>& values) {
  for (int row = 0; row < kBasicInfoRows; ++row) {
    lblBasInfo_[row]->setText(QString::fromStdString(values[row]));
  }
}

void FrmInfo::closeEvent(QCloseEvent* event) {
  // The main window hides the dialog itself; a close from the desktop is the user's Abort.
  event->ignore();
  emit abortClicked();
}

// QDialog calls this for Escape; the base version is not called because it would hide the dialog.
void FrmInfo::reject() {
  emit abortClicked();
}

}  // namespace varnex::app
