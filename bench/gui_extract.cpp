// gui_extract: one extraction driven through the real main window, for the benchmark. The
// window is shown (on the offscreen platform unless QT_QPA_PLATFORM says otherwise), the
// choices are clicked as a user would, "Extract Data" and "Proceed" are pressed, and every
// message box is answered at once, its text going to standard error. Exits 0 when the run
// ended with its summary, 1 when it ended with another message, 2 on a usage error.
//
//     gui_extract INPUT [--single FILE | --records N] [--delimited] [--all-fields]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "core/app_info.h"
#include "core/window_values.h"

namespace {

using varnex::app::FrmBill;

constexpr const char* kUsage =
    "usage: gui_extract INPUT [--single FILE | --records N] [--delimited] [--all-fields]\n";

struct Choices {
  QString input;
  QString singleFile;
  QString records;
  bool delimited = false;
  bool allFields = false;
};

bool ParseArguments(int argc, char** argv, Choices& choices) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--single" && hasValue) {
      choices.singleFile = QString::fromLocal8Bit(argv[++i]);
    } else if (argument == "--records" && hasValue) {
      choices.records = QString::fromLocal8Bit(argv[++i]);
    } else if (argument == "--delimited") {
      choices.delimited = true;
    } else if (argument == "--all-fields") {
      choices.allFields = true;
    } else if (!argument.starts_with("--") && choices.input.isEmpty()) {
      choices.input = QString::fromLocal8Bit(argv[i]);
    } else {
      return false;
    }
  }
  return !choices.input.isEmpty() && (choices.singleFile.isEmpty() || choices.records.isEmpty());
}

template <typename Widget>
Widget& Control(QWidget& window, const QString& name) {
  return *window.findChild<Widget*>(name);
}

void ClickOption(FrmBill& window, int index) {
  Control<QRadioButton>(window, QString("rad%1").arg(index)).click();
}

// Waits until the window system shows the window, so that its repaints are real paints.
void WaitUntilShown(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000 &&
         (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
}

int Extract(const Choices& choices) {
  FrmBill window;
  bool summarised = false;
  window.port().presentMessage = [&](const std::string& text, const std::string& title,
                                     varnex::MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", title.empty() ? varnex::kAppTitle : title.c_str(),
                 text.c_str());
    summarised = summarised || title == "Data Extraction Completed";
  };
  window.port().openViewer = [](const std::string&) { return false; };
  window.port().endProgram = [] {};
  window.show();
  WaitUntilShown(window);

  Control<QLineEdit>(window, "txtIPF").setText(choices.input);
  if (!choices.singleFile.isEmpty()) {
    ClickOption(window, varnex::kRadSingleFile);
    Control<QLineEdit>(window, "txtSingFile").setText(choices.singleFile);
  } else if (!choices.records.isEmpty()) {
    ClickOption(window, varnex::kRadByCount);
    Control<QLineEdit>(window, "txtRec").setText(choices.records);
  }
  if (choices.delimited)
    ClickOption(window, varnex::kRadDelimited);
  if (choices.allFields) {
    for (int index = 1; index <= varnex::kFieldCount; ++index) {
      auto& box = Control<QCheckBox>(window, QString("optData%1").arg(index));
      if (!box.isChecked())
        box.click();
    }
  }

  Control<QPushButton>(window, "cmdGO").click();
  if (!window.basicInfoDialog().isVisible())
    return 1;  // the request was refused; its message is printed
  Control<QPushButton>(window.basicInfoDialog(), "Command1").click();  // Proceed
  QApplication::processEvents();
  std::fprintf(stderr, "repaints: %lld\n", static_cast<long long>(window.port().paintCount()));
  varnex::CloseAllFiles(window.state());
  return summarised ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Choices choices;
  if (!ParseArguments(argc, argv, choices)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return Extract(choices);
}
