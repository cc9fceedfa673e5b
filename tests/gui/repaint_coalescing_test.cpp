// The window's repaints during a run, on Qt's offscreen platform, with the port's clock
// replaced by one the test steps: a run of many blocks does not paint once per block while
// the clock stands still, paints every request when each one comes a whole interval after the
// last, and whichever way it goes, the summary box opens over the final captions ("100%", the
// last block) and the window shows exactly the window values when the command returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "core/window_values.h"
#include "gui/qt_environment.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex::app {
namespace {

using Time = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr std::int64_t kBlocks = 240;

// kBlocks blocks of calls, without an end-of-data record.
std::string ManyBlocksFile() {
  return varnex::switch_files::BuildDetailFile(
      {}, std::vector<varnex::switch_files::CallRecordSpec>(kBlocks * 48));
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// The four labels of a detail run, as shown and as held in the window values.
constexpr std::array<const char*, 4> kRunLabels = {"lbldir", "lblRpt", "lblrcd", "lblProgress"};

class RepaintCoalescingTest : public ::testing::Test {
 public:
  RepaintCoalescingTest() {
    window->port().monotonicNow = [this] {
      now += step;
      return now;
    };
    window->port().presentMessage = [this](const std::string& text, const std::string& title,
                                           MessageIcon) {
      // The captions under the first box: the summary.
      if (messages.empty()) {
        shownAtMessage = Shown();
        heldAtMessage = Held();
      }
      messages.push_back(title + ": " + text);
    };
    window->port().endProgram = [] {};
    window->show();
    // Paint events reach the labels once the window system shows the window.
    for (int round = 0; round < 100 && !window->windowHandle()->isExposed(); ++round)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
  }
  ~RepaintCoalescingTest() override { CloseAllFiles(window->state()); }

  QLabel& Label(const char* name) { return *window->findChild<QLabel*>(name); }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const char* name : kRunLabels)
      texts.push_back(Label(name).text().toStdString());
    return texts;
  }
  std::vector<std::string> Held() {
    const WindowValues& values = window->state().window;
    return {values.lbldir, values.lblRpt, values.lblrcd, values.lblProgress};
  }

  // Chooses the file and presses "Extract Data", ready for "Proceed".
  void Prepare() {
    const std::filesystem::path input = temp.path() / "file0001.dat";
    varnex::testing::WriteFileBytes(input.string(), ManyBlocksFile());
    window->findChild<QLineEdit*>("txtIPF")->setText(QString::fromStdString(input.string()));
    window->findChild<QPushButton*>("cmdGO")->click();
    ASSERT_TRUE(window->basicInfoDialog().isVisible());
  }
  void Proceed() { window->basicInfoDialog().findChild<QPushButton*>("Command1")->click(); }

  varnex::testing::TempDir temp;
  std::unique_ptr<FrmBill> window = std::make_unique<FrmBill>();
  Time now{};
  milliseconds step{0};
  std::vector<std::string> messages;
  std::vector<std::string> shownAtMessage;
  std::vector<std::string> heldAtMessage;
};

struct ClockCase {
  const char* name;
  milliseconds step;  // how far the clock moves at each reading
};
void PrintTo(const ClockCase& c, std::ostream* out) {
  *out << c.name;
}

class RunRepaintsTest : public RepaintCoalescingTest,
                        public ::testing::WithParamInterface<ClockCase> {};

TEST_P(RunRepaintsTest, SummaryOpensOverTheFinalCaptionsAndTheWindowEndsOnTheWindowValues) {
  step = GetParam().step;
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Proceed();

  // The summary, then the warning of a file whose blocks end without an end-of-data record.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Data Extraction Completed: ", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("WARNING: ", 0), 0u) << messages[1];
  EXPECT_EQ(heldAtMessage[3], "100%");
  EXPECT_EQ(heldAtMessage[2], "-< Tape Block Being Read :" + std::to_string(kBlocks + 1));
  EXPECT_EQ(shownAtMessage, heldAtMessage);
  EXPECT_EQ(Shown(), Held());
  EXPECT_EQ(Label("lblProgress").text(), "");
}

INSTANTIATE_TEST_SUITE_P(Clocks, RunRepaintsTest,
                         ::testing::Values(ClockCase{"StandingStill", milliseconds(0)},
                                           ClockCase{"OneMillisecondARequest", milliseconds(1)},
                                           ClockCase{"AnIntervalARequest", kRepaintInterval}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RepaintCoalescingTest, ManyBlocksInLessThanAnIntervalPaintTheStatusLineAndTheSummaryOnly) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  PaintCounter blockLabel(Label("lblrcd"));
  const std::int64_t before = window->port().paintCount();
  Proceed();
  ASSERT_EQ(messages.size(), 2u);
  // The status line at once, then what the blocks and the "100%" left, before the summary;
  // the warning after it shows the window as the summary left it.
  EXPECT_EQ(window->port().paintCount() - before, 2);
  EXPECT_GE(blockLabel.paints, 1);
  EXPECT_LE(blockLabel.paints, 3);
}

// The run closes the Basic Information dialog; a desktop that does not composite keeps its
// picture on the window unless the run's repaint draws the whole window, not only its labels.
TEST_F(RepaintCoalescingTest, RunRedrawsTheWholeWindowNotOnlyTheLabels) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  QWidget& farFromTheLabels = *window->findChild<QWidget*>("FrameDataOptions");
  PaintCounter frame(farFromTheLabels);
  PaintCounter button(*window->findChild<QWidget*>("cmdGO"));
  Proceed();                       // no event is taken in between: every paint is the run's own
  ASSERT_EQ(messages.size(), 2u);  // the summary, and the warning: no end-of-data record
  EXPECT_GE(frame.paints, 1);
  EXPECT_GE(button.paints, 1);
}

TEST_F(RepaintCoalescingTest, RequestsComingSlowlyAreEachPainted) {
  step = kRepaintInterval;
  ASSERT_NO_FATAL_FAILURE(Prepare());
  PaintCounter blockLabel(Label("lblrcd"));
  const std::int64_t before = window->port().paintCount();
  Proceed();
  // The status line, one a block, and the "100%".
  EXPECT_EQ(window->port().paintCount() - before, kBlocks + 2);
  EXPECT_GE(blockLabel.paints, kBlocks);
}

TEST_F(RepaintCoalescingTest, AMillisecondABlockPaintsAboutOneBlockInAnInterval) {
  step = milliseconds(1);
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const std::int64_t before = window->port().paintCount();
  Proceed();
  const std::int64_t paints = window->port().paintCount() - before;
  // Every request reads the clock once: one paint in kRepaintInterval requests, give or take
  // the first and the last.
  const std::int64_t requests = kBlocks + 2;
  EXPECT_GE(paints, requests / kRepaintInterval.count());
  EXPECT_LE(paints, requests / kRepaintInterval.count() + 3);
}

TEST_F(RepaintCoalescingTest, RepaintOutsideACommandPaintsAtOnceEveryTime) {
  WindowValues& values = window->state().window;
  for (const char* progress : {"7%", "8%", "9%"}) {
    values.lblProgress = progress;
    window->port().Repaint();
    EXPECT_EQ(Label("lblProgress").text().toStdString(), progress);
  }
}

}  // namespace
}  // namespace varnex::app
