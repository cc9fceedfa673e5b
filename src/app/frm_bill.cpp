/*
 * Ties the designed controls on the tab pages to the window values in state_ and moves input and
 * results between them. An edit travels from a control's signal into state_.window and, where the
 * design names one, on to a core handler. A core command goes through Run, which brackets it with
 * the port's begin and end calls and then copies the values back with ShowValues. While that copy
 * runs, showing_ makes the edit handlers ignore the signals it causes. The pages must exist before
 * BindControls looks controls up by name, and the binding must be done before the first
 * ShowValues, which dereferences the pointers.
 */
#include "app/frm_bill.h"

#include <QApplication>
#include <QBackingStore>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>

#include "app/app_icon.h"
#include "app/design_controls.h"
#include "app/fitted_text.h"
#include "app/frm_info.h"
#include "app/look.h"
#include "app/records_edit.h"
#include "core/outcome.h"
#include "core/taxil_record_layout.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "label/file_label.h"
#include "taxil/taxil_report.h"

namespace varnex::app {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Writes only a differing text, because setText moves the cursor to the end and clears the
// selection and undo history even when the text is the same.
void SetLineText(QLineEdit& edit, const std::string& text) {
  const QString shown = Text(text);
  if (edit.text() != shown)
    edit.setText(shown);
}

void SetCheck(QCheckBox& box, CheckState state) {
  const Qt::CheckState shown = state == CheckState::Checked  ? Qt::Checked
                               : state == CheckState::Greyed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
  if (box.checkState() != shown)
    box.setCheckState(shown);
}

// Takes an int because QCheckBox::stateChanged delivers one; it is the inverse of the mapping in
// SetCheck.
CheckState CheckOf(int qtState) {
  return qtState == Qt::Checked            ? CheckState::Checked
         : qtState == Qt::PartiallyChecked ? CheckState::Greyed
                                           : CheckState::Unchecked;
}

// The first local file among the dragged items, folders left out; empty when there is none.
QString FirstLocalFile(const QMimeData* data) {
  if (data == nullptr)
    return QString();
  for (const QUrl& url : data->urls()) {
    // A web link or a folder is skipped without ending the search, so a drag of a folder followed
    // by a file yields the file.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
      return url.toLocalFile();
  }
  return QString();
}

QString AbsolutePathOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath();
}

}  // namespace

// Members are initialised in the order the header declares them, so port_ and clock_ must stay
// declared before state_, which is built from both. CustomizeWindowHint drops the default title
// bar hints, leaving the title, system menu and close button listed here.
FrmBill::FrmBill()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      port_(*this),
      state_(port_, clock_) {
  setObjectName("frmBill");
  setFont(StandardFont());
  setWindowIcon(AppIcon());
  setFixedSize(kClientWidth, kClientHeight);
  setAcceptDrops(true);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(design::kTabName);
  const design::Rect tab = design::kTabPlace;
  tabs_->setGeometry(tab.x, tab.y, tab.width, tab.height);
  // Tab indexes follow the order of this list: DetailBilling must stay first and TaxilReport
  // second to match kDetailTab and kTaxilTab.
  for (const design::Page page :
       {design::Page::DetailBilling, design::Page::TaxilReport, design::Page::About}) {
    const auto number = static_cast<std::size_t>(page);
    // Created without a parent; addTab hands the page to the tab control, which then owns it and
    // makes its controls reachable by findChild from this window.
    auto* widget = new QWidget;
    widget->setObjectName(design::kPageNames[number]);
    CreateControls(page, *widget);
    tabs_->addTab(widget, design::kPageCaptions[number]);
  }
  tabs_->setCurrentIndex(kDetailTab);
  BindControls();

  frmInfo_ = new FrmInfo(this);
  frmInfo_->setWindowIcon(windowIcon());
  connect(frmInfo_, &FrmInfo::proceedClicked, this, &FrmBill::Proceed);
  connect(frmInfo_, &FrmInfo::abortClicked, this, [this] { Run(&Modmain::AbortBasicInformation); });

  CreateShortcuts();
  // QLabel has no click signal, so eventFilter watches this label for the mouse release.
  lbldir_->installEventFilter(this);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    ShowWholeTextWhenCut(*edit);
    edit->installEventFilter(this);  // a dropped file is the window's, dropped text the box's
  }

  ShowValues();  // as designed
  LoadMainWindow(state_);
  ShowValues();
}

FrmBill::~FrmBill() = default;

void FrmBill::BindControls() {
  for (int index = 0; index < kRadCount; index += 2) {
    // Each pair is a group of its own, so the four pairs select independently.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const int k : {index, index + 1}) {
      rad_[k] = Find<QRadioButton>(QString("rad%1").arg(k));
      group->addButton(rad_[k], k);
      connect(rad_[k], &QRadioButton::toggled, this, [this, k](bool on) {
        // Both buttons of a pair emit toggled. A click on rad1 while rad0 is on sends "off" for k
        // = 0 and "on" for k = 1, and only the latter selects an option.
        if (showing_ || !on)
          return;
        SelectOption(state_.window, k);
        ShowValues();
      });
    }
  }
  for (const design::Page page : {design::Page::DetailBilling, design::Page::TaxilReport}) {
    for (const design::Control& control : design::ControlsOf(page))
      BindControl(page, control);
  }
  // These names must match the design's: a failed lookup gives null, which the layout call below
  // or ShowValues would dereference.
  lblSOPF_ = Find<QLabel>("lblSOPF");
  lblCombo_ = Find<QLabel>("lblCombo");
  combo1_ = Find<QComboBox>("Combo1");
  lblCgID_ = Find<QLabel>("lblCgID");
  lblCdID_ = Find<QLabel>("lblCdID");
  lblRec_ = Find<QLabel>("lblRec");
  lbldir_ = Find<FittedLabel>("lbldir");
  lblRpt_ = Find<FittedLabel>("lblRpt");
  lblrcd_ = Find<FittedLabel>("lblrcd");
  lblProgress_ = Find<QLabel>("lblProgress");
  lblRpt1_ = Find<FittedLabel>("lblRpt1");
  cmdVRF1_ = Find<QPushButton>("cmdVRF1");
  lblVer_ = Find<QLabel>("lblVer");
  LayOutStatusRow();
  connect(combo1_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!showing_)
      state_.window.combo1 = text.toStdString();
  });
}

void FrmBill::BindControl(design::Page page, const design::Control& control) {
  const QString name = control.name;
  switch (control.kind) {
    case design::Kind::CheckBox: {
      auto* box = Find<QCheckBox>(name);
      const int index = control.index;
      const bool field = page == design::Page::DetailBilling;
      (field ? optData_[index] : taxilColumns_[index]) = box;
      connect(box, &QCheckBox::stateChanged, this, [this, field, index](int checked) {
        if (showing_)
          return;
        (field ? state_.window.optData[index] : state_.window.taxilColumns[index]) =
            CheckOf(checked);
      });
      break;
    }
    case design::Kind::Edit:
      BindEdit(*Find<QLineEdit>(name), control);
      break;
    // The records box has a handler of its own because its edits need ShowValues afterwards, which
    // the slot made by BindEdit does not call.
    case design::Kind::RecordsEdit:
      txtRec_ = Find<QLineEdit>(name);
      connect(txtRec_, &QLineEdit::textChanged, this, &FrmBill::OnRecordsEdited);
      break;
    case design::Kind::Button:
      BindButton(page, *Find<QPushButton>(name), control.command);
      break;
    default:
      break;
  }
}

void FrmBill::BindButton(design::Page page, QPushButton& button, design::Command command) {
  std::function<void()> action;
  switch (command) {
    case design::Command::ExtractData:
      action = [this] { Run(&Modmain::ClickExtractData); };
      break;
    case design::Command::EndProgram:
      action = [this] { EndNow(); };
      break;
    case design::Command::Browse:
      // The lambdas read txtIPF_ and txtIPF1_ when the button is clicked, not now, so a button may
      // be bound before its edit box. The two lambdas have different types, hence the explicit
      // std::function that gives the conditional one type.
      action = page == design::Page::DetailBilling
                   ? std::function<void()>([this] { Browse(*txtIPF_, kDetailInputFilter); })
                   : std::function<void()>([this] { Browse(*txtIPF1_, kTaxilInputFilter); });
      break;
    case design::Command::GenerateReport:
      action = [this] { GenerateReport(); };
      break;
    case design::Command::ViewReportFile:
      action = [this] { Run(&ModTaxil::ViewReportFile); };
      break;
    default:
      return;
  }
  connect(&button, &QPushButton::clicked, this, action);
}

void FrmBill::ShowValues() {
  const WindowValues& window = state_.window;
  // This is a flag, not a count: a nested ShowValues would clear it while the outer one was still
  // writing, and the remaining changes would pass for user edits.
  showing_ = true;

  setWindowTitle(Text(window.caption));
  for (int pair = 0; pair < kRadCount; pair += 2) {
    QButtonGroup* group = rad_[pair]->group();
    if (window.rad[pair] || window.rad[pair + 1]) {
      // Checking one button unchecks its partner through the exclusive group. Should both values
      // of a pair be set, the first wins.
      rad_[window.rad[pair] ? pair : pair + 1]->setChecked(true);
    } else {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // while the pair is cleared and then restored.
      group->setExclusive(false);
      rad_[pair]->setChecked(false);
      rad_[pair + 1]->setChecked(false);
      group->setExclusive(true);
    }
  }
  // Fields count from 1, which is why optData_ has kFieldCount + 1 slots and slot 0 is left out
  // here; the TAXIL columns count from 0.
  for (int index = 1; index <= kFieldCount; ++index)
    SetCheck(*optData_[index], window.optData[index]);
  for (int c = 0; c < kTaxilColumnCount; ++c)
    SetCheck(*taxilColumns_[c], window.taxilColumns[c]);

  SetLineText(*txtIPF_, window.txtIPF);
  SetLineText(*txtSingFile_, window.txtSingFile);
  SetLineText(*txtCgID_, window.txtCgID);
  SetLineText(*txtCdID_, window.txtCdID);
  SetLineText(*txtRec_, window.txtRec);
  if (combo1_->currentText() != Text(window.combo1))
    combo1_->setEditText(Text(window.combo1));
  SetLineText(*txtIPF1_, window.txtIPF1);
  SetLineText(*txtOPF1_, window.txtOPF1);

  txtSingFile_->setEnabled(window.txtSingFileEnabled);
  lblSOPF_->setEnabled(window.txtSingFileEnabled);
  rad_[kRadByDate]->setEnabled(window.fileChangeEnabled);
  rad_[kRadByCount]->setEnabled(window.fileChangeEnabled);
  combo1_->setEnabled(window.combo1Enabled);
  lblCombo_->setEnabled(window.combo1Enabled);
  txtRec_->setEnabled(window.txtRecEnabled);
  lblRec_->setEnabled(window.txtRecEnabled);
  for (QWidget* filter : {static_cast<QWidget*>(lblCgID_), static_cast<QWidget*>(lblCdID_),
                          static_cast<QWidget*>(txtCgID_), static_cast<QWidget*>(txtCdID_)}) {
    filter->setEnabled(window.filtersEnabled);
  }
  cmdVRF1_->setEnabled(window.cmdVRF1Enabled);

  // A label given its own text again is not redrawn. The status row's labels take their
  // tooltips when the row is laid out for their new texts.
  lbldir_->SetWholeText(Text(window.lbldir));
  lblRpt_->setText(Text(window.lblRpt));
  lblrcd_->setText(Text(window.lblrcd));
  lblRpt1_->SetWholeText(Text(window.lblRpt1));
  LayOutStatusRow();
  lblProgress_->setText(Text(window.lblProgress));
  lblVer_->setText(Text(window.lblVer));

  port_.SetPointer(window.pointer);
  showing_ = false;
}

void FrmBill::RepaintNow() {
  ShowValues();
  // The whole window: during a run the window system's requests to redraw what a closed dialog
  // or a message box covered are not taken, and a desktop that does not composite would keep
  // their picture on the window until the run returns.
  repaint();
}

void FrmBill::RepaintChanged() {
  ShowValues();
  // The controls ShowValues changed are marked for painting; the update request paints them now.
  QEvent paintChanged(QEvent::UpdateRequest);
  // sendEvent delivers the event before it returns, so the painting does not wait for the event
  // loop.
  QCoreApplication::sendEvent(this, &paintChanged);
  // Flushing the full rectangle puts already painted, unchanged areas back on the screen too.
  // Either pointer can be null while the window has no native window yet.
  if (QBackingStore* const painted = backingStore();
      painted != nullptr && windowHandle() != nullptr)
    painted->flush(QRegion(rect()), windowHandle());
}

void FrmBill::LayOutStatusRow() {
  const design::StatusRow row =
      design::LayOutStatusRow(lblRpt_->NeededWidth(), lblrcd_->NeededWidth());
  lblRpt_->setGeometry(row.statusLine.x, row.statusLine.y, row.statusLine.width,
                       row.statusLine.height);
  lblrcd_->setGeometry(row.blockLabel.x, row.blockLabel.y, row.blockLabel.width,
                       row.blockLabel.height);
  // The tooltips come after the geometry because whether a text is cut depends on the label's
  // width. The explicit call is needed since a new text in an unchanged rectangle causes no resize
  // event.
  lblRpt_->RefreshToolTip();
  lblrcd_->RefreshToolTip();
}

void FrmBill::OpenFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const bool taxil = varnex::IsTaxilFile(absolute.toStdString());
  tabs_->setCurrentIndex(taxil ? kTaxilTab : kDetailTab);
  QLineEdit& box = taxil ? *txtIPF1_ : *txtIPF_;
  // Setting a box to the text it already holds emits no textChanged, so dropping the same file
  // twice would not reach the handler; it is called directly instead.
  if (box.text() == absolute) {
    OnInputPathChanged(state_, absolute.toStdString());  // the other box may have been changed last
  } else {
    box.setText(absolute);  // its change handler takes the path, as after a pick
  }
}

void FrmBill::dragEnterEvent(QDragEnterEvent* event) {
  if (!port_.inCommand() && !FirstLocalFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void FrmBill::dropEvent(QDropEvent* event) {
  const QString file = FirstLocalFile(event->mimeData());
  // Checked again because eventFilter also forwards drops made over an edit box, and a command may
  // have begun since the drag entered the window.
  if (port_.inCommand() || file.isEmpty())
    return;
  event->acceptProposedAction();
  OpenFile(file);
}

bool FrmBill::eventFilter(QObject* watched, QEvent* event) {
  // The release must be of the left button and inside the label, so pressing on it and letting go
  // elsewhere opens nothing. Without an output folder the event takes its normal course.
  if (watched == lbldir_ && event->type() == QEvent::MouseButtonRelease &&
      !outputFolder_.isEmpty()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        lbldir_->rect().contains(mouse->position().toPoint())) {
      OpenOutputFolder();
      return true;
    }
  }
  const bool dragged = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
  if (dragged || event->type() == QEvent::Drop) {
    // The cast holds for all three event types, since Qt derives the drag enter and drag move
    // events from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    if (qobject_cast<QLineEdit*>(watched) != nullptr &&
        !FirstLocalFile(drop->mimeData()).isEmpty()) {
      if (!dragged) {
        dropEvent(drop);
      } else if (!port_.inCommand()) {
        drop->acceptProposedAction();
      }
      // Consumed even during a command, when it is not accepted: otherwise the edit box could take
      // the file's URL as dropped text. Drags without a local file fall through to the box's own
      // handling.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// outputFolder_ is also the switch for the click in eventFilter, so the cursor, the tooltip note
// and the click are turned on and off together here.
void FrmBill::LinkOutputFolder(const QString& folder) {
  outputFolder_ = folder;
  if (folder.isEmpty()) {
    lbldir_->unsetCursor();
    lbldir_->SetNote(QString());
  } else {
    lbldir_->setCursor(Qt::PointingHandCursor);
    lbldir_->SetNote("Click to open " + folder + " in the file manager");
  }
}

void FrmBill::OpenOutputFolder() {
  const std::string folder = outputFolder_.toStdString();
  if (!port_.openFolder(folder)) {
    port_.ShowMessage(ModTaxil::NoProgramToShowText(folder), "", MessageIcon::Information);
  }
}

void FrmBill::CreateShortcuts() {
  auto* browse = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(browse, &QShortcut::activated, this, [this] {
    const int tab = tabs_->currentIndex();
    // Clicking the button keeps one path for mouse and keyboard, and a disabled button ignores it.
    // The About tab has nothing to browse for.
    if (tab == kDetailTab || tab == kTaxilTab)
      findChild<QPushButton*>(tab == kDetailTab ? "cmdBrowse" : "cmdBrowse1")->click();
  });
  // A QShortcut by default works only while its own window is active, so FrmInfo creates the same
  // two for itself.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }
}

void FrmBill::OpenBasicInfo() {
  frmInfo_->ShowValues(state_.window.basicInfo);
  CentreOnScreen(*frmInfo_);
  // The dialog is not modal, so show() returns at once; the user's answer arrives later through
  // proceedClicked or abortClicked.
  frmInfo_->show();
  frmInfo_->raise();
  frmInfo_->activateWindow();
}

void FrmBill::RaiseBasicInfo() {
  frmInfo_->raise();
  frmInfo_->activateWindow();
}

// Uses hide() rather than close(), because FrmInfo::closeEvent refuses the close and reports it as
// an Abort.
void FrmBill::CloseBasicInfo() {
  frmInfo_->hide();
}

void FrmBill::closeEvent(QCloseEvent* event) {
  // Closing the window ends the program, also while the Basic Information dialog is up.
  Modmain::CloseBasicInformation(state_);
  CloseAllFiles(state_);
  event->accept();
  port_.EndProgram();
}

void FrmBill::BindEdit(QLineEdit& edit, const design::Control& control) {
  // The pointer to member names the string in WindowValues that this box edits. It picks the
  // widget pointer to fill below and is dereferenced at each edit, so it must not be null.
  std::string WindowValues::*value = control.text;
  TextHandler onChange = nullptr;
  if (control.onChange == design::OnChange::InputPath)
    onChange = &OnInputPathChanged;
  else if (control.onChange == design::OnChange::ReportPath)
    onChange = &OnReportPathChanged;
  if (value == &WindowValues::txtIPF)
    txtIPF_ = &edit;
  else if (value == &WindowValues::txtSingFile)
    txtSingFile_ = &edit;
  else if (value == &WindowValues::txtCgID)
    txtCgID_ = &edit;
  else if (value == &WindowValues::txtCdID)
    txtCdID_ = &edit;
  else if (value == &WindowValues::txtIPF1)
    txtIPF1_ = &edit;
  else if (value == &WindowValues::txtOPF1)
    txtOPF1_ = &edit;
  connect(&edit, &QLineEdit::textChanged, this, [this, value, onChange](const QString& text) {
    if (showing_)
      return;
    // The new text is stored before the handler runs, so the handler finds state_ up to date. Its
    // text argument refers to that stored string, not to a copy.
    std::string& held = state_.window.*value;
    held = text.toStdString();
    if (onChange != nullptr)
      onChange(state_, held);
  });
}

// The final ShowValues puts the command's last values on the controls whether or not it asked for
// a repaint itself. Drag and drop consults port_.inCommand() to refuse files during a command.
void FrmBill::Run(const std::function<void(RunState&)>& command) {
  port_.BeginCommand();
  command(state_);
  port_.EndCommand();
  ShowValues();
}

void FrmBill::Proceed() {
  // The window shows the outcome through the run's own messages.
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  // Cleared before the run, so a run that stops early leaves no link to the previous run's folder.
  LinkOutputFolder(QString());
  Run([&outcome](RunState& state) { outcome = Modmain::RunExtraction(state); });
  if (!varnex::RanToItsEnd(outcome))
    return;
  // The folder the run wrote into: the output directory, or the single file's folder.
  LinkOutputFolder(state_.options.multiFile ? Text(state_.outputDir)
                                            : QFileInfo(Text(state_.outputPath)).absolutePath());
}

void FrmBill::GenerateReport() {
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  Run([&outcome](RunState& state) { outcome = ModTaxil::RunTaxilReport(state); });
  // A run that did not reach its end clears the note, so the tooltip does not keep naming an
  // earlier report.
  lblRpt1_->SetNote(varnex::RanToItsEnd(outcome) ? AbsolutePathOf(state_.reportPath) : QString());
}

void FrmBill::Browse(QLineEdit& box, std::string_view filterList) {
  const std::optional<QString> picked = filePicker(this, QtFilterOf(filterList), box.text());
  // A cancelled dialog leaves the box and the window value as they were.
  if (picked)
    box.setText(*picked);  // its change handler takes the path
}

void FrmBill::OnRecordsEdited(const QString& text) {
  if (showing_)
    return;
  state_.window.txtRec = text.toStdString();
  OnRecordsTextChanged(state_);
  // This may rewrite the very box whose signal is being handled; showing_ makes the nested call of
  // this method return at once.
  ShowValues();  // an emptied box shows "0"
}

// Does not go through close(), so closeEvent does not run and its steps are repeated here; a
// change to one has to be matched in the other.
void FrmBill::EndNow() {
  Modmain::CloseBasicInformation(state_);
  CloseAllFiles(state_);
  port_.EndProgram();
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen =
      window.screen() != nullptr ? window.screen() : QApplication::primaryScreen();
  if (screen == nullptr)
    return;
  QRect frame = window.frameGeometry();
  // The available geometry leaves out panels and taskbars. A 400 by 300 frame on an available area
  // of 1920 by 1040 at the origin gets its centre at (959, 519) and its top left corner at (760,
  // 370).
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace varnex::app
