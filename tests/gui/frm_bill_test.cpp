// The desktop window on Qt's offscreen platform: the load step, the enabling rules driven by
// clicks, the records box's key filter and refusals, the file pickers, the Basic Information
// dialog, the end of the program, the message boxes, and whole extractions and TAXIL reports
// driven by clicks, compared byte for byte with what varnex-cli writes for the same choices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/file_pick.h"
#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "core/window_values.h"
#include "gui/frm_bill_fixture.h"
#include "gui/qt_environment.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex::app {
namespace {

// Registering during static initialisation puts the QApplication in place before the first test
// builds a widget, which Qt requires. GoogleTest owns and deletes the environment; the pointer is
// kept just to give the registration a variable to initialise.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Compared character for character, including the two blanks before the bracket. The version
// appears here and again in lblVer, so a new version means changing both expectations.
constexpr const char* kCaption = "Call Data Record Extractor for OCB-283  ( 3.7.5 )";

TEST_F(FrmBillTest, LoadStepSetsCaptionVersionAndTheFixedWindow) {
  EXPECT_EQ(window->windowTitle().toStdString(), kCaption);
  EXPECT_EQ(Find<QLabel>("lblVer").text().toStdString(), "3.7.5");
  // An equal minimum and maximum size is what stops the user from resizing the window; either one
  // alone would leave one direction free.
  EXPECT_EQ(window->minimumSize(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(window->maximumSize(), QSize(kClientWidth, kClientHeight));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  auto& tabs = Find<QTabWidget>("SSTab1");
  ASSERT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tabText(0), "DETAIL BILLING");
  EXPECT_EQ(tabs.tabText(1), "TAXIL REPORT");
  EXPECT_EQ(tabs.tabText(2), "About");
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(Find<QLabel>("lblProgress").text(), "");
  // The first eight characters are the fixed part: "DATE", two blanks, a colon and a blank. What
  // follows is left out of the comparison.
  EXPECT_EQ(Find<QLabel>("lblRpt").text().left(8), "DATE  : ");
}

// The radio buttons work in pairs, 0/1, 2/3, 4/5 and 6/7, with one of each pair selected. The
// expected start is therefore the even indexes: multi-file, fixed width, datewise and all.
TEST_F(FrmBillTest, StartsWithMultiFileFixedWidthDatewiseAndAll) {
  const std::array<bool, kRadCount> selected = {true, false, true, false, true, false, true, false};
  for (int index = 0; index < kRadCount; ++index) {
    EXPECT_EQ(Rad(index).isChecked(), selected[index]) << "rad" << index;
  }
  // Each of these belongs to a choice not yet made: the single-file box to rad(1), the delimiter
  // to rad(3), the record count to rad(5), the filters to rad(7). cmdVRF1 waits for a finished
  // TAXIL report.
  for (const char* off : {"txtSingFile", "lblSOPF", "Combo1", "lblCombo", "txtRec", "lblRec",
                          "txtCgID", "txtCdID", "lblCgID", "lblCdID", "cmdVRF1"}) {
    EXPECT_FALSE(Find<QWidget>(off).isEnabled()) << off;
  }
  EXPECT_TRUE(Rad(kRadByDate).isEnabled());
  EXPECT_TRUE(Rad(kRadByCount).isEnabled());
  // The record count is held twice, as the box's text and as a number in the state, and the two
  // have to agree from the start.
  EXPECT_EQ(TextOf("txtRec"), "65000");
  EXPECT_EQ(window->state().recordsPerFile, 65000);
  EXPECT_EQ(Find<QComboBox>("Combo1").currentText(), "Comma");
  EXPECT_EQ(TextOf("txtSingFile"), DefaultReportPath());
  EXPECT_EQ(TextOf("txtOPF1"), DefaultReportPath());
  EXPECT_EQ(window->state().reportPath, DefaultReportPath());
  // The field boxes are numbered from 1, not 0. Eight start ticked: 4, 5, 6, 8 and 12 to 15. The
  // extraction cases that leave the fields alone rely on this set.
  for (int index = 1; index <= kFieldCount; ++index) {
    const bool checked =
        index == 4 || index == 5 || index == 6 || index == 8 || (index >= 12 && index <= 15);
    EXPECT_EQ(Find<QCheckBox>(QString("optData%1").arg(index)).isChecked(), checked) << index;
  }
  EXPECT_FALSE(Find<QCheckBox>("chkHFT1").isChecked());
  EXPECT_FALSE(Find<QCheckBox>("chkHET1").isChecked());
  for (const char* on : {"chkCD1", "chkCT1", "chkID1", "chkCntr1", "chkCntr2", "chkCntr3",
                         "chkCntr4", "chkADInfo"}) {
    EXPECT_TRUE(Find<QCheckBox>(on).isChecked()) << on;
  }
}

// One sequence of radio clicks, given as rad indexes in click order, and the whole window state
// expected after the last one. Order matters: {5, 1} ends on datewise because choosing the single
// file moves the selection from rad(5) back to rad(4).
struct ClickCase {
  const char* name;
  std::vector<int> clicks;
  std::array<bool, kRadCount> selected;
  bool singleFileBox;
  bool fileChangePair;
  bool delimiterBox;
  bool recordsBox;
  bool filterBoxes;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* out) {
  *out << c.name;
}

class EnablingByClicksTest : public FrmBillTest, public ::testing::WithParamInterface<ClickCase> {};

// Each case starts from a fresh window with the default selection. For {3, 7, 5, 1}, 3 turns on
// the delimiter box, 7 the filters and 5 the records box; 1 then turns on the single-file box,
// moves 5 back to 4 and so turns the records box off, leaving the delimiter and filters on.
TEST_P(EnablingByClicksTest, ClicksApplyTheEnablingRules) {
  const ClickCase& c = GetParam();
  for (const int index : c.clicks)
    Rad(index).click();
  for (int index = 0; index < kRadCount; ++index) {
    EXPECT_EQ(Rad(index).isChecked(), c.selected[index]) << "rad" << index;
    // The window values are checked beside the widgets because the two are separate copies: a
    // button that changes without its entry in the state would leave the window showing one choice
    // and the state holding another.
    EXPECT_EQ(window->state().window.rad[index], c.selected[index]) << "rad" << index;
  }
  EXPECT_EQ(Edit("txtSingFile").isEnabled(), c.singleFileBox);
  EXPECT_EQ(Find<QLabel>("lblSOPF").isEnabled(), c.singleFileBox);
  // Datewise and No of Records are enabled or disabled together, since splitting the output has a
  // meaning for multi-file output alone; one expected flag covers both.
  EXPECT_EQ(Rad(kRadByDate).isEnabled(), c.fileChangePair);
  EXPECT_EQ(Rad(kRadByCount).isEnabled(), c.fileChangePair);
  EXPECT_EQ(Find<QComboBox>("Combo1").isEnabled(), c.delimiterBox);
  EXPECT_EQ(Find<QLabel>("lblCombo").isEnabled(), c.delimiterBox);
  EXPECT_EQ(Edit("txtRec").isEnabled(), c.recordsBox);
  EXPECT_EQ(Find<QLabel>("lblRec").isEnabled(), c.recordsBox);
  for (const char* filter : {"txtCgID", "txtCdID", "lblCgID", "lblCdID"}) {
    EXPECT_EQ(Find<QWidget>(filter).isEnabled(), c.filterBoxes) << filter;
  }
}

// Columns: clicks; rad(0) to rad(7) selected; enabled: single-file box, Datewise and No of
// Records, delimiter box, records box, filter boxes.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Clicks, EnablingByClicksTest,
    ::testing::Values(
        ClickCase{"NoOfRecords", {5}, {1, 0, 1, 0, 0, 1, 1, 0}, false, true, false, true, false},
        ClickCase{"SingleFileWhileNoOfRecordsMovesThePairToDatewise",
                  {5, 1}, {0, 1, 1, 0, 1, 0, 1, 0}, true, false, false, false, false},
        ClickCase{"MultiFileAgainEnablesThePairOnDatewise",
                  {5, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 0}, false, true, false, false, false},
        ClickCase{"DelimitedEnablesTheDelimiter",
                  {3}, {1, 0, 0, 1, 1, 0, 1, 0}, false, true, true, false, false},
        ClickCase{"FixedWidthAgainDisablesIt",
                  {3, 2}, {1, 0, 1, 0, 1, 0, 1, 0}, false, true, false, false, false},
        ClickCase{"SelectedEnablesTheFilters",
                  {7}, {1, 0, 1, 0, 1, 0, 0, 1}, false, true, false, false, true},
        ClickCase{"SingleFileKeepsDelimitedAndSelected",
                  {3, 7, 5, 1}, {0, 1, 0, 1, 1, 0, 0, 1}, true, false, true, false, true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });
// clang-format on

TEST_F(FrmBillTest, EmptiedRecordsBoxShowsZero) {
  // Five backspaces take "65000" through "6500", "650", "65" and "6" to nothing, and the emptied
  // box then shows "0". That keeps the text convertible to a number at every step.
  QLineEdit& box = RecordsBox("");
  // With the cursor behind the last digit each backspace has a digit to remove; at position 0 it
  // would do nothing.
  box.setCursorPosition(box.text().size());
  for (int i = 0; i < 5; ++i)
    Key(box, Qt::Key_Backspace, "\b");
  EXPECT_EQ(box.text(), "0");
  EXPECT_EQ(window->state().window.txtRec, "0");
  EXPECT_EQ(window->state().recordsPerFile, 0);
  // The zero is ordinary text with the cursor behind it, so the next digit is appended: the box
  // reads "07" while the state holds 7. Leading zeros are not stripped from the text.
  Key(box, Qt::Key_7, "7");
  EXPECT_EQ(box.text(), "07");
  EXPECT_EQ(window->state().recordsPerFile, 7);
}

// One key press at the end of "65000": the key code, the text the key event carries, its
// modifiers, and the text the box must hold afterwards.
struct KeyCase {
  const char* name;
  int key;
  const char* text;
  Qt::KeyboardModifiers modifiers;
  const char* expected;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordsKeyTest : public FrmBillTest, public ::testing::WithParamInterface<KeyCase> {};

// A refused key must leave the box, the window values and the number as they were, and an accepted
// one must change all three together: "3" gives "650003" and 650003.
TEST_P(RecordsKeyTest, OnlyDigitsAndBackspaceReachTheBox) {
  const KeyCase& c = GetParam();
  // The "12" is there for the two paste shortcuts. If Ctrl+V or Shift+Insert got through the key
  // filter, the box would read "6500012" instead of "65000".
  QLineEdit& box = RecordsBox("12");
  box.setCursorPosition(box.text().size());
  Key(box, c.key, c.text, c.modifiers);
  EXPECT_EQ(box.text().toStdString(), c.expected);
  EXPECT_EQ(window->state().window.txtRec, c.expected);
  EXPECT_EQ(window->state().recordsPerFile, std::stoi(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RecordsKeyTest,
    ::testing::Values(KeyCase{"Letter", Qt::Key_A, "a", Qt::NoModifier, "65000"},
                      KeyCase{"MinusSign", Qt::Key_Minus, "-", Qt::NoModifier, "65000"},
                      KeyCase{"Point", Qt::Key_Period, ".", Qt::NoModifier, "65000"},
                      KeyCase{"Space", Qt::Key_Space, " ", Qt::NoModifier, "65000"},
                      KeyCase{"PasteShortcut", Qt::Key_V, "\x16", Qt::ControlModifier, "65000"},
                      KeyCase{"ShiftInsertPaste", Qt::Key_Insert, "", Qt::ShiftModifier, "65000"},
                      KeyCase{"Digit", Qt::Key_3, "3", Qt::NoModifier, "650003"},
                      KeyCase{"KeypadDigit", Qt::Key_9, "9", Qt::KeypadModifier, "650009"},
                      KeyCase{"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, "6500"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The expected text is either the pasted text itself or the "65000" that was there before; a paste
// is taken whole or not at all. "12ab" is not cut down to "12", and " 12" is not trimmed.
struct PasteCase {
  const char* name;
  const char* pasted;
  const char* expected;
};
void PrintTo(const PasteCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordsPasteTest : public FrmBillTest, public ::testing::WithParamInterface<PasteCase> {};

// The context menu's paste goes around the key filter; the box refuses what is not a number
// it can hold and keeps its text.
TEST_P(RecordsPasteTest, PasteOverTheWholeTextIsTakenOnlyWhenItIsANumberThatFits) {
  // The upper limit is that of a signed 32-bit integer: 2147483647 is accepted and 2147483648, one
  // more, leaves "65000" in place. The eleven-digit case covers a text that is longer as well as
  // larger.
  const PasteCase& c = GetParam();
  QLineEdit& box = RecordsBox(c.pasted);
  // Selecting everything makes the paste replace the text. Without it "1200" would be inserted
  // into "65000" and the cases would test a different number.
  box.selectAll();
  box.paste();
  EXPECT_EQ(box.text().toStdString(), c.expected);
  EXPECT_EQ(window->state().window.txtRec, c.expected);
  EXPECT_EQ(window->state().recordsPerFile, std::stoll(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, RecordsPasteTest,
    ::testing::Values(PasteCase{"Number", "1200", "1200"},
                      PasteCase{"LargestNumber", "2147483647", "2147483647"},
                      PasteCase{"OneAboveTheLargest", "2147483648", "65000"},
                      PasteCase{"ElevenDigits", "10000000000", "65000"},
                      PasteCase{"Letters", "12ab", "65000"}, PasteCase{"Negative", "-5", "65000"},
                      PasteCase{"Decimal", "1.5", "65000"}, PasteCase{"Blanks", " 12", "65000"}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

// What is typed into the delimiter box stays as typed when the box is left or Enter is pressed:
// no completion, no change of case.
TEST_F(FrmBillTest, DelimiterBoxKeepsItsTextExactlyAsTyped) {
  // The delimiter box is disabled until Delimited is selected, so this click has to come before
  // any typing.
  Rad(kRadDelimited).click();
  auto& box = Find<QComboBox>("Combo1");
  // An editable QComboBox completes without regard to case by default, which could turn "comma"
  // into the entry "Comma". The inputs mix prefixes, other cases and an ordinary spelling to catch
  // that.
  for (const char* typed : {"tab", "ta", "comma", "SPACE", "Se", "Tab"}) {
    TypeIntoDelimiter(typed);
    EXPECT_EQ(box.currentText().toStdString(), typed);
    EXPECT_EQ(window->state().window.combo1, typed);
  }
}

// Qt separates entries with ";;" and takes the pattern from the last brackets of each. The
// description keeps its own bracketed pattern, which is why every pattern appears twice.
TEST(FileFilterTest, BothListsGiveTheSameThreeEntriesInQtForm) {
  const QString expected =
      "Billing Data Files( file000?.dat ) (file000?.dat);;All Data Files ( *.dat ) "
      "(*.dat);;All Files ( *.* ) (*.*)";
  EXPECT_EQ(QtFilterOf(kDetailInputFilter), expected);
  EXPECT_EQ(QtFilterOf(kTaxilInputFilter), expected);
}

// Both pages share one input path in the state. A file picked on the TAXIL page fills txtIPF1 and
// that path, and Extract Data on the first page works from the path although its own box, txtIPF,
// is still empty.
TEST_F(FrmBillTest, FileBrowsedOnTheTaxilPageIsTheInputOfExtractData) {
  const std::string input = temp.File("file0001.dat");
  varnex::testing::WriteFileBytes(input, DetailFileBytes());
  nextPick = QString::fromStdString(input);
  Find<QTabWidget>("SSTab1").setCurrentIndex(1);
  Click("cmdBrowse1");
  // The size is asserted, not just expected, because the next line indexes the vector.
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0], QtFilterOf(kTaxilInputFilter));
  EXPECT_EQ(TextOf("txtIPF1"), input);
  EXPECT_EQ(TextOf("txtIPF"), "");

  Find<QTabWidget>("SSTab1").setCurrentIndex(0);
  Click("cmdGO");
  EXPECT_EQ(messages, std::vector<Message>{});
  ASSERT_TRUE(DialogOpen());
  // The fourth value keeps its three trailing blanks, 17 characters in all, so the dialog must
  // show the file name from the header untrimmed.
  EXPECT_EQ(BasicInfoShown(),
            (std::vector<std::string>{"3/5/2005", "9:30:15", "VOL001", "FDTIL.0001.DAT   ",
                                      "Detail Billing", "A1"}));
  EXPECT_EQ(window->state().inputPath, input);
}

TEST_F(FrmBillTest, CancelledPickKeepsTheBox) {
  for (const char* button : {"cmdBrowse", "cmdBrowse1"}) {
    // Making one side a std::string compares the characters; two plain literals would be compared
    // by address.
    const char* box = button == std::string("cmdBrowse") ? "txtIPF" : "txtIPF1";
    Type(box, "/data/earlier.dat");
    // An empty nextPick plays the user cancelling the picker. Both the box and the shared input
    // path must then keep the earlier file rather than become empty.
    nextPick.reset();
    Click(button);
    EXPECT_EQ(TextOf(box), "/data/earlier.dat") << button;
    EXPECT_EQ(window->state().inputPath, "/data/earlier.dat") << button;
  }
  // The filters are recorded even for a cancelled pick, which shows that both buttons did open a
  // picker, each with its own filter list and in click order.
  EXPECT_EQ(filters,
            (std::vector<QString>{QtFilterOf(kDetailInputFilter), QtFilterOf(kTaxilInputFilter)}));
}

TEST_F(FrmBillTest, ExtractDataWithNothingChosenSaysNoInputFile) {
  // Comparing the whole vector also proves that exactly one message appears, and the dialog check
  // that the command stops there.
  Click("cmdGO");
  const std::vector<Message> expected = {
      {"No Input File Selected", "ERROR", MessageIcon::Critical}};
  EXPECT_EQ(messages, expected);
  EXPECT_FALSE(DialogOpen());
}

TEST_F(FrmBillTest, DialogIsOpenedAfreshOnlyWhenClosedAndItsCloseBoxAborts) {
  const std::string first = temp.File("file0001.dat");
  varnex::testing::WriteFileBytes(first, DetailFileBytes());
  // The two files carry different volume names, so the third value shown, index 2, tells which of
  // them the dialog was filled from.
  varnex::switch_files::DetailFileSpec secondSpec;
  secondSpec.prefix.volume = "VOL777";
  const std::string second = temp.File("file0002.dat");
  varnex::testing::WriteFileBytes(
      second, varnex::switch_files::BuildDetailFile(
                  secondSpec, {{}, varnex::switch_files::CallRecordSpec::EndOfData()}));

  Type("txtIPF", first);
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(BasicInfoShown()[2], "VOL001");
  // The dialog does not block the main window, so the user can type another path and press Extract
  // Data while it is open. The next steps do just that.
  EXPECT_FALSE(window->basicInfoDialog().isModal());

  Type("txtIPF", second);
  Click("cmdGO");  // the open dialog keeps what it shows
  EXPECT_EQ(BasicInfoShown()[2], "VOL001");

  window->basicInfoDialog().close();  // the close box
  EXPECT_FALSE(DialogOpen());
  // The flag in the window values has to fall with the dialog, by the close box here and by Abort
  // further down; left set, it would claim a dialog that is gone.
  EXPECT_FALSE(window->state().window.basicInfoOpen);
  // Closing the dialog gives up the extraction, not the program, so no end of program may be
  // counted.
  EXPECT_EQ(ends, 0);

  // No path is typed again: the second file's path was stored while the first dialog was open, and
  // the new dialog reads it now, showing "VOL777".
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(BasicInfoShown()[2], "VOL777");
  Find<QPushButton>("Command2").click();  // Abort
  EXPECT_FALSE(DialogOpen());
  EXPECT_FALSE(window->state().window.basicInfoOpen);
  EXPECT_EQ(messages, std::vector<Message>{});
}

TEST_F(FrmBillTest, ClosingTheWindowWhileTheDialogIsOpenEndsWithEveryFileClosed) {
  const std::string input = temp.File("file0001.dat");
  varnex::testing::WriteFileBytes(input, DetailFileBytes());
  Type("txtIPF", input);
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  // Extract Data leaves the input open while the dialog waits for Proceed or Abort. Without this
  // check the later one for a closed file could pass on a file that was never opened.
  ASSERT_TRUE(window->state().inputFileNo.is_open());

  window->close();
  EXPECT_FALSE(DialogOpen());
  EXPECT_FALSE(window->state().inputFileNo.is_open());
  // Exactly one end: closing the window also takes the dialog down, and that must not count as a
  // second end.
  EXPECT_EQ(ends, 1);
}

TEST_F(FrmBillTest, EitherCancelEndsTheProgramWithEveryFileClosed) {
  const std::string input = temp.File("file0001.dat");
  varnex::testing::WriteFileBytes(input, DetailFileBytes());
  // The end of the program is counted here instead of carried out, so the same window serves both
  // rounds. The second Extract Data must open the input again after the first Cancel closed it.
  for (const char* cancel : {"cmdNO", "cmdNO1"}) {
    Type("txtIPF", input);
    Click("cmdGO");
    ASSERT_TRUE(window->state().inputFileNo.is_open());
    const int before = ends;
    Click(cancel);
    EXPECT_EQ(ends, before + 1) << cancel;
    EXPECT_FALSE(window->state().inputFileNo.is_open()) << cancel;
    EXPECT_FALSE(DialogOpen()) << cancel;
  }
}

TEST_F(FrmBillTest, RepaintShowsTheRunsLabelsAtOnceAndThePointerFollowsTheRun) {
  WindowValues& values = window->state().window;
  values.lblProgress = "42%";
  values.lblrcd = "-< Tape Block Being Read :7";
  // No events are processed between this call and the checks, so Repaint itself has to copy the
  // window values into the labels; a run keeps the event loop busy and cannot wait for it.
  window->port().Repaint();
  EXPECT_EQ(Find<QLabel>("lblProgress").text(), "42%");
  EXPECT_EQ(Find<QLabel>("lblrcd").text(), "-< Tape Block Being Read :7");

  // Qt keeps override cursors on a stack, so each one set must be taken off again. The null check
  // after Default shows that none is left over; the one before it guards the dereference.
  window->port().SetPointer(MousePointer::Hourglass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  window->port().SetPointer(MousePointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The title given and the title shown are separate fields because an empty title is replaced by
// the application's, "Varnex"; in the other cases both are "ERROR" or "WARNING".
struct BoxCase {
  const char* name;
  std::string text;
  std::string title;
  MessageIcon icon;
  const char* shownTitle;
  QMessageBox::Icon shownIcon;
};
void PrintTo(const BoxCase& c, std::ostream* out) {
  *out << c.name;
}

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, ShowsTheExactTextTitleAndIconWithOneOkButton) {
  const BoxCase& c = GetParam();
  QWidget parent;
  parent.show();
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  // ShowMessageBox does not return until the box is answered, so the inspection is queued first.
  // The zero timer fires inside the box's own event loop, copies what it shows and clicks Ok,
  // which lets the call return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  ShowMessageBox(&parent, c.text, c.title, c.icon);
  // The case with "<b>" and double blanks checks that the text reaches the box unaltered, with no
  // escaping and no blanks collapsed.
  EXPECT_EQ(text.toStdString(), c.text);
  EXPECT_EQ(title.toStdString(), c.shownTitle);
  EXPECT_EQ(icon, c.shownIcon);
  EXPECT_EQ(buttons, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    ::testing::Values(BoxCase{"Critical", "No Input File Selected", "ERROR", MessageIcon::Critical,
                              "ERROR", QMessageBox::Critical},
                      BoxCase{"Information", "/x/file0001.dat is not Accessible", "ERROR",
                              MessageIcon::Information, "ERROR", QMessageBox::Information},
                      BoxCase{"NoTitleShowsTheApplicationsTitle", "<b>  two  blanks</b>", "",
                              MessageIcon::None, "Varnex", QMessageBox::NoIcon},
                      BoxCase{"Exclamation",
                              "/x/file0001.dat has no end-of-data record: the file may be "
                              "incomplete",
                              "WARNING", MessageIcon::Exclamation, "WARNING",
                              QMessageBox::Warning}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// A whole extraction: the same choices clicked in the window and given to varnex-cli.
class ExtractionByClicksTest;
// Both functions must describe the same choices, one as clicks and one as options. Each is given
// its own output folder, so a path such as the single file's is built separately for the two runs.
// The class is declared ahead because choose takes a reference to it.
struct ExtractionCase {
  const char* name;
  std::function<void(ExtractionByClicksTest&, const std::string& folder)> choose;
  std::function<QStringList(const std::string& folder)> cliOptions;
};
void PrintTo(const ExtractionCase& c, std::ostream* out) {
  *out << c.name;
}

class ExtractionByClicksTest : public FrmBillTest,
                               public ::testing::WithParamInterface<ExtractionCase> {
 public:
  // Clicks just the boxes whose state differs, so the result is exactly the given set whatever was
  // ticked before. For {1, 2, 3, 7, 9, 10, 11, 16, 17, 18} the defaults 4, 5, 6, 8 and 12 to 15 go
  // off and the ten listed go on.
  void ChooseFields(std::initializer_list<int> ticked) {
    for (int index = 1; index <= kFieldCount; ++index) {
      const bool on = std::find(ticked.begin(), ticked.end(), index) != ticked.end();
      auto& box = Find<QCheckBox>(QString("optData%1").arg(index));
      if (box.isChecked() != on)
        box.click();
    }
  }
  QComboBox& Delimiter() { return Find<QComboBox>("Combo1"); }
};

// Runs the extraction twice on identical input bytes, once through the window and once through
// varnex-cli, and compares the resulting files. A wrong result shared by both would pass here; the
// test proves agreement.
TEST_P(ExtractionByClicksTest, WritesTheFilesVarnexCliWrites) {
  const ExtractionCase& c = GetParam();
  const std::filesystem::path guiFolder = temp.path() / "gui";
  const std::filesystem::path cliFolder = temp.path() / "cli";
  // Separate folders with the same input name keep the two runs from overwriting each other while
  // letting their outputs be matched.
  for (const auto& folder : {guiFolder, cliFolder}) {
    std::filesystem::create_directories(folder);
    varnex::testing::WriteFileBytes((folder / "file0001.dat").string(), DetailFileBytes());
  }

  Type("txtIPF", (guiFolder / "file0001.dat").string());
  c.choose(*this, guiFolder.string());
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  Find<QPushButton>("Command1").click();  // Proceed
  EXPECT_FALSE(DialogOpen());
  // A single message means the summary came without a warning after it.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  QStringList arguments{"extract", QString::fromStdString((cliFolder / "file0001.dat").string())};
  arguments << c.cliOptions(cliFolder.string());
  ASSERT_EQ(RunCli(arguments), 0);

  const auto guiFiles = FilesUnder(guiFolder, "file0001.dat");
  // Two empty results would compare equal, so the window's run must first be shown to have written
  // something.
  EXPECT_FALSE(guiFiles.empty());
  EXPECT_EQ(guiFiles, FilesUnder(cliFolder, "file0001.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExtractionByClicksTest,
    ::testing::Values(ExtractionCase{"MultiFileDatewiseFixedWidth",
                                     [](ExtractionByClicksTest&, const std::string&) {},
                                     [](const std::string&) { return QStringList{}; }},
                      ExtractionCase{"NoOfRecordsDelimitedSelectedCalling",
                                     [](ExtractionByClicksTest& self, const std::string&) {
                                       // The button comes before its box throughout these cases:
                                       // txtRec is disabled until rad(5) is selected, as the
                                       // filter boxes are until rad(7) is.
                                       self.Rad(kRadByCount).click();
                                       self.Type("txtRec", "2");
                                       self.Rad(kRadDelimited).click();
                                       self.Delimiter().setCurrentIndex(3);  // "Semicolon"
                                       self.Rad(kRadSelectedOnly).click();
                                       self.Type("txtCgID", "2345678");
                                     },
                                     [](const std::string&) {
                                       return QStringList{"--records",   "2",         "--delimited",
                                                          "--delimiter", "Semicolon", "--calling",
                                                          "2345678"};
                                     }},
                      ExtractionCase{"TypedLowerCaseTabIsTheThreeLetters",
                                     [](ExtractionByClicksTest& self, const std::string&) {
                                       self.Rad(kRadDelimited).click();
                                       // Typed text, not a pick from the list: the case expects
                                       // the same files as the command line's "tab" and so guards
                                       // against the window turning it into a list entry.
                                       self.TypeIntoDelimiter("tab");
                                     },
                                     [](const std::string&) {
                                       return QStringList{"--delimited", "--delimiter", "tab"};
                                     }},
                      ExtractionCase{"SingleFileTypedDelimiterOtherFieldsCalledFilter",
                                     [](ExtractionByClicksTest& self, const std::string& folder) {
                                       self.Rad(kRadSingleFile).click();
                                       self.Type("txtSingFile", folder + "/single.txt");
                                       self.Rad(kRadDelimited).click();
                                       // A delimiter of three characters, set as edit text because
                                       // it is typed freely and not chosen by index.
                                       self.Delimiter().setEditText("~|~");
                                       self.Rad(kRadSelectedOnly).click();
                                       self.Type("txtCdID", "0112233");
                                       self.ChooseFields({1, 2, 3, 7, 9, 10, 11, 16, 17, 18});
                                     },
                                     [](const std::string& folder) {
                                       return QStringList{
                                           "--single",
                                           QString::fromStdString(folder + "/single.txt"),
                                           "--delimited",
                                           "--delimiter",
                                           "~|~",
                                           "--called",
                                           "0112233",
                                           "--fields",
                                           "1,2,3,7,9,10,11,16,17,18"};
                                     }}),
    [](const ::testing::TestParamInfo<ExtractionCase>& info) { return info.param.name; });

// A whole TAXIL report: the same columns clicked in the window and given to varnex-cli.
struct TaxilCase {
  // The toggled boxes are clicks from the default state, not a list of columns. chkHFT1 and
  // chkHET1 start off and go on; chkCntr2, chkCntr3 and chkADInfo start on and go off. From eight
  // default columns that makes 8 + 2 - 3 = 7, the seven names in cliColumns.
  const char* name;
  std::vector<const char*> toggled;
  const char* cliColumns;  // nullptr: the default columns
};
void PrintTo(const TaxilCase& c, std::ostream* out) {
  *out << c.name;
}

class TaxilByClicksTest : public FrmBillTest, public ::testing::WithParamInterface<TaxilCase> {};

// Both programs read the same input and write to different reports, so the outputs can be compared
// without one replacing the other.
TEST_P(TaxilByClicksTest, WritesTheReportVarnexCliWritesAndViewsIt) {
  const TaxilCase& c = GetParam();
  const std::string input = temp.File("taxil0001.dat");
  varnex::testing::WriteFileBytes(input, TaxilFileBytes());
  const std::string guiReport = temp.File("gui-report.txt");
  const std::string cliReport = temp.File("cli-report.txt");

  Find<QTabWidget>("SSTab1").setCurrentIndex(1);
  Type("txtIPF1", input);
  Type("txtOPF1", guiReport);
  for (const char* box : c.toggled)
    Find<QCheckBox>(box).click();
  Click("cmdGO1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "DONE");
  // The view button starts disabled and is released by the finished report. It must then open the
  // file just written, not the default report path.
  EXPECT_TRUE(Find<QPushButton>("cmdVRF1").isEnabled());
  EXPECT_FALSE(Find<QLabel>("lblRpt1").text().isEmpty());
  Click("cmdVRF1");
  EXPECT_EQ(viewed, std::vector<std::string>{guiReport});

  QStringList arguments{"taxil", QString::fromStdString(input), QString::fromStdString(cliReport)};
  // With no columns named, varnex-cli falls back on its own defaults, so this case also checks
  // that they match the boxes ticked at the start.
  if (c.cliColumns != nullptr)
    arguments << "--columns" << c.cliColumns;
  ASSERT_EQ(RunCli(arguments), 0);
  const std::string written = varnex::testing::ReadFileBytes(guiReport);
  // Rules out a match between two empty reports.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, varnex::testing::ReadFileBytes(cliReport));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, TaxilByClicksTest,
    ::testing::Values(TaxilCase{"DefaultColumns", {}, nullptr},
                      TaxilCase{"HeadColumnsInCountersOut",
                                {"chkHFT1", "chkHET1", "chkCntr2", "chkCntr3", "chkADInfo"},
                                "HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_4"}),
    [](const ::testing::TestParamInfo<TaxilCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnex::app
