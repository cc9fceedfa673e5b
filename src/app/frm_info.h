// frmInfo, "Basic Information": the header of the detail-billing file that Extract Data
// opened, in six rows, with "Proceed" to start the extraction and "Abort" to leave it. The
// dialog is not modal. It only shows its values and reports its buttons; the main window
// decides what they do. The close box and Escape act as "Abort".
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "core/window_values.h"

class QLabel;
class QPushButton;

namespace varnex::app {

class FrmInfo final : public QDialog {
  Q_OBJECT

 public:
  explicit FrmInfo(QWidget* parent);

  // Fills the six value labels (lblBasInfo 0 to 5).
  void ShowValues(const std::array<std::string, kBasicInfoRows>& values);

 signals:
  void proceedClicked();
  void abortClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::array<QLabel*, kBasicInfoRows> lblBasInfo_{};
};

}  // namespace varnex::app
