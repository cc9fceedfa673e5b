// The window's warning after a run that did not meet the end of its data: the summary (or DONE)
// first, then the exclamation box naming the input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "gui/qt_environment.h"
#include "support/recording_port.h"
#include "support/switch_file_builder.h"
#include "support/temp_dir.h"

namespace varnex::app {
namespace {

using varnex::testing::Message;

// Runs an extraction and a TAXIL report on inputs cut short and checks the two messages and their
// order. The fixture redirects the window's port, so boxes become entries in a list and nothing
// waits for a user. Each test writes its cut file, types the paths, clicks through the run and
// reads that list.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class IncompleteInputTest : public ::testing::Test {
 protected:
  IncompleteInputTest() {
    // Replaced before any click, as a real message box would block the test until answered.
    window->port().presentMessage = [this](const std::string& text, const std::string& title,
                                           MessageIcon icon) {
      messages.push_back({text, title, icon});
    };
    window->port().endProgram = [] {};
  }
  // Runs before the members are destroyed, while window still exists.
  ~IncompleteInputTest() override { CloseAllFiles(window->state()); }

  void Type(const char* box, const std::string& text) {
    window->findChild<QLineEdit*>(box)->setText(QString::fromStdString(text));
  }
  // Takes the parent because Command1 belongs to the dialog, not to the main window.
  void Click(QWidget& parent, const char* button) {
    parent.findChild<QPushButton*>(button)->click();
  }

  // Declared first and so destroyed last, after the window that works on files in it.
  varnex::testing::TempDir dir;
  std::unique_ptr<FrmBill> window = std::make_unique<FrmBill>();
  std::vector<Message> messages;
};

TEST_F(IncompleteInputTest, CutDetailFileShowsTheSummaryThenTheWarning) {
  const std::string input = dir.File("file0001.dat");
  std::vector<varnex::testing::CallRecordSpec> calls(60);
  calls.push_back(varnex::testing::CallRecordSpec::EndOfData());
  // The end-of-data record comes last, so keeping only the first 3400 bytes drops it along with
  // some calls.
  varnex::testing::WriteFileBytes(input,
                                  varnex::testing::BuildDetailFile({}, calls).substr(0, 3400));
  Type("txtIPF", input);
  Click(*window, "cmdGO");
  Click(window->basicInfoDialog(), "Command1");
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
  EXPECT_EQ(messages[1], (Message{input + " has no end-of-data record: the file may be incomplete",
                                  "WARNING", MessageIcon::Exclamation}));
}

TEST_F(IncompleteInputTest, TaxilReportWithoutItsEndMarkerShowsDoneThenTheWarning) {
  const std::string input = dir.File("taxil0001.dat");
  varnex::testing::TaxilFileSpec spec;
  // Leaves out the marker; the cut to 992 bytes below still leaves one record to be counted.
  spec.endMarker = false;
  varnex::testing::WriteFileBytes(
      input, varnex::testing::BuildTaxilFile(spec, {varnex::testing::TaxilRecordSpec{}})
                 .substr(0, 960 + 32));
  Type("txtIPF1", input);
  Type("txtOPF1", dir.File("report.txt"));
  Click(*window, "cmdGO1");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            (Message{"1    Records Have Been Written", "DONE", MessageIcon::Information}));
  EXPECT_EQ(messages[1], (Message{input + " has no end marker: the file may be incomplete",
                                  "WARNING", MessageIcon::Exclamation}));
}

}  // namespace
}  // namespace varnex::app
