// The messages of the window's runs that end short of plain success: the warning after a run
// that did not meet the end of its data or met damage (the summary or DONE first, then the
// exclamation box naming the input), and the refusals of an output that would destroy or double
// billing records (a folder holding another input's output, a switch file as the single output
// file, a file of an output folder as the single file or the report), after which nothing is
// written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "gui/frm_bill_fixture.h"
#include "gui/qt_environment.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex::app {
namespace {

using varnex::testing::ReadFileBytes;
using varnex::testing::WriteFileBytes;

// Google Test takes ownership of the environment and sets it up before the first test. The call
// has to run during static initialisation, which is all this variable is for, as nothing reads it.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string CallsFile(int calls) {
  std::vector<varnex::switch_files::CallRecordSpec> records(static_cast<std::size_t>(calls));
  records.push_back(varnex::switch_files::CallRecordSpec::EndOfData());
  return varnex::switch_files::BuildDetailFile({}, records);
}

class RunMessagesTest : public FrmBillTest {
 protected:
  // The window belongs to the base fixture, so it still exists here and its state can be closed
  // before the base is destroyed.
  ~RunMessagesTest() override { CloseAllFiles(window->state()); }

  // Clearing first means `messages` holds only what this run said, even in a test that extracts
  // twice. Command1 is the dialog's Proceed button, and the run is over when its click returns.
  void Extract(const std::string& input) {
    messages.clear();
    Type("txtIPF", input);
    Click("cmdGO");
    window->basicInfoDialog().findChild<QPushButton*>("Command1")->click();
  }

  TempDir& dir = temp;
};

TEST_F(RunMessagesTest, FolderOfAnotherInputIsRefused) {
  const std::string first = dir.File("file0001.dat");
  const std::string second = dir.File("file0002.dat");
  WriteFileBytes(first, CallsFile(3));
  // Both files come from the same default label, so both runs lead to the same output folder. Only
  // the number of calls differs, 3 against 1.
  WriteFileBytes(second, CallsFile(1));
  Extract(first);
  ASSERT_EQ(messages.size(), 1u);
  const std::string dateFile = dir.File("3-5-05_FDTIL/Det_05-5-3.txt");
  // Taken after the first run and before the refused one, so the last check would notice both an
  // overwrite and an append.
  const std::string kept = ReadFileBytes(dateFile);
  Extract(second);
  EXPECT_EQ(messages, (std::vector<Message>{{dir.File("3-5-05_FDTIL") + " holds the output of " +
                                                 first + "; move it away first",
                                             "ERROR", MessageIcon::Critical}}));
  EXPECT_EQ(ReadFileBytes(dateFile), kept);
}

TEST_F(RunMessagesTest, SwitchFileAsTheSingleFileIsRefused) {
  const std::string input = dir.File("file0001.dat");
  const std::string other = dir.File("file0002.dat");
  WriteFileBytes(input, CallsFile(3));
  WriteFileBytes(other, CallsFile(1));
  window->findChild<QRadioButton*>("rad1")->click();  // Single File
  window->findChild<QLineEdit*>("txtSingFile")->setText(QString::fromStdString(other));
  Extract(input);
  // Comparing the whole list also proves that no summary follows the refusal.
  EXPECT_EQ(messages,
            (std::vector<Message>{{other + " is a switch file; choose another output file", "ERROR",
                                   MessageIcon::Critical}}));
  EXPECT_EQ(ReadFileBytes(other), CallsFile(1));
}

// A file of a multi-file run's output folder is no single file and no report: both are refused
// naming the folder, and the file stays as the folder run left it.
TEST_F(RunMessagesTest, FileOfAnOutputFolderIsNoSingleFileOrReport) {
  const std::string input = dir.File("file0001.dat");
  WriteFileBytes(input, CallsFile(3));
  Extract(input);
  const std::string folder = dir.File("3-5-05_FDTIL");
  const std::string dateFile = folder + "/Det_05-5-3.txt";
  const std::string kept = ReadFileBytes(dateFile);
  const Message refused{
      dateFile + " belongs to the output in " + folder + "; choose another output file", "ERROR",
      MessageIcon::Critical};

  window->findChild<QRadioButton*>("rad1")->click();  // Single File
  window->findChild<QLineEdit*>("txtSingFile")->setText(QString::fromStdString(dateFile));
  Extract(input);
  EXPECT_EQ(messages, std::vector<Message>{refused});

  messages.clear();
  const std::string taxil = dir.File("taxil0001.dat");
  WriteFileBytes(
      taxil, varnex::switch_files::BuildTaxilFile({}, {varnex::switch_files::TaxilRecordSpec{}}));
  Type("txtIPF1", taxil);
  Type("txtOPF1", dateFile);
  window->findChild<QPushButton*>("cmdGO1")->click();
  EXPECT_EQ(messages, std::vector<Message>{refused});
  EXPECT_EQ(ReadFileBytes(dateFile), kept);
}

TEST_F(RunMessagesTest, CutDetailFileShowsTheSummaryThenTheWarning) {
  const std::string input = dir.File("file0001.dat");
  std::vector<varnex::switch_files::CallRecordSpec> calls(60);
  calls.push_back(varnex::switch_files::CallRecordSpec::EndOfData());
  varnex::testing::WriteFileBytes(input,
                                  varnex::switch_files::BuildDetailFile({}, calls).substr(0, 3400));
  Extract(input);
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
  EXPECT_EQ(messages[1], (Message{input + " has no end-of-data record: the file may be incomplete",
                                  "WARNING", MessageIcon::Exclamation}));
}

TEST_F(RunMessagesTest, CopyWithAHoleShowsTheSummaryThenTheDamageWarning) {
  const std::string input = dir.File("file0001.dat");
  // Block 1 of blocks 0-4 blank, as a bad sector copies.
  WriteFileBytes(input, varnex::switch_files::WithBlankBytes(CallsFile(200), 928 + 2052, 2048));
  Extract(input);
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0], (Message{"Successfully Done.   Total 152   Records have been Written in 0 "
                                  "Secs",
                                  "Data Extraction Completed", MessageIcon::Information}));
  EXPECT_EQ(messages[1], (Message{input + ": 1 damaged stretches, 1 blocks, up to 48 calls "
                                          "missing; the first at blocks 1-1, offset 2980",
                                  "WARNING", MessageIcon::Exclamation}));
}

TEST_F(RunMessagesTest, TaxilReportWithoutItsEndMarkerShowsDoneThenTheWarning) {
  const std::string input = dir.File("taxil0001.dat");
  varnex::switch_files::TaxilFileSpec spec;
  spec.endMarker = false;
  varnex::testing::WriteFileBytes(
      input, varnex::switch_files::BuildTaxilFile(spec, {varnex::switch_files::TaxilRecordSpec{}})
                 .substr(0, 960 + 32));
  Type("txtIPF1", input);
  Type("txtOPF1", dir.File("report.txt"));
  window->findChild<QPushButton*>("cmdGO1")->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            (Message{"1    Records Have Been Written", "DONE", MessageIcon::Information}));
  EXPECT_EQ(messages[1], (Message{input + " has no end marker: the file may be incomplete",
                                  "WARNING", MessageIcon::Exclamation}));
}

}  // namespace
}  // namespace varnex::app
