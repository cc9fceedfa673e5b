/*
 * Builds the main window with its three pages and keeps its controls and the run state in step. A
 * user's edit travels from a control's signal into state_.window; ShowValues carries the state
 * back into the controls, with showing_ set so that the signals this raises are not taken for
 * edits. Commands go through Run, which brackets them with BeginCommand and EndCommand on port_
 * and then shows the new values. The extraction itself starts in Proceed, on the signal of the
 * Basic Information dialog, and a run that reaches its end turns lbldir_ into a link to the output
 * folder.
 */
#include "app/frm_bill.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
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

// Indexed like kTaxilRecordLayout and window.taxilColumns: entry c names the box of column c, and
// SetTabOrder finds the boxes by these names.
constexpr std::array<const char*, kTaxilColumnCount> kTaxilBoxNames = {
    "chkHFT1",  "chkHET1",  "chkCD1",   "chkCT1",   "chkID1",
    "chkCntr1", "chkCntr2", "chkCntr3", "chkCntr4", "chkADInfo",
};

// The rows of the "About" page: caption and value.
struct AboutRow {
  const char* caption;
  // Null marks the row whose text is known only at run time; CreateAboutPage keeps that row's
  // label as lblVer_ and ShowValues fills it.
  const char* value;
};
constexpr const char* kVersionRow = "Version";
constexpr std::array<AboutRow, 7> kAboutRows = {{
    {"Program Name", "Varnex (OCB-283)"},
    {kVersionRow, nullptr},  // lblVer
    {"Programmer", "The Varnex developers"},
    {"Support", "Exchange billing support, Varnex project"},
    {"Copyright", "(C) The Varnex authors. All rights reserved."},
    {"DesCription     ",
     "Post Processing of the Binary File Coppied from OCB System into Formated Text File."},
    {"Date", "9 Oct 2005"},
}};
constexpr const char* kMakerLine = "Made by the Varnex project for the OCB-283 exchange staff";

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// `name` may be null for a label that no code looks up. Plain text keeps markup characters in a
// value from being read as rich text.
QLabel* CreateLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr)
    label->setObjectName(name);
  label->setGeometry(place);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Takes a finished edit rather than creating one, so that a subclass such as RecordsEdit can be
// passed in.
QLineEdit* CreateEdit(QLineEdit* edit, const char* name, const QRect& place) {
  edit->setObjectName(name);
  edit->setGeometry(place);
  return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* name, const char* caption,
                          const QRect& place) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(place);
  button->setAutoDefault(false);
  return button;
}

QGroupBox* CreateFrame(QWidget* parent, const char* name, const char* caption, const QRect& place) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(name);
  frame->setGeometry(place);
  return frame;
}

// A "Report" frame: its caption bold and dark blue, its labels dark blue on the page's ground.
QGroupBox* CreateReportFrame(QWidget* parent, const char* name, const QRect& place) {
  QGroupBox* frame = CreateFrame(parent, name, "Report", place);
  frame->setFont(BoldCaptionFont());
  SetTextColour(*frame, kDarkBlue);
  return frame;
}

// A status label of a "Report" frame; a text wider than the label is elided at `elideMode`.
FittedLabel* CreateReportLabel(QWidget* frame, const char* name, const QRect& place,
                               Qt::TextElideMode elideMode) {
  auto* label = new FittedLabel(frame, elideMode);
  label->setObjectName(name);
  label->setGeometry(place);
  QFont font = StandardFont();
  font.setBold(false);  // the frame's bold caption is not inherited
  label->setFont(font);
  SetTextColour(*label, kDarkBlue);
  return label;
}

// Writes only a differing text. setText moves the cursor to the end and clears the undo history,
// which would disturb a user who is typing when ShowValues runs from OnRecordsEdited.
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

// The inverse of SetCheck, for the int that stateChanged delivers; a value that is neither checked
// nor partially checked counts as unchecked.
CheckState CheckOf(int qtState) {
  return qtState == Qt::Checked            ? CheckState::Checked
         : qtState == Qt::PartiallyChecked ? CheckState::Greyed
                                           : CheckState::Unchecked;
}

// The second row of the detail page's Report frame, from kRowLeft to kRowRight: the status
// line lblRpt keeps its designed width unless its text needs more, and then takes the room it
// needs from the block label lblrcd, which keeps at least kBlockLabelRoom. A status line of any
// sound header fits in what that leaves.
constexpr int kRowLeft = 10;
constexpr int kRowRight = 546;
constexpr int kRowTop = 48;
constexpr int kRowHeight = 20;
constexpr int kRowGap = 2;
constexpr int kStatusLineWidth = 358;
// kStatusLineWidth and kBlockLabelRoom together, 508, must not exceed the 534 units the row has
// for both labels, or the bounds of the clamp in LayOutStatusRow would cross.
constexpr int kBlockLabelRoom = 150;

// The first local file among the dragged items; empty when there is none.
QString FirstLocalFile(const QMimeData* data) {
  if (data == nullptr)
    return QString();
  // Items that are not local files, such as web links, are passed over; of several files only the
  // first is used.
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile())
      return url.toLocalFile();
  }
  return QString();
}

QString AbsolutePathOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath();
}

}  // namespace

// Builds all controls before the first ShowValues, which writes to nearly every one of them
// through the member pointers the Create methods set.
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
  tabs_->setObjectName("SSTab1");
  tabs_->setGeometry(8, 8, kClientWidth - 16, kClientHeight - 16);
  // The order of these calls gives the tab indexes that kDetailTab and kTaxilTab have to match.
  // addTab also takes over the pages, which are created without a parent.
  tabs_->addTab(CreateDetailPage(), "DETAIL BILLING");
  tabs_->addTab(CreateTaxilPage(), "TAXIL REPORT");
  tabs_->addTab(CreateAboutPage(), "About");
  tabs_->setCurrentIndex(kDetailTab);

  frmInfo_ = new FrmInfo(this);
  frmInfo_->setWindowIcon(windowIcon());
  // Proceed wraps its own Run because it has work to do before and after the command; an abort
  // needs only the plain bracket.
  connect(frmInfo_, &FrmInfo::proceedClicked, this, &FrmBill::Proceed);
  connect(frmInfo_, &FrmInfo::abortClicked, this, [this] { Run(&Modmain::AbortBasicInformation); });

  CreateShortcuts();
  SetTabOrder();
  // The label has no click signal, so its mouse release is caught in eventFilter.
  lbldir_->installEventFilter(this);
  // The search is recursive and must come after the pages are in place; it also reaches the line
  // edit inside the editable combo box.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    ShowWholeTextWhenCut(*edit);
    edit->installEventFilter(this);  // a dropped file is the window's, dropped text the box's
  }

  ShowValues();  // as designed
  // LoadMainWindow is handed the state, not the controls, so a second ShowValues brings what it
  // set onto the screen.
  LoadMainWindow(state_);
  ShowValues();
}

FrmBill::~FrmBill() = default;

QWidget* FrmBill::CreateDetailPage() {
  auto* page = new QWidget;
  page->setObjectName("pageDetailBilling");
  CreateDataOptionsFrame(page);
  CreateFilesFrame(page);
  CreateOptionFrames(page);
  CreateDetailReportFrame(page);

  QPushButton* cmdGO = CreateButton(page, "cmdGO", "&Extract Data", QRect(8, 398, 104, 30));
  QPushButton* cmdNO = CreateButton(page, "cmdNO", "&Cancel", QRect(120, 398, 104, 30));
  lblProgress_ = CreateLabel(page, "lblProgress", QString(), QRect(250, 390, 300, 44));
  lblProgress_->setFont(ProgressFont());
  // Runs ClickExtractData only; RunExtraction is called from Proceed, once the dialog has sent
  // proceedClicked.
  connect(cmdGO, &QPushButton::clicked, this, [this] { Run(&Modmain::ClickExtractData); });
  connect(cmdNO, &QPushButton::clicked, this, &FrmBill::EndNow);
  return page;
}

QWidget* FrmBill::CreateDataOptionsFrame(QWidget* page) {
  QGroupBox* frame = CreateFrame(page, "FrameDataOptions", "Data Options", QRect(6, 4, 358, 214));
  // Fields count from 1, in the captions, in optData_ and in window.optData alike; ShowValues and
  // SetTabOrder use the same range.
  for (int index = 1; index <= kFieldCount; ++index) {
    // Nine boxes to a column: index 9 gives column 0, row 8, at (10, 188), and index 10 gives
    // column 1, row 0, at (184, 20).
    const int column = (index - 1) / 9;
    const int row = (index - 1) % 9;
    auto* box = new QCheckBox(Modmain::kFieldCaptions[index], frame);
    box->setObjectName(QString("optData%1").arg(index));
    box->setGeometry(10 + column * 174, 20 + row * 21, 170, 20);
    optData_[index] = box;
    connect(box, &QCheckBox::stateChanged, this, [this, index](int checked) {
      // While ShowValues sets the boxes the state is already the source, so the signal is ignored.
      if (!showing_)
        state_.window.optData[index] = CheckOf(checked);
    });
  }
  return frame;
}

QWidget* FrmBill::CreateFilesFrame(QWidget* page) {
  QGroupBox* frame = CreateFrame(page, "FrameFiles", "Files", QRect(6, 222, 358, 80));
  CreateLabel(frame, nullptr, "Input Binary File Name", QRect(10, 22, 120, 22));
  txtIPF_ = CreateEdit(new QLineEdit(frame), "txtIPF", QRect(132, 22, 156, 22));
  QPushButton* cmdBrowse = CreateButton(frame, "cmdBrowse", "&Browse", QRect(292, 21, 58, 24));
  lblSOPF_ = CreateLabel(frame, "lblSOPF", "O/P Single File Name", QRect(10, 50, 120, 22));
  txtSingFile_ = CreateEdit(new QLineEdit(frame), "txtSingFile", QRect(132, 50, 218, 22));

  // The input path has a handler besides its stored value; the single file name is only stored.
  BindEdit(*txtIPF_, &WindowValues::txtIPF, &OnInputPathChanged);
  BindEdit(*txtSingFile_, &WindowValues::txtSingFile);
  connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(*txtIPF_, kDetailInputFilter); });
  return frame;
}

// Creates the radio buttons firstIndex and firstIndex + 1. firstIndex must be even, as ShowValues
// walks rad_ in steps of two and reads each button's group from the first of a pair.
QRadioButton* FrmBill::CreateOptionPair(QWidget* frame, int firstIndex, const char* firstCaption,
                                        const char* secondCaption, int y) {
  // Each pair is a group of its own, so the four pairs select independently.
  auto* group = new QButtonGroup(frame);
  group->setExclusive(true);
  const std::array<const char*, 2> captions = {firstCaption, secondCaption};
  for (int k = 0; k < 2; ++k) {
    const int index = firstIndex + k;
    auto* button = new QRadioButton(captions[k], frame);
    button->setObjectName(QString("rad%1").arg(index));
    button->setGeometry(8 + k * 84, y, k == 0 ? 82 : 94, 22);
    group->addButton(button, index);
    rad_[index] = button;
    connect(button, &QRadioButton::toggled, this, [this, index](bool on) {
      // A change of choice toggles both buttons of the pair; acting only on the one switched on
      // makes SelectOption run once for each choice.
      if (showing_ || !on)
        return;
      SelectOption(state_.window, index);
      // Shows at once what the choice changed in the window values, such as which controls are
      // enabled.
      ShowValues();
    });
  }
  return rad_[firstIndex];
}

void FrmBill::CreateOptionFrames(QWidget* page) {
  constexpr int kLeft = 370;
  constexpr int kWidth = 188;

  QGroupBox* fileType =
      CreateFrame(page, "FrameFileType", "O/P File Type", QRect(kLeft, 4, kWidth, 48));
  CreateOptionPair(fileType, kRadMultiFile, "&Multi File ", "&Single File ", 18);

  QGroupBox* writeMode =
      CreateFrame(page, "FrameWriteMode", "Data Write Mode", QRect(kLeft, 56, kWidth, 74));
  CreateOptionPair(writeMode, kRadFixedWidth, "&Fixed Width", "&Delimited", 18);
  lblCombo_ = CreateLabel(writeMode, "lblCombo", "Delimiter", QRect(10, 46, 70, 20));
  combo1_ = new QComboBox(writeMode);
  combo1_->setObjectName("Combo1");
  combo1_->setEditable(true);
  // A delimiter typed by the user is kept as the box's text but never added to the list of four.
  combo1_->setInsertPolicy(QComboBox::NoInsert);
  combo1_->addItems({"Comma", "Space", "Tab", "Semicolon"});
  // The box keeps its text exactly as typed: a completer would match it to an item regardless
  // of case ("tab" to "Tab") when the box is left.
  combo1_->setCompleter(nullptr);
  combo1_->setGeometry(86, 44, 92, 22);
  // Fires for a picked item and for each typed change alike, so the state holds whatever the box
  // shows.
  connect(combo1_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!showing_)
      state_.window.combo1 = text.toStdString();
  });

  QGroupBox* selection =
      CreateFrame(page, "FrameRecordSelection", "Record Selection", QRect(kLeft, 134, kWidth, 98));
  CreateOptionPair(selection, kRadAllRecords, "&All", "Se&lected", 18);
  lblCgID_ = CreateLabel(selection, "lblCgID", "Calling Number", QRect(10, 46, 80, 20));
  txtCgID_ = CreateEdit(new QLineEdit(selection), "txtCgID", QRect(92, 45, 86, 22));
  lblCdID_ = CreateLabel(selection, "lblCdID", "Called Number", QRect(10, 71, 80, 20));
  txtCdID_ = CreateEdit(new QLineEdit(selection), "txtCdID", QRect(92, 70, 86, 22));
  BindEdit(*txtCgID_, &WindowValues::txtCgID);
  BindEdit(*txtCdID_, &WindowValues::txtCdID);

  QGroupBox* fileChange =
      CreateFrame(page, "FrameFileChange", "File Change", QRect(kLeft, 236, kWidth, 66));
  CreateOptionPair(fileChange, kRadByDate, "Date&wise", "&No of Records", 18);
  lblRec_ = CreateLabel(fileChange, "lblRec", "No of Records", QRect(10, 40, 80, 20));
  txtRec_ = CreateEdit(new RecordsEdit(fileChange), "txtRec", QRect(92, 39, 86, 22));
  // Not bound with BindEdit, because this box needs ShowValues after its handler.
  connect(txtRec_, &QLineEdit::textChanged, this, &FrmBill::OnRecordsEdited);
}

QWidget* FrmBill::CreateDetailReportFrame(QWidget* page) {
  QGroupBox* frame = CreateReportFrame(page, "FrameReport", QRect(6, 308, 552, 76));
  lbldir_ = CreateReportLabel(frame, "lbldir", QRect(10, 22, 534, 20), Qt::ElideMiddle);
  // This label and lblrcd_ get no place here: LayOutStatusRow shares the row between them by the
  // width of their texts, now and after each ShowValues.
  lblRpt_ = CreateReportLabel(frame, "lblRpt", QRect(), Qt::ElideRight);
  // Cut at its start, so that the number of the block being read stays in sight.
  lblrcd_ = CreateReportLabel(frame, "lblrcd", QRect(), Qt::ElideLeft);
  LayOutStatusRow();
  return frame;
}

QWidget* FrmBill::CreateTaxilPage() {
  auto* page = new QWidget;
  page->setObjectName("pageTaxilReport");

  QGroupBox* options =
      CreateFrame(page, "FrameOutPutOptions", "Out Put Options", QRect(6, 4, 552, 138));
  // One index c ties caption, object name, control and state value together. Five boxes go to a
  // column: c = 7 gives column 1, row 2, at (290, 66).
  for (int c = 0; c < kTaxilColumnCount; ++c) {
    const int column = c / 5;
    const int row = c % 5;
    auto* box = new QCheckBox(kTaxilRecordLayout[static_cast<std::size_t>(c)].caption, options);
    box->setObjectName(kTaxilBoxNames[c]);
    box->setGeometry(20 + column * 270, 22 + row * 22, 250, 20);
    taxilColumns_[c] = box;
    connect(box, &QCheckBox::stateChanged, this, [this, c](int checked) {
      if (!showing_)
        state_.window.taxilColumns[c] = CheckOf(checked);
    });
  }

  QGroupBox* files = CreateFrame(page, "FrameFileDetails", "File Details", QRect(6, 148, 552, 84));
  CreateLabel(files, nullptr, "Input Binary File Name", QRect(10, 24, 124, 22));
  txtIPF1_ = CreateEdit(new QLineEdit(files), "txtIPF1", QRect(138, 24, 334, 22));
  QPushButton* cmdBrowse1 = CreateButton(files, "cmdBrowse1", "&Browse", QRect(480, 23, 62, 24));
  CreateLabel(files, nullptr, "Out Put File Name", QRect(10, 52, 124, 22));
  txtOPF1_ = CreateEdit(new QLineEdit(files), "txtOPF1", QRect(138, 52, 404, 22));
  // Uses the same handler as the input box of the detail page, so the two boxes report to one
  // place and the last one changed counts there; OpenFile allows for this.
  BindEdit(*txtIPF1_, &WindowValues::txtIPF1, &OnInputPathChanged);
  BindEdit(*txtOPF1_, &WindowValues::txtOPF1, &OnReportPathChanged);
  connect(cmdBrowse1, &QPushButton::clicked, this,
          [this] { Browse(*txtIPF1_, kTaxilInputFilter); });

  QGroupBox* report = CreateReportFrame(page, "FrameReport1", QRect(6, 238, 552, 56));
  lblRpt1_ = CreateReportLabel(report, "lblRpt1", QRect(10, 24, 534, 22), Qt::ElideRight);

  QPushButton* cmdGO1 = CreateButton(page, "cmdGO1", "&Generate Report", QRect(8, 308, 124, 30));
  // Kept as a member because ShowValues enables or disables it from window.cmdVRF1Enabled.
  cmdVRF1_ = CreateButton(page, "cmdVRF1", "&View Report File", QRect(140, 308, 124, 30));
  QPushButton* cmdNO1 = CreateButton(page, "cmdNO1", "&Cancel", QRect(272, 308, 124, 30));
  connect(cmdGO1, &QPushButton::clicked, this, &FrmBill::GenerateReport);
  connect(cmdVRF1_, &QPushButton::clicked, this, [this] { Run(&ModTaxil::ViewReportFile); });
  connect(cmdNO1, &QPushButton::clicked, this, &FrmBill::EndNow);
  return page;
}

QWidget* FrmBill::CreateAboutPage() {
  auto* page = new QWidget;
  page->setObjectName("pageAbout");

  auto* picture = new QLabel(page);
  picture->setObjectName("Image1");
  picture->setGeometry(20, 14, 89, 97);
  // The square design is stretched to the label's size here, by 89 / 32 across and 97 / 32 down.
  picture->setPixmap(AppPicture(QSize(89, 97)));

  QLabel* banner = CreateLabel(page, "lblVarnex", "VARNEX", QRect(130, 14, 400, 97));
  banner->setFont(BannerFont());
  banner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetTextColour(*banner, kBannerBlue);

  QGroupBox* frame = CreateFrame(page, "FrameAbout", "", QRect(6, 122, 552, 252));
  int y = 16;
  for (const AboutRow& row : kAboutRows) {
    // A value over 60 characters gets a label of double height with word wrap. The null test comes
    // first, since a string_view must not be built from a null pointer.
    const bool wraps = row.value != nullptr && std::string_view(row.value).size() > 60;
    const int height = wraps ? 40 : 20;
    QLabel* caption = CreateLabel(frame, nullptr, row.caption, QRect(14, y, 130, 20));
    caption->setFont(BoldCaptionFont());
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* value = row.value != nullptr
                        ? CreateLabel(frame, nullptr, row.value, QRect(150, y, 380, height))
                        : CreateLabel(frame, "lblVer", QString(), QRect(150, y, 380, height));
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setWordWrap(wraps);
    if (row.value == nullptr)
      lblVer_ = value;
    // Each row moves the next down by its height and a gap of 12. Six rows come first, one of
    // them... the wrapped row begins at 176, so the last starts at 176 + 40 + 12 = 228 and ends at
    // 248, inside the frame's 252.
    y += height + 12;
  }

  QLabel* maker = CreateLabel(page, "lblMaker", kMakerLine, QRect(150, 384, 408, 20));
  maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return page;
}

// Copies the whole of state_.window into the controls; the state wins over whatever a control
// holds. Any value added to the window needs a line here, or a command's change to it stays
// unseen.
void FrmBill::ShowValues() {
  const WindowValues& window = state_.window;
  // Mutes the handlers of the controls until the end of the method; without it, setting one
  // control would write back into the state while it is being shown.
  showing_ = true;

  setWindowTitle(Text(window.caption));
  for (int pair = 0; pair < kRadCount; pair += 2) {
    QButtonGroup* group = rad_[pair]->group();
    // If both flags of a pair were set, the first button would win.
    if (window.rad[pair] || window.rad[pair + 1]) {
      rad_[window.rad[pair] ? pair : pair + 1]->setChecked(true);
    } else {
      // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
      // the moment it takes to clear both.
      group->setExclusive(false);
      rad_[pair]->setChecked(false);
      rad_[pair + 1]->setChecked(false);
      group->setExclusive(true);
    }
  }
  for (int index = 1; index <= kFieldCount; ++index)
    SetCheck(*optData_[index], window.optData[index]);
  for (int c = 0; c < kTaxilColumnCount; ++c)
    SetCheck(*taxilColumns_[c], window.taxilColumns[c]);

  SetLineText(*txtIPF_, window.txtIPF);
  SetLineText(*txtSingFile_, window.txtSingFile);
  SetLineText(*txtCgID_, window.txtCgID);
  SetLineText(*txtCdID_, window.txtCdID);
  SetLineText(*txtRec_, window.txtRec);
  // Compared first for the same reason as in SetLineText: the text being typed is not set again
  // under the cursor.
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
  // Must follow the two setText calls above, since the widths are measured from the new texts.
  LayOutStatusRow();
  lblProgress_->setText(Text(window.lblProgress));
  lblVer_->setText(Text(window.lblVer));

  port_.SetPointer(window.pointer);
  showing_ = false;
}

// repaint() paints before it returns, where update() would wait for the event loop, so progress
// shows even while a command holds that loop.
void FrmBill::RepaintNow() {
  ShowValues();
  // The whole window: during a run the window system's requests to redraw what a closed dialog
  // or a message box covered are not taken, and a desktop that does not composite would keep
  // their picture on the window until the run returns.
  repaint();
}

void FrmBill::LayOutStatusRow() {
  const int row = kRowRight - kRowLeft - kRowGap;
  // The row has 546 - 10 - 2 = 534 units for both labels. If the status text needs 420 and the
  // block text 200, the upper bound is 534 - 150 = 384, so they get 384 and 150. With a block text
  // of only 40 the bound rises to 494 and they get 420 and 114. A status text of 300 still gets
  // 358.
  const int statusWidth = std::clamp(lblRpt_->NeededWidth(), kStatusLineWidth,
                                     row - std::min(lblrcd_->NeededWidth(), kBlockLabelRoom));
  lblRpt_->setGeometry(kRowLeft, kRowTop, statusWidth, kRowHeight);
  lblrcd_->setGeometry(kRowLeft + statusWidth + kRowGap, kRowTop, row - statusWidth, kRowHeight);
  // The texts were set with plain setText, and a label whose size did not change gets no resize
  // event, so the tooltips are renewed by hand.
  lblRpt_->RefreshToolTip();
  lblrcd_->RefreshToolTip();
}

// Picks the page by IsTaxilFile, brings it to the front and puts the absolute path into that
// page's input box.
void FrmBill::OpenFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const bool taxil = varnex::IsTaxilFile(absolute.toStdString());
  tabs_->setCurrentIndex(taxil ? kTaxilTab : kDetailTab);
  QLineEdit& box = taxil ? *txtIPF1_ : *txtIPF_;
  // Setting an equal text emits no textChanged, so the handler would not run and the state would
  // keep the other page's file as the latest; it is called directly instead.
  if (box.text() == absolute) {
    OnInputPathChanged(state_, absolute.toStdString());  // the other box may have been changed last
  } else {
    box.setText(absolute);  // its change handler takes the path, as after a pick
  }
}

// Refuses drags while a command is running, so that the input path cannot change under it.
void FrmBill::dragEnterEvent(QDragEnterEvent* event) {
  if (!port_.inCommand() && !FirstLocalFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void FrmBill::dropEvent(QDropEvent* event) {
  const QString file = FirstLocalFile(event->mimeData());
  // Tested again although the drag was accepted: a command may have begun since, and eventFilter
  // also calls this method for drops on an edit box.
  if (port_.inCommand() || file.isEmpty())
    return;
  event->acceptProposedAction();
  OpenFile(file);
}

// Serves two kinds of watched control: a click on lbldir_ opens the output folder, and a file
// dragged onto an edit box is treated as if dragged onto the window. Returning true keeps the
// event from the control; the rest goes on as usual.
bool FrmBill::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbldir_ && event->type() == QEvent::MouseButtonRelease &&
      !outputFolder_.isEmpty()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only a left button let go inside the label counts, so a press can be taken back by moving
    // away first.
    if (mouse->button() == Qt::LeftButton &&
        lbldir_->rect().contains(mouse->position().toPoint())) {
      OpenOutputFolder();
      return true;
    }
  }
  const bool dragged = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
  if (dragged || event->type() == QEvent::Drop) {
    // The drag-enter and drag-move events both derive from QDropEvent, so this cast holds for all
    // three types.
    auto* drop = static_cast<QDropEvent*>(event);
    // Dragged text without a local file falls through to the edit box, which inserts it itself.
    if (qobject_cast<QLineEdit*>(watched) != nullptr &&
        !FirstLocalFile(drop->mimeData()).isEmpty()) {
      if (!dragged) {
        dropEvent(drop);
      } else if (!port_.inCommand()) {
        drop->acceptProposedAction();
      }
      // Also taken when a command is running and the drag was not accepted; otherwise the box
      // would insert the file's address as text.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// outputFolder_, the cursor and the tooltip note change together here; an empty folder removes the
// link, and eventFilter then ignores clicks.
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
  // A failed start is told to the user rather than dropped, with the folder named in the message.
  if (!port_.openFolder(folder)) {
    port_.ShowMessage(ModTaxil::NoProgramToShowText(folder), "", MessageIcon::Information);
  }
}

void FrmBill::CreateShortcuts() {
  auto* browse = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  // Goes through click(), so a disabled button stays without effect and the shortcut runs the same
  // code as the mouse. On the About page it does nothing.
  connect(browse, &QShortcut::activated, this, [this] {
    const int tab = tabs_->currentIndex();
    if (tab == kDetailTab || tab == kTaxilTab)
      findChild<QPushButton*>(tab == kDetailTab ? "cmdBrowse" : "cmdBrowse1")->click();
  });
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    // close() leads to closeEvent, so these keys end the program by the same steps as the title
    // bar's button.
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }
}

// Works by object name, so each name here must match the one given at creation; a renamed control
// would drop out of the chain.
void FrmBill::SetTabOrder() {
  // Each page top to bottom, its left column before its right one.
  QStringList detail;
  for (int index = 1; index <= kFieldCount; ++index)
    detail << QString("optData%1").arg(index);
  detail << "txtIPF"
         << "cmdBrowse"
         << "txtSingFile"
         << "rad0"
         << "rad1"
         << "rad2"
         << "rad3"
         << "Combo1"
         << "rad6"
         << "rad7"
         << "txtCgID"
         << "txtCdID"
         << "rad4"
         << "rad5"
         << "txtRec"
         << "cmdGO"
         << "cmdNO";
  QStringList taxil;
  for (const char* box : kTaxilBoxNames)
    taxil << box;
  taxil << "txtIPF1"
        << "cmdBrowse1"
        << "txtOPF1"
        << "cmdGO1"
        << "cmdVRF1"
        << "cmdNO1";
  // Links each control to the next one in its list. The two pages form separate chains, with no
  // link from the end of one to the start of the other.
  for (const QStringList& names : {detail, taxil}) {
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
      setTabOrder(findChild<QWidget*>(names[i]), findChild<QWidget*>(names[i + 1]));
  }
}

void FrmBill::OpenBasicInfo() {
  // Fills and places the dialog before showing it. The same dialog object serves each time, as
  // CloseBasicInfo only hides it.
  frmInfo_->ShowValues(state_.window.basicInfo);
  CentreOnScreen(*frmInfo_);
  frmInfo_->show();
  frmInfo_->raise();
  frmInfo_->activateWindow();
}

void FrmBill::RaiseBasicInfo() {
  frmInfo_->raise();
  frmInfo_->activateWindow();
}

void FrmBill::CloseBasicInfo() {
  frmInfo_->hide();
}

void FrmBill::closeEvent(QCloseEvent* event) {
  // Closing the window ends the program, also while the Basic Information dialog is up.
  Modmain::CloseBasicInformation(state_);
  // The files are closed before EndProgram, the same order as in EndNow, which the Cancel buttons
  // use.
  CloseAllFiles(state_);
  event->accept();
  port_.EndProgram();
}

// Ties an edit box to one string of the window values, named by a pointer to member. `onChange`
// may be null when storing the text is enough.
void FrmBill::BindEdit(QLineEdit& edit, std::string WindowValues::*value, TextHandler onChange) {
  connect(&edit, &QLineEdit::textChanged, this, [this, value, onChange](const QString& text) {
    if (showing_)
      return;
    // The new text is stored before the handler runs, so the handler finds it in the state as well
    // as in its argument. No ShowValues follows here.
    std::string& held = state_.window.*value;
    held = text.toStdString();
    if (onChange != nullptr)
      onChange(state_, held);
  });
}

// Runs a command synchronously: when this returns, the command is over and its results are in the
// controls. Callers rely on that to capture locals by reference and to read state_ right after.
void FrmBill::Run(const std::function<void(RunState&)>& command) {
  port_.BeginCommand();
  command(state_);
  port_.EndCommand();
  ShowValues();
}

void FrmBill::Proceed() {
  // The window shows the outcome through the run's own messages.
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  // The old link goes before the run, so neither a running nor a failed extraction offers the
  // folder of an earlier one.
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
  // The tooltip names the report only after a run that reached its end; any other outcome clears
  // the note of the run before.
  lblRpt1_->SetNote(varnex::RanToItsEnd(outcome) ? AbsolutePathOf(state_.reportPath) : QString());
}

void FrmBill::Browse(QLineEdit& box, std::string_view filterList) {
  // The box's present text sets the folder the dialog opens in. No pick leaves the box and the
  // state as they are.
  const std::optional<QString> picked = filePicker(this, QtFilterOf(filterList), box.text());
  if (picked)
    box.setText(*picked);  // its change handler takes the path
}

void FrmBill::OnRecordsEdited(const QString& text) {
  // ShowValues below may write to this same box while its textChanged is still being handled; the
  // nested signal ends here instead of looping.
  if (showing_)
    return;
  state_.window.txtRec = text.toStdString();
  OnRecordsTextChanged(state_);
  ShowValues();  // an emptied box shows "0"
}

// Ends the program without a close event, so it repeats the clean-up steps of closeEvent itself.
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
  // Uses the frame, title bar included, because move() places the frame's corner; the available
  // area leaves out panels and taskbars. Without any screen the window stays where it is.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace varnex::app
