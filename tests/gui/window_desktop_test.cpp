// The window on a Linux desktop, on Qt's offscreen platform: the captions shown while a message
// box is up, the status line whole for every sound header, a file given as the argument or
// dropped landing in its tab's input box (a folder does not), every mnemonic and shortcut (also
// from the Basic Information dialog), the tab order, the names a screen reader says, the blue
// texts on a dark palette, the About page's licence, the tooltips of texts that do not fit, the
// output folder link and the message when no program can show a report or a folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/fitted_text.h"
#include "gui/frm_bill_fixture.h"
#include "gui/qt_environment.h"

namespace varnex::app {
namespace {

namespace fs = std::filesystem;
using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::BuildTaxilFile;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailFileSpec;
using varnex::switch_files::TaxilFileSpec;
using varnex::testing::WriteFileBytes;

// Initialising this variable is what registers the Qt environment, before main starts the tests;
// nothing reads the variable afterwards, hence maybe_unused. googletest takes ownership of the
// pointer, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The helpers are public because the captureless lambdas in the case tables below drive a test
// through a reference to this class, from outside it. The parameterised fixtures derive from it
// and add just their case type.
class WindowDesktopTest : public FrmBillTest {
 public:
  QTabWidget& Tabs() { return Find<QTabWidget>("SSTab1"); }
  FittedLabel& Status(const char* name) { return Find<FittedLabel>(name); }
  // A detail file with its label as given, written under the test's folder.
  std::string DetailFile(const std::string& name, const DetailFileSpec& spec = {}) {
    // The two records are one default call and the end-of-data record, so a run on this file meets
    // a proper end and gives no warning. The same name used twice in a test overwrites the first
    // file.
    const std::string path = temp.File(name);
    WriteFileBytes(path, BuildDetailFile(spec, {{}, CallRecordSpec::EndOfData()}));
    return path;
  }
  std::string TaxilFile(const std::string& name) {
    const std::string path = temp.File(name);
    WriteFileBytes(path, TaxilFileBytes());
    return path;
  }
  // Extract Data, then Proceed, on `input`.
  void Extract(const std::string& input) {
    // The ASSERT below leaves just this helper, not the test that called it. Tests therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a run having been made.
    Type("txtIPF", input);
    Click("cmdGO");
    ASSERT_TRUE(DialogOpen());
    window->basicInfoDialog().findChild<QPushButton*>("Command1")->click();
  }
  // Plays a drag the way Qt delivers one: the enter event first, and the drop only if the enter
  // was accepted. A refused drag thus ends here without an error, and the tests see it as a window
  // that has not changed. Both events are handled inside sendEvent, so the mime data on the stack
  // outlives their use.
  void Drop(QWidget& target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
      return;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
  }
  void Activate() {
    // Shortcuts and mnemonics fire only in the active window, and activation may come some time
    // after the request. Without the wait, a key sent next could be lost.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

// -- Captions before a message box --------------------------------------------------------

struct CaptionCase {
  // Becomes the last part of the test's name through the generator at the instantiation, so it
  // must be unique in the table and hold just letters, digits and underscores.
  const char* name;
  // Takes the fixture as an argument because the table is built before any fixture exists.
  std::function<void(WindowDesktopTest&)> act;
  const char* label;  // the caption that changed before the message
};
// googletest finds this overload by the parameter's type and prints the case by name. Otherwise it
// would dump the bytes of the struct, which hold pointers and so tell a reader nothing.
void PrintTo(const CaptionCase& c, std::ostream* out) {
  *out << c.name;
}

class CaptionsBeforeAMessageTest : public WindowDesktopTest,
                                   public ::testing::WithParamInterface<CaptionCase> {};

// Compares two copies of each caption taken at the moment of the message: the text the label shows
// and the text the window state holds. A caption set in the state but not yet painted shows up as
// a difference between them.
TEST_P(CaptionsBeforeAMessageTest, AreOnTheWindowWhileTheBoxIsUp) {
  const CaptionCase& c = GetParam();
  // A reference, so the pointers in the map below follow later changes of the state and give the
  // value held when the message comes, not the one at the start.
  const WindowValues& values = window->state().window;
  const std::map<std::string, const std::string*> held = {
      {"lblRpt", &values.lblRpt},           {"lbldir", &values.lbldir},
      {"lblrcd", &values.lblrcd},           {"lblRpt1", &values.lblRpt1},
      {"lblProgress", &values.lblProgress},
  };
  // Copied before the action runs, since the pointer will show the new text afterwards.
  const std::string before = *held.at(c.label);
  std::map<std::string, std::pair<std::string, std::string>> atMessage;  // shown, held
  // Runs while the message is being given. It copies the strings, because the captions may change
  // again once the box is closed. If a case gave several messages, the values of the last one
  // would stand.
  onMessage = [&] {
    for (const auto& [name, text] : held)
      atMessage[name] = {Find<QLabel>(name.c_str()).text().toStdString(), *text};
  };
  c.act(*this);
  // Without a message the map would be empty, the loop would check nothing and the at() calls
  // below would throw.
  ASSERT_FALSE(messages.empty());
  for (const auto& [name, texts] : atMessage)
    EXPECT_EQ(texts.first, texts.second) << name;
  // Guards against an empty pass: if the caption had not changed, label and state would agree even
  // if nothing had been painted.
  EXPECT_NE(atMessage.at(c.label).second, before) << "the case changes " << c.label;
  // Only the case that fails in the walk sets the output location, and it has set the progress to
  // zero by then, so that caption is checked for its exact text too.
  if (std::string(c.label) == "lbldir") {
    EXPECT_EQ(atMessage.at("lblProgress").first, "0%");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CaptionsBeforeAMessageTest,
    ::testing::Values(
        // Extract Data empties the status line, then finds no input file.
        CaptionCase{"EmptiedStatusLine", [](WindowDesktopTest& t) { t.Click("cmdGO"); }, "lblRpt"},
        CaptionCase{"TaxilStatusLineBeforeDone",
                    [](WindowDesktopTest& t) {
                      t.Tabs().setCurrentIndex(kTaxilTab);
                      // Input and output are both usable here, so the run reaches its closing
                      // message instead of stopping at a refusal.
                      t.Type("txtIPF1", t.TaxilFile("taxil0001.dat"));
                      t.Type("txtOPF1", t.temp.File("report.txt"));
                      t.Click("cmdGO1");
                    },
                    "lblRpt1"},
        // The single file cannot be made: the walk fails after the output location line and
        // "0%" were set.
        CaptionCase{"OutputLocationAndZeroBeforeAWalkFailure",
                    [](WindowDesktopTest& t) {
                      t.Rad(kRadSingleFile).click();
                      // The folder "missing" is never made under the test's folder, so opening the
                      // file in it fails.
                      t.Type("txtSingFile", t.temp.File("missing/single.txt"));
                      t.Extract(t.DetailFile("file0001.dat"));
                    },
                    "lbldir"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

// -- The status line ----------------------------------------------------------------------

struct HeaderCase {
  // The fields after the name go unchanged into the label of the detail file: the year as two
  // digits, the day of the year as four, the time as six, and the disk as a number that the line
  // shows as a hexadecimal digit after an A, so 13 reads AD.
  const char* name;
  const char* year;
  const char* dayOfYear;
  const char* time;
  int disk;
};
void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.name;
}

class StatusLineTest : public WindowDesktopTest,
                       public ::testing::WithParamInterface<HeaderCase> {};

// Runs a real extraction for each header and then measures the labels, so the check covers the
// text the program builds and the width the layout gives it.
TEST_P(StatusLineTest, ShowsWholeForASoundHeader) {
  const HeaderCase& c = GetParam();
  DetailFileSpec spec;
  spec.label.year = c.year;
  spec.label.dayOfYear = c.dayOfYear;
  spec.label.time = c.time;
  spec.label.disk = c.disk;
  ASSERT_NO_FATAL_FAILURE(Extract(DetailFile("file0001.dat", spec)));
  FittedLabel& status = Status("lblRpt");
  FittedLabel& block = Status("lblrcd");
  // The label must hold the whole text of the state. Comparing this first makes the width checks
  // below speak about the right line.
  ASSERT_EQ(status.text().toStdString(), window->state().window.lblRpt);
  EXPECT_FALSE(status.IsCut()) << status.text().toStdString();
  EXPECT_LE(status.NeededWidth(), status.contentsRect().width());
  EXPECT_EQ(status.toolTip(), "");
  EXPECT_FALSE(block.IsCut());
  // Geometry is relative to the parent, so these comparisons suit widgets that share one. QRect's
  // right() is left + width - 1, the last pixel column inside the label, so this comparison still
  // lets the two labels share one column.
  EXPECT_LE(status.geometry().right(), block.geometry().left());
  // Pins the layout: the block label ends exactly two pixels to the right of the output location
  // line. Moving either label means changing this number.
  EXPECT_EQ(block.geometry().right(), Status("lbldir").geometry().right() + 2);
}

// Day 100 of a year without a leap day is 90 + 10, the tenth of April; day 362 is three days
// before the last, the 28th of December; day 366 exists in year 08 because it is a leap year. The
// cases mix one-digit and two-digit days, months and disks, which give lines of different width.
INSTANTIATE_TEST_SUITE_P(
    Headers, StatusLineTest,
    ::testing::Values(HeaderCase{"TenthOfAprilDiskA2", "07", "0100", "112200", 2},
                      HeaderCase{"LastDayOfALeapYearDiskAD", "08", "0366", "235959", 13},
                      HeaderCase{"LastDayDiskAC", "07", "0365", "235900", 12},
                      HeaderCase{"TwentyEighthOfDecemberDiskAF", "07", "0362", "225800", 15},
                      HeaderCase{"FirstDayDiskA0", "05", "0001", "000000", 0}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Sets the captions in the state directly, because this line, with its seven-digit month, is
// longer than a sound header gives.
TEST_F(WindowDesktopTest, LongerStatusLineIsElidedWithTheWholeTextAsTooltip) {
  const std::string longLine =
      "Type  : Detail Billing >-< Date : 31-1234567-2099 >-< Time : 99:99 >-< Disk  : AD >";
  window->state().window.lblRpt = longLine;
  window->state().window.lblrcd = "-< Tape Block Being Read :1234567";
  // Carries the state to the labels; until then they show their former texts.
  window->port().Repaint();
  FittedLabel& status = Status("lblRpt");
  // text() still gives the whole line although the label draws a shortened one, so code that reads
  // the caption does not see the cut.
  EXPECT_EQ(status.text().toStdString(), longLine);
  EXPECT_TRUE(status.IsCut());
  EXPECT_EQ(status.toolTip().toStdString(), longLine);
  EXPECT_LE(status.geometry().right(), Status("lblrcd").geometry().left());

  // A line that fits, set on the same label, must clear both the cut and the tooltip left by the
  // long one.
  window->state().window.lblRpt =
      "Type  : Taxil >-< Date : 1-1-2005 >-< Time : 0:0 >-< Disk  : A1 >";
  window->port().Repaint();
  EXPECT_FALSE(status.IsCut());
  EXPECT_EQ(status.toolTip(), "");
}

// -- A file given on the command line or dropped ------------------------------------------

struct OpenCase {
  const char* name;
  // Makes the input and returns its path. It is a function because the test's folder does not
  // exist yet when the table is built.
  std::function<std::string(WindowDesktopTest&)> make;
  int tab;
  const char* box;
};
void PrintTo(const OpenCase& c, std::ostream* out) {
  *out << c.name;
}

class OpenFileTest : public WindowDesktopTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFileTest, LandsInTheInputBoxOfItsTabAndNothingRuns) {
  const OpenCase& c = GetParam();
  const std::string path = c.make(*this);
  // The same file goes through both ways in, first as the argument and then as a drop, and must
  // end in the same state.
  for (const bool dropped : {false, true}) {
    // Both boxes are emptied and a third tab is chosen before each pass, so the second pass cannot
    // succeed on what the first one left behind.
    Type("txtIPF", "");
    Type("txtIPF1", "");
    Tabs().setCurrentIndex(2);
    if (dropped) {
      // The web address comes first and a second local file last: the address must be passed over
      // and the first local file taken, not the last.
      Drop(*window, {QUrl("https://example.invalid/x.dat"),
                     QUrl::fromLocalFile(QString::fromStdString(path)),
                     QUrl::fromLocalFile(QString::fromStdString(temp.File("second.dat")))});
    } else {
      window->OpenFile(QString::fromStdString(path));
    }
    EXPECT_EQ(Tabs().currentIndex(), c.tab) << dropped;
    EXPECT_EQ(TextOf(c.box), path) << dropped;
    EXPECT_EQ(window->state().inputPath, path) << dropped;
  }
  // Opening a file just fills in the box: no message has come, the Basic Information dialog is
  // closed and the input file has not been opened.
  EXPECT_EQ(messages, std::vector<Message>{});
  EXPECT_FALSE(DialogOpen());
  EXPECT_FALSE(window->state().inputFileNo.is_open());
}

// Detail billing is also where a file lands when its kind cannot be told: text that is no switch
// file and a path that does not exist both go to the detail tab, without a message.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenFileTest,
    ::testing::Values(OpenCase{"DetailBillingWithThePrefix",
                               [](WindowDesktopTest& t) { return t.DetailFile("file0001.dat"); },
                               kDetailTab, "txtIPF"},
                      OpenCase{"DetailBillingWithoutThePrefix",
                               [](WindowDesktopTest& t) {
                                 DetailFileSpec spec;
                                 spec.withPrefix = false;
                                 return t.DetailFile("file0002", spec);
                               },
                               kDetailTab, "txtIPF"},
                      OpenCase{"TaxilLabelAt928",
                               [](WindowDesktopTest& t) { return t.TaxilFile("taxil 1.dat"); },
                               kTaxilTab, "txtIPF1"},
                      OpenCase{"TaxilLabelAtTheStart",
                               [](WindowDesktopTest& t) {
                                 // The taxil type code in a file without the prefix, so the label
                                 // stands at the start. The expected tab is the detail one: the
                                 // code by itself does not send a file to the taxil tab.
                                 DetailFileSpec spec;
                                 spec.withPrefix = false;
                                 spec.label.typeCode = "E3E7";
                                 return t.DetailFile("taxil-no-prefix.dat", spec);
                               },
                               kDetailTab, "txtIPF"},
                      OpenCase{"NeitherKind",
                               [](WindowDesktopTest& t) {
                                 WriteFileBytes(t.temp.File("notes.dat"), "not a switch file\n");
                                 return t.temp.File("notes.dat");
                               },
                               kDetailTab, "txtIPF"},
                      OpenCase{"Missing",
                               [](WindowDesktopTest& t) { return t.temp.File("gone.dat"); },
                               kDetailTab, "txtIPF"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(WindowDesktopTest, RelativePathIsMadeAbsoluteAndTheSameBoxTextStillTakesTheInput) {
  const std::string input = TaxilFile("taxil0001.dat");
  // The working directory belongs to the whole process, so it is put back right after the call and
  // before the checks; otherwise later tests would resolve relative paths in this test's folder.
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  window->OpenFile("taxil0001.dat");
  fs::current_path(before);
  // The system reports the working directory with symbolic links resolved, while the test's folder
  // may be reached through one, so the expected path is made canonical.
  EXPECT_EQ(TextOf("txtIPF1"), (fs::canonical(temp.path()) / "taxil0001.dat").string());
  Type("txtIPF", "/data/other.dat");  // the detail box was changed last
  // The box already holds this very text, and a QLineEdit sends no textChanged signal when its
  // text stays the same. Taking the input must therefore not depend on that signal, or the state
  // would keep the path typed into the detail box.
  window->OpenFile(QString::fromStdString(TextOf("txtIPF1")));
  EXPECT_EQ(window->state().inputPath, TextOf("txtIPF1"));
}

TEST_F(WindowDesktopTest, FileDroppedOnAnEditBoxIsTheWindowsAndTextDroppedIsTheBoxs) {
  const std::string taxil = TaxilFile("taxil0001.dat");
  // A QLineEdit takes dropped text by itself and could insert the file's address as text. The
  // unchanged default path checked below shows that it did not.
  Drop(Edit("txtSingFile"), {QUrl::fromLocalFile(QString::fromStdString(taxil))});
  EXPECT_EQ(Tabs().currentIndex(), kTaxilTab);
  EXPECT_EQ(TextOf("txtIPF1"), taxil);
  EXPECT_EQ(TextOf("txtSingFile"), DefaultReportPath());
}

TEST_F(WindowDesktopTest, DroppedFolderIsNotTakenAndTheFileBesideItIs) {
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(temp.path().string()));
  // Tried on the window and on an edit box, because the box has drop handling of its own.
  for (QWidget* target :
       {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(&Edit("txtIPF"))}) {
    Drop(*target, {folder});
    EXPECT_EQ(TextOf("txtIPF"), "");
    EXPECT_EQ(window->state().inputPath, "");
  }
  const std::string input = DetailFile("file0001.dat");
  // The folder comes first in the list, so taking the first local path without looking at what it
  // is would fail here.
  Drop(*window, {folder, QUrl::fromLocalFile(QString::fromStdString(input))});
  EXPECT_EQ(TextOf("txtIPF"), input);
  EXPECT_EQ(window->state().inputPath, input);
}

TEST_F(WindowDesktopTest, NothingIsTakenFromADropDuringARun) {
  const std::string input = DetailFile("file0001.dat");
  const std::string taxil = TaxilFile("taxil0001.dat");
  // The message comes from within the run, so dropping from this callback falls inside it. The
  // input, the tab and the other box must all stay as they were.
  onMessage = [&] { Drop(*window, {QUrl::fromLocalFile(QString::fromStdString(taxil))}); };
  ASSERT_NO_FATAL_FAILURE(Extract(input));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(TextOf("txtIPF1"), "");
  EXPECT_EQ(Tabs().currentIndex(), kDetailTab);
  EXPECT_EQ(window->state().inputPath, input);
}

// -- Keyboard -----------------------------------------------------------------------------

struct Mnemonic {
  // The object name of the button, by which the test finds it; the key below is the one pressed
  // together with Alt.
  const char* button;
  const char* shown;  // the caption as shown, trailing spaces and all
  Qt::Key key;
};

// A letter may occur once per tab: S belongs to Single File, so Selected has L, and D belongs to
// Delimited, so Datewise has W. The two tables may share letters, as B and C do, since one tab
// shows at a time. The rows are pressed in this order, so a row meets the window as the earlier
// rows left it.
const std::vector<Mnemonic> kDetailMnemonics = {
    {"cmdBrowse", "Browse", Qt::Key_B},   {"rad0", "Multi File ", Qt::Key_M},
    {"rad1", "Single File ", Qt::Key_S},  {"rad2", "Fixed Width", Qt::Key_F},
    {"rad3", "Delimited", Qt::Key_D},     {"rad6", "All", Qt::Key_A},
    {"rad7", "Selected", Qt::Key_L},      {"rad4", "Datewise", Qt::Key_W},
    {"rad5", "No of Records", Qt::Key_N}, {"cmdGO", "Extract Data", Qt::Key_E},
    {"cmdNO", "Cancel", Qt::Key_C},
};
const std::vector<Mnemonic> kTaxilMnemonics = {
    {"cmdBrowse1", "Browse", Qt::Key_B},
    {"cmdGO1", "Generate Report", Qt::Key_G},
    {"cmdVRF1", "View Report File", Qt::Key_V},
    {"cmdNO1", "Cancel", Qt::Key_C},
};

TEST_F(WindowDesktopTest, EveryMnemonicClicksItsButtonOnItsTabAndTheCaptionsShowAsBefore) {
  ASSERT_NO_FATAL_FAILURE(Activate());
  Tabs().setCurrentIndex(kTaxilTab);
  // A report has to be made first, because View Report File cannot be clicked before there is one.
  Type("txtIPF1", TaxilFile("taxil0001.dat"));
  Type("txtOPF1", temp.File("report.txt"));
  Click("cmdGO1");  // View Report File is enabled
  messages.clear();
  // Cancel would end the program at once; Extract Data and Generate Report give their messages.
  window->port().endProgram = [] {};
  for (const auto& [tab, mnemonics] :
       {std::pair{kDetailTab, &kDetailMnemonics}, std::pair{kTaxilTab, &kTaxilMnemonics}}) {
    // A mnemonic works only while its button is visible, so the tab must be in front before the
    // keys are sent.
    Tabs().setCurrentIndex(tab);
    std::vector<QKeySequence> keys;
    for (const Mnemonic& m : *mnemonics) {
      auto& button = Find<QAbstractButton>(m.button);
      QString shown = button.text();
      shown.remove(shown.indexOf('&'), 1);
      EXPECT_EQ(shown.toStdString(), m.shown) << m.button;
      EXPECT_EQ(QKeySequence::mnemonic(button.text()), QKeySequence(Qt::ALT | m.key)) << m.button;
      keys.push_back(QKeySequence::mnemonic(button.text()));
      // The row for Single File was pressed earlier in the loop and disabled Datewise and No of
      // Records, and a disabled button does not answer its mnemonic.
      if (!button.isEnabled())
        Rad(kRadMultiFile).click();  // the File Change pair is off under Single File
      int clicks = 0;
      const auto connection =
          QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
      QTest::keyClick(window.get(), m.key, Qt::AltModifier);
      // Qt answers a mnemonic with an animated click, so the signal comes a moment after the key
      // and has to be waited for. If two buttons on the tab shared the letter, the shortcut would
      // be ambiguous and neither would be clicked.
      EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 1000)) << m.button;
      // The lambda refers to the counter of this pass, which is gone in the next one, so the
      // connection must not outlive it.
      QObject::disconnect(connection);
      // While the dialog is the active window, the next mnemonic would not reach the main window;
      // hence the hiding and the new activation.
      if (DialogOpen()) {  // Extract Data opened it over the window
        window->basicInfoDialog().hide();
        ASSERT_NO_FATAL_FAILURE(Activate());
      }
    }
    // Compares each pair once, by starting the inner index after the outer one.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j)
        EXPECT_NE(keys[i], keys[j]) << (*mnemonics)[i].button << " " << (*mnemonics)[j].button;
    }
  }
  for (const auto& [button, shown] :
       {std::pair{"Command1", "Proceed"}, std::pair{"Command2", "Abort"}}) {
    QString text = window->basicInfoDialog().findChild<QPushButton*>(button)->text();
    EXPECT_EQ(text.remove('&').toStdString(), shown);
  }
}

TEST_F(WindowDesktopTest, CtrlOBrowsesOnTheCurrentTabCtrlQAndCtrlWClose) {
  ASSERT_NO_FATAL_FAILURE(Activate());
  // The path the file picker will hand back; the filters it is asked with are collected for the
  // check below.
  nextPick = QString::fromStdString(temp.File("picked.dat"));
  for (const int tab : {kDetailTab, kTaxilTab, 2}) {
    Tabs().setCurrentIndex(tab);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  }
  // Three presses, but two pickers: the third tab has no input to browse for, so Ctrl+O does
  // nothing there.
  EXPECT_EQ(filters,
            (std::vector<QString>{QtFilterOf(kDetailInputFilter), QtFilterOf(kTaxilInputFilter)}));
  EXPECT_EQ(TextOf("txtIPF"), nextPick->toStdString());
  EXPECT_EQ(TextOf("txtIPF1"), nextPick->toStdString());

  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(ends, 1);
  // The first shortcut closed the window, so it is shown and activated again before the second is
  // tried.
  window->show();
  ASSERT_NO_FATAL_FAILURE(Activate());
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(ends, 2);
}

TEST_F(WindowDesktopTest, CtrlQAndCtrlWCloseAlsoWhileBasicInformationIsTheActiveWindow) {
  const std::string input = DetailFile("file0001.dat");
  FrmInfo& dialog = window->basicInfoDialog();
  for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
    // Each key needs a fresh start, since the key before it closed both the window and the dialog.
    window->show();
    Type("txtIPF", input);
    Click("cmdGO");
    ASSERT_TRUE(DialogOpen());
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const int before = ends;
    QTest::keyClick(&dialog, key, Qt::ControlModifier);
    // Exactly one more end: a shortcut handled by both the dialog and the window would count
    // twice.
    EXPECT_EQ(ends, before + 1) << QKeySequence(key).toString().toStdString();
    EXPECT_FALSE(DialogOpen());
  }
}

TEST_F(WindowDesktopTest, EscapeClosesBasicInformation) {
  Type("txtIPF", DetailFile("file0001.dat"));
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  QTest::keyClick(&window->basicInfoDialog(), Qt::Key_Escape);
  EXPECT_FALSE(DialogOpen());
  // Escape presses neither of the dialog's buttons, so the flag in the state has to follow the
  // closing itself.
  EXPECT_FALSE(window->state().window.basicInfoOpen);
}

// The controls Tab reaches on a page, in order.
std::vector<std::string> TabOrderOf(QWidget& page) {
  // Qt links the widgets of a window in a ring, so the walk starts after the page and stops when
  // it is back at the first widget it saw. That widget is null before the first step, which lets
  // the loop begin.
  std::vector<std::string> names;
  QWidget* first = nullptr;
  for (QWidget* widget = page.nextInFocusChain(); widget != first;
       widget = widget->nextInFocusChain()) {
    if (first == nullptr)
      first = widget;
    // Keeps widgets inside the page that accept Tab and have a name. One with a focus proxy is
    // skipped because it hands the focus on: the inner edit of the drop-down list would otherwise
    // stand beside the list itself. Whether a control is enabled does not matter here.
    if (page.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
        widget->focusProxy() == nullptr && !widget->objectName().isEmpty())
      names.push_back(widget->objectName().toStdString());
  }
  return names;
}

TEST_F(WindowDesktopTest, TabGoesTopToBottomLeftColumnBeforeRight) {
  std::vector<std::string> detail;
  // The field check boxes form the left column and are numbered from 1 in tab order, so a new
  // field extends the expected list through kFieldCount.
  for (int index = 1; index <= kFieldCount; ++index)
    detail.push_back("optData" + std::to_string(index));
  for (const char* name :
       {"txtIPF", "cmdBrowse", "txtSingFile", "rad0", "rad1", "rad2", "rad3", "Combo1", "rad6",
        "rad7", "txtCgID", "txtCdID", "rad4", "rad5", "txtRec", "cmdGO", "cmdNO"})
    detail.push_back(name);
  EXPECT_EQ(TabOrderOf(Find<QWidget>("pageDetailBilling")), detail);
  EXPECT_EQ(
      TabOrderOf(Find<QWidget>("pageTaxilReport")),
      (std::vector<std::string>{"chkHFT1", "chkHET1", "chkCD1", "chkCT1", "chkID1", "chkCntr1",
                                "chkCntr2", "chkCntr3", "chkCntr4", "chkADInfo", "txtIPF1",
                                "cmdBrowse1", "txtOPF1", "cmdGO1", "cmdVRF1", "cmdNO1"}));
}

// -- Screen readers, dark palettes, the About page -----------------------------------------

// What a screen reader says for a control: the name its accessible interface gives, and the
// label it is labelled by (the first of its label relations).
std::string SpokenName(QWidget& widget) {
  // The interface belongs to Qt and must not be deleted. It is null for a widget without
  // accessibility support, which here gives an empty name and so a failed comparison instead of a
  // crash.
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&widget);
  return spoken != nullptr ? spoken->text(QAccessible::Name).toStdString() : std::string();
}
std::string LabelledBy(QWidget& widget) {
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&widget);
  if (spoken == nullptr)
    return std::string();
  // Each entry pairs an interface with its relation; asked for Label, the interfaces are those of
  // the widgets that label this one.
  const auto labels = spoken->relations(QAccessible::Label);
  return labels.empty() ? std::string()
                        : labels.front().first->text(QAccessible::Name).toStdString();
}

TEST_F(WindowDesktopTest, EveryBoxIsNamedAfterItsLabelSoInputAndOutputAreToldApart) {
  const std::vector<std::pair<const char*, const char*>> boxes = {
      {"txtIPF", "Input Binary File Name"}, {"txtSingFile", "O/P Single File Name"},
      {"txtCgID", "Calling Number"},        {"txtCdID", "Called Number"},
      {"txtRec", "No of Records"},          {"txtIPF1", "Input Binary File Name"},
      {"txtOPF1", "Out Put File Name"},
  };
  // Checks the name and the label relation separately, because a name set by hand would pass the
  // first check without tying the box to its label.
  for (const auto& [name, label] : boxes) {
    EXPECT_EQ(SpokenName(Edit(name)), label) << name;
    EXPECT_EQ(LabelledBy(Edit(name)), label) << name;
  }
  // On Linux the name of an editable drop-down list is its text; its label comes by relation.
  EXPECT_EQ(LabelledBy(Find<QComboBox>("Combo1")), "Delimiter");
  EXPECT_NE(SpokenName(Edit("txtIPF")), SpokenName(Edit("txtSingFile")));
  EXPECT_NE(SpokenName(Edit("txtIPF1")), SpokenName(Edit("txtOPF1")));
}

// The texts drawn in the dark blue of the window (the "Report" frames, their labels and the
// values of Basic Information) and in the banner's blue.
struct BlueText {
  const char* name;
  // The colour the text must have under a light palette; under a dark one the palette's link
  // colour takes its place.
  QColor designed;
};
const std::vector<BlueText> kBlueTexts = {
    {"FrameReport", QColor(0, 0, 192)},  {"lbldir", QColor(0, 0, 192)},
    {"lblRpt", QColor(0, 0, 192)},       {"lblrcd", QColor(0, 0, 192)},
    {"FrameReport1", QColor(0, 0, 192)}, {"lblRpt1", QColor(0, 0, 192)},
    {"lblBasInfo0", QColor(0, 0, 192)},  {"lblBasInfo5", QColor(0, 0, 192)},
    {"lblVarnex", QColor(0, 0, 255)},
};

QPalette PaletteOf(const QColor& window, const QColor& text, const QColor& link) {
  // Starts from the application's present palette, so the other roles stay as they are; setColor
  // without a group sets the role for active, inactive and disabled widgets alike.
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Link, link);
  return palette;
}

TEST_F(WindowDesktopTest, BlueTextsTakeTheLinkColourOnADarkPaletteAndKeepTheirBlueOnALightOne) {
  // The palette is shared by the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette before = QApplication::palette();
  // Looks in the main window first and then in the dialog, since the table mixes texts of both. A
  // missing widget gives an invalid colour, so the comparison fails and the test goes on.
  auto shown = [this](const char* name) {
    auto* widget = window->findChild<QWidget*>(name);
    if (widget == nullptr)
      widget = window->basicInfoDialog().findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget != nullptr ? widget->palette().color(QPalette::WindowText) : QColor();
  };
  // The desktop turns dark while the window is open, and a window opens on the dark desktop.
  const QColor link(120, 180, 255);
  QApplication::setPalette(PaletteOf(QColor(30, 30, 30), Qt::white, link));
  for (const BlueText& text : kBlueTexts)
    EXPECT_EQ(shown(text.name), link) << text.name;
  {
    // The loop above covers windows that were open when the palette changed; this one is built
    // under the dark palette and so covers the colours chosen at construction.
    FrmBill opened;
    EXPECT_EQ(opened.findChild<QWidget*>("lblRpt")->palette().color(QPalette::WindowText), link);
  }
  // A light palette, whatever its link colour, keeps the window's own blues exactly.
  QApplication::setPalette(PaletteOf(QColor(240, 240, 240), Qt::black, QColor(0, 120, 0)));
  // The link colour is green here, so a text still painted in the link colour could not pass for
  // the designed blue.
  for (const BlueText& text : kBlueTexts)
    EXPECT_EQ(shown(text.name), text.designed) << text.name;
  QApplication::setPalette(before);
  // This also relies on the palette the tests start with counting as a light one.
  for (const BlueText& text : kBlueTexts)
    EXPECT_EQ(shown(text.name), text.designed) << text.name;
}

TEST_F(WindowDesktopTest, AboutPageNamesTheLicence) {
  std::vector<std::string> lines;
  for (const QLabel* label : Find<QWidget>("pageAbout").findChildren<QLabel*>())
    lines.push_back(label->text().toStdString());
  // Matches the complete text of one label, so rewording the licence line on the page means
  // changing it here too.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "(C) The Varnex authors. MIT licence: see LICENSE."),
      lines.end());
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("All rights reserved"), std::string::npos) << line;
}

// -- Tooltips, the folder link, no program to show ----------------------------------------

TEST_F(WindowDesktopTest, EditBoxWhoseTextDoesNotFitShowsItWholeAsTooltip) {
  const std::string longPath =
      "/srv/exchange/billing/2007/April/tapes copied from the switch by the night shift/FDTIL/"
      "file0001.dat";
  for (const char* box : {"txtIPF", "txtSingFile", "txtCgID", "txtIPF1", "txtOPF1"}) {
    Type(box, longPath);
    EXPECT_EQ(Edit(box).toolTip().toStdString(), longPath) << box;
    // A short text in the same box must take the tooltip away again.
    Type(box, "/a.dat");
    EXPECT_EQ(Edit(box).toolTip(), "") << box;
  }
  // The delimiter is typed under the Delimited choice, and the tooltip is asked of the list's
  // inner edit, which holds the text.
  Rad(kRadDelimited).click();
  TypeIntoDelimiter("a delimiter much longer than the box");
  EXPECT_EQ(Find<QComboBox>("Combo1").lineEdit()->toolTip(),
            "a delimiter much longer than the box");
}

struct LinkCase {
  const char* name;
  // Chooses between the two output modes, which differ in the folder the link must open.
  bool singleFile;
};
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderLinkTest : public WindowDesktopTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FolderLinkTest, ClickAfterAnExtractionOpensTheFolderAndNoFileManagerIsSaid) {
  // The long folder name makes the output line too wide in multi-file mode, so the whole text has
  // to appear in the tooltip.
  const std::string deep = temp.File("a folder whose name is long enough to cut the output line");
  fs::create_directories(deep);
  const std::string input = deep + "/file0001.dat";
  WriteFileBytes(input, DetailFileBytes());
  FittedLabel& line = Status("lbldir");
  // Taken before the run, to show at the end that becoming a link does not change the colour of
  // the text.
  const QPalette colours = line.palette();
  QTest::mouseClick(&line, Qt::LeftButton);
  EXPECT_EQ(foldersOpened, std::vector<std::string>{});  // nothing to open before a run
  EXPECT_EQ(line.cursor().shape(), Qt::ArrowCursor);

  // In multi-file mode the output folder is made beside the input; in single-file mode the link
  // leads to the folder that holds the single file, compared in its canonical form.
  std::string folder = deep + "/3-5-05_FDTIL";
  if (GetParam().singleFile) {
    Rad(kRadSingleFile).click();
    Type("txtSingFile", temp.File("single.txt"));
    folder = fs::canonical(temp.path()).string();
  }
  ASSERT_NO_FATAL_FAILURE(Extract(input));
  ASSERT_EQ(messages.size(), 1u);
  const QString text = line.text();
  EXPECT_EQ(text.toStdString(), window->state().window.lbldir);
  EXPECT_EQ(line.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(line.toolTip().endsWith(
      QString::fromStdString("Click to open " + folder + " in the file manager")))
      << line.toolTip().toStdString();
  // The tooltip starts with the line's text exactly when the line is cut; otherwise it holds the
  // hint about clicking alone.
  EXPECT_EQ(line.toolTip().startsWith(text), line.IsCut());

  QTest::mouseClick(&line, Qt::LeftButton);
  EXPECT_EQ(foldersOpened, std::vector<std::string>{folder});
  EXPECT_EQ(messages.size(), 1u);
  // From here on the fixture reports that no program could be started, so the same click must now
  // end in a message.
  programsStart = false;
  QTest::mouseClick(&line, Qt::LeftButton);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1],
            (Message{"No program to show " + folder + " was found", "", MessageIcon::Information}));
  EXPECT_EQ(line.text(), text);
  EXPECT_EQ(line.palette().color(QPalette::WindowText), colours.color(QPalette::WindowText));
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderLinkTest,
                         ::testing::Values(LinkCase{"MultiFile", false},
                                           LinkCase{"SingleFile", true}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return info.param.name;
                         });

TEST_F(WindowDesktopTest, AfterDoneTheTaxilStatusLineTipsTheReportsPathAndNoViewerIsSaid) {
  Tabs().setCurrentIndex(kTaxilTab);
  Type("txtIPF1", TaxilFile("taxil0001.dat"));
  const fs::path before = fs::current_path();
  // The report is given by a relative name, so its full path depends on the working directory
  // during the run, which is put back once the run is over.
  fs::current_path(temp.path());
  Type("txtOPF1", "report.txt");
  Click("cmdGO1");
  fs::current_path(before);
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_EQ(messages[0].title, "DONE");
  const std::string report = (fs::canonical(temp.path()) / "report.txt").string();
  EXPECT_EQ(Status("lblRpt1").toolTip().toStdString(), report);
  EXPECT_EQ(Status("lblRpt1").text().toStdString(), window->state().window.lblRpt1);

  programsStart = false;
  // The full path is typed because the working directory has changed back, and "report.txt" would
  // now name a file in another folder.
  Type("txtOPF1", report);
  Click("cmdVRF1");
  // The viewer was asked for the right file; the message that follows is about the program not
  // starting.
  EXPECT_EQ(viewed, std::vector<std::string>{report});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1],
            (Message{"No program to show " + report + " was found", "", MessageIcon::Information}));

  Type("txtIPF1", temp.File("missing.dat"));  // a failed run leaves no path to tip
  Click("cmdGO1");
  // The tooltip of the earlier run must go, or the line would still point to a report that this
  // run did not make.
  EXPECT_EQ(Status("lblRpt1").toolTip(), "");
}

}  // namespace
}  // namespace varnex::app
