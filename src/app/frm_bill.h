// frmBill: the main window, a view of RunState's WindowValues. User edits write into the
// window values and call the core's change handlers; a click of an option button selects it
// through the core's enabling rules; a command button runs its core command. After every
// command, and when the run asks for a repaint (at most once per kRepaintInterval while a
// command runs, the last request always), the window shows the window values again and is
// redrawn whole.
//
// For the desktop it adds: a file given on the command line or dropped lands in the right
// tab's input box; the buttons and option buttons have mnemonics, Ctrl+O browses on the
// current tab, Ctrl+Q and Ctrl+W close; texts that do not fit their control show whole as a
// tooltip; after an extraction the output location line opens its folder in the file manager.
// The window owns the one RunState of the program, the Qt UI port and the clock.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_pick.h"
#include "app/qt_ui_port.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "core/window_design.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace varnex::app {

class FittedLabel;
class FrmInfo;

// The inner size of the main window, in pixels.
inline constexpr int kClientWidth = design::kClientWidth;
inline constexpr int kClientHeight = design::kClientHeight;

// The pages of the tab control SSTab1.
inline constexpr int kDetailTab = 0;
inline constexpr int kTaxilTab = 1;

class FrmBill final : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs its load step.
  FrmBill();
  ~FrmBill() override;

  RunState& state() { return state_; }
  QtUiPort& port() { return port_; }
  FrmInfo& basicInfoDialog() { return *frmInfo_; }

  // The file-open dialog of both "Browse" buttons; replaceable for tests.
  FilePicker filePicker = &PickFileWithDialog;

  // The window values on the controls.
  void ShowValues();
  // Shows the window values and paints the whole window at once, without taking any input.
  void RepaintNow();
  // The same picture on the screen, for the later repaints of a run: only the controls whose
  // values changed since the last paint are painted again; the whole window is then put on the
  // screen from what is painted, which also mends what a closed dialog or a message box covered.
  void RepaintChanged();
  // The Basic Information dialog, as the UI port is asked for it.
  void OpenBasicInfo();
  void RaiseBasicInfo();
  void CloseBasicInfo();

  // A file named on the command line or dropped on the window: its path, made absolute, goes
  // into the input box of the tab its label belongs to (TAXIL REPORT for a TAXIL label at
  // offset 928, else DETAIL BILLING), and that tab is shown. Nothing runs.
  void OpenFile(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The first local file of a drop is opened as OpenFile does; nothing is taken during a run.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The click on the output location line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Finds the design's controls on the pages and connects them to the window values, their
  // change handlers and their commands.
  void BindControls();
  void BindControl(design::Page page, const design::Control& control);
  void BindButton(design::Page page, QPushButton& button, design::Command command);
  void CreateShortcuts();
  template <typename Widget>
  Widget* Find(const QString& name) {
    return findChild<Widget*>(name);
  }

  using TextHandler = void (*)(RunState&, const std::string&);
  // A user's edit of `edit` goes into the window value the design gives it, then to its change
  // handler.
  void BindEdit(QLineEdit& edit, const design::Control& control);
  // Runs one command of the core, then shows what it left.
  void Run(const std::function<void(RunState&)>& command);
  void Proceed();
  void GenerateReport();
  // The status line and the block label share the second row of the Report frame.
  void LayOutStatusRow();
  // The output location line links to the folder of the last extraction, or to nothing.
  void LinkOutputFolder(const QString& folder);
  void OpenOutputFolder();
  void Browse(QLineEdit& box, std::string_view filterList);
  void OnRecordsEdited(const QString& text);
  // Cancel: ends the program at once with every file closed.
  void EndNow();

  QtUiPort port_;
  SystemClock clock_;
  RunState state_;
  // True while ShowValues puts the window values on the controls: their change signals are
  // the program's own then, not the user's edits.
  bool showing_ = false;
  // The folder the output location line opens; empty before an extraction.
  QString outputFolder_;

  QTabWidget* tabs_ = nullptr;
  std::array<QRadioButton*, kRadCount> rad_{};
  std::array<QCheckBox*, kFieldCount + 1> optData_{};
  std::array<QCheckBox*, kTaxilColumnCount> taxilColumns_{};
  QLineEdit* txtIPF_ = nullptr;
  QLabel* lblSOPF_ = nullptr;
  QLineEdit* txtSingFile_ = nullptr;
  QLabel* lblCombo_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QLabel* lblCgID_ = nullptr;
  QLineEdit* txtCgID_ = nullptr;
  QLabel* lblCdID_ = nullptr;
  QLineEdit* txtCdID_ = nullptr;
  QLabel* lblRec_ = nullptr;
  QLineEdit* txtRec_ = nullptr;
  FittedLabel* lbldir_ = nullptr;
  FittedLabel* lblRpt_ = nullptr;
  FittedLabel* lblrcd_ = nullptr;
  QLabel* lblProgress_ = nullptr;
  QLineEdit* txtIPF1_ = nullptr;
  QLineEdit* txtOPF1_ = nullptr;
  FittedLabel* lblRpt1_ = nullptr;
  QPushButton* cmdVRF1_ = nullptr;
  QLabel* lblVer_ = nullptr;
  FrmInfo* frmInfo_ = nullptr;
};

// Places a top-level window in the middle of its screen.
void CentreOnScreen(QWidget& window);

}  // namespace varnex::app
