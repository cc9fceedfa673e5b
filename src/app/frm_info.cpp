/*
 * Lays out a fixed-size dialog of caption and value rows above two buttons, and keeps pointers to
 * the value labels so that ShowValues can rewrite their text later. User actions leave only as
 * signals. Nothing here hides the dialog, so it stays up until its owner closes it.
 */
#include "app/frm_info.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/look.h"

namespace varnex::app {

FrmInfo::FrmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("frmInfo");
  setWindowTitle("Basic Information");
  setModal(false);
  setFixedSize(311, 189);

  auto* frame = new QFrame(this);
  frame->setObjectName("Frame1");
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(8, 6, 295, 138);

  for (int row = 0; row < kBasicInfoRows; ++row) {
    // Rows are 21 pixels apart and 20 high: row 0 starts at 8 and row 5 at 113, so the last one
    // ends at 133, inside the frame's 138.
    const int y = 8 + row * 21;
    auto* caption = new QLabel(kBasicInfoCaptions[row], frame);
    caption->setFont(BoldCaptionFont());
    caption->setGeometry(10, y, 124, 20);
    auto* value = new QLabel(frame);
    value->setObjectName(QString("lblBasInfo%1").arg(row));
    value->setGeometry(138, y, 150, 20);
    value->setTextFormat(Qt::PlainText);
    SetTextColour(*value, kDarkBlue);
    lblBasInfo_[row] = value;
  }

  auto* proceed = new QPushButton("&Proceed", this);
  proceed->setObjectName("Command1");
  proceed->setGeometry(48, 152, 96, 28);
  // Push buttons in a QDialog are auto-default; with that off on both, Enter presses neither.
  proceed->setAutoDefault(false);
  auto* abort = new QPushButton("&Abort", this);
  abort->setObjectName("Command2");
  abort->setGeometry(167, 152, 96, 28);
  abort->setAutoDefault(false);
  connect(proceed, &QPushButton::clicked, this, &FrmInfo::proceedClicked);
  connect(abort, &QPushButton::clicked, this, &FrmInfo::abortClicked);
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
