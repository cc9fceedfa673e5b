#include "app/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <cstdio>
#include <vector>

#include "app/app_icon.h"
#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "app/look.h"
#include "core/app_info.h"

namespace varnex::app {
namespace {

// Lets the window system show what the window painted.
void Settle(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  // The wait ends after 3 seconds, so a window that is never exposed cannot hang the run; the
  // handle is null until the native window exists.
  while (waited.elapsed() < 3000 &&
         (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  for (int round = 0; round < 5; ++round)
    QApplication::processEvents();
}

bool Save(QWidget& widget, const QDir& folder, const char* name) {
  Settle(widget);
  const QString path = folder.filePath(name);
  const bool saved = widget.grab().save(path, "PNG");
  std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

void Type(FrmBill& window, const char* box, const QString& text) {
  window.findChild<QLineEdit*>(box)->setText(text);
}

void Click(QWidget& window, const char* button) {
  // Directly connected slots run inside click(), so the caller goes on only after they have
  // returned.
  window.findChild<QPushButton*>(button)->click();
}

int TakeScreenshots(FrmBill& window, const QString& folderPath, bool fileGiven) {
  const QDir folder(folderPath);
  if (!folder.exists() && !QDir().mkpath(folderPath))
    return 1;
  auto* tabs = window.findChild<QTabWidget*>("SSTab1");
  bool saved = true;
  // The window as the file manager opens it, with the file of the command line in its tab.
  if (fileGiven)
    saved = Save(window, folder, "opened-file.png");
  tabs->setCurrentIndex(kDetailTab);
  bool detailSaved = false;
  // Nothing may wait for an answer: the messages go to standard error. The detail page is
  // taken while the summary of its run is up, with the percentage still showing.
  window.port().presentMessage = [&](const std::string& text, const std::string& title,
                                     MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", title.empty() ? kAppTitle : title.c_str(), text.c_str());
    if (title == "Data Extraction Completed" && !detailSaved) {
      detailSaved = true;
      // Save stands before the && so that this picture is attempted even after an earlier one
      // failed; a single false then lasts to the end.
      saved = Save(window, folder, "detail-billing.png") && saved;
    }
  };
  // Answers that no viewer could be started, so a report made for the pictures opens no text
  // viewer on the desktop.
  window.port().openViewer = [](const std::string&) { return false; };

  const QString detail = qEnvironmentVariable("VARNEX_SCREENSHOT_DETAIL");
  if (!detail.isEmpty()) {
    Type(window, "txtIPF", detail);
    Click(window, "cmdGO");
  } else {
    window.OpenBasicInfo();
  }
  saved = Save(window.basicInfoDialog(), folder, "basic-information.png") && saved;
  if (!detail.isEmpty())
    Click(window.basicInfoDialog(), "Command1");
  window.CloseBasicInfo();
  // No picture exists yet when no detail file was named or the completion message did not come;
  // the page is then taken as it stands.
  if (!detailSaved)
    saved = Save(window, folder, "detail-billing.png") && saved;

  const QString taxil = qEnvironmentVariable("VARNEX_SCREENSHOT_TAXIL");
  if (!taxil.isEmpty()) {
    Type(window, "txtIPF1", taxil);
    Type(window, "txtOPF1", QFileInfo(taxil).absoluteDir().filePath("Report.txt"));
    Click(window, "cmdGO1");
  }
  tabs->setCurrentIndex(1);
  saved = Save(window, folder, "taxil-report.png") && saved;

  tabs->setCurrentIndex(2);
  saved = Save(window, folder, "about.png") && saved;
  CloseAllFiles(window.state());
  return saved ? 0 : 1;
}

// The program's command line, for both readings of it.
void DescribeCommandLine(QCommandLineParser& arguments) {
  QCoreApplication::setApplicationName(kAppTitle);
  QCoreApplication::setApplicationVersion(kVersionText);
  arguments.setApplicationDescription(
      "Turns OCB-283 detail-billing and TAXIL files into text files. FILE opens in the tab of "
      "its kind; nothing runs until a button is pressed.");
  arguments.addHelpOption();
  arguments.addVersionOption();
  arguments.addPositionalArgument("FILE", "a detail-billing or TAXIL file", "[FILE]");
}

// Whether the toolkit has a display to open the window on: a platform chosen for it
// (QT_QPA_PLATFORM, -platform), or an X11 or Wayland display named (DISPLAY, -display,
// WAYLAND_DISPLAY). Elsewhere than on X11 and Wayland the system's desktop is always there.
bool DisplayNamed(const QStringList& arguments) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(variable))
      return true;
  }
  for (const QString& argument : arguments) {
    if (argument == "-platform" || argument == "--platform" || argument == "-display" ||
        argument == "--display")
      return true;
  }
  return false;
#else
  Q_UNUSED(arguments);
  return true;
#endif
}

}  // namespace

std::optional<int> StartWithoutDisplay(int argc, char** argv) {
  // Its own copies: the application may take arguments out of what it is given.
  int count = argc;
  std::vector<char*> copied(argv, argv + argc + 1);
  const QCoreApplication application(count, copied.data());
  QCommandLineParser arguments;
  DescribeCommandLine(arguments);
  // --help, --help-all and --version print and end the program here. A command line with an
  // error is left to the window's reading, once the toolkit has taken its own options out
  // (-platform, -display, ...).
  if (arguments.parse(QCoreApplication::arguments()))
    arguments.process(QCoreApplication::arguments());
  if (!DisplayNamed(QCoreApplication::arguments())) {
    std::fputs("varnex: no display to open the window on; varnex-cli converts files without one\n",
               stderr);
    return 1;
  }
  return std::nullopt;
}

int RunMainWindow(QApplication& application) {
  QApplication::setFont(StandardFont());
  QApplication::setWindowIcon(AppIcon());

  QCommandLineParser arguments;
  DescribeCommandLine(arguments);
  arguments.process(application);
  const QStringList files = arguments.positionalArguments();

  FrmBill window;
  if (!files.isEmpty())
    window.OpenFile(files.first());
  CentreOnScreen(window);
  window.show();
  const QString screenshots = qEnvironmentVariable("VARNEX_SCREENSHOTS");
  if (!screenshots.isEmpty())
    return TakeScreenshots(window, screenshots, !files.isEmpty());
  return application.exec();
}

}  // namespace varnex::app
