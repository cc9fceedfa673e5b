// The main window of a GUI test, with its message boxes, end of the program, viewers and file
// picker recorded instead of shown or started, and the switch files and varnex-cli runs the
// tests compare it with.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/frm_bill.h"
#include "app/frm_info.h"
#include "core/run_manifest.h"
#include "core/window_values.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex::app {

using varnex::testing::Message;
using varnex::testing::TempDir;

// Five calls over two days from three numbers, then the end of the data.
inline std::string DetailFileBytes() {
  std::vector<varnex::switch_files::CallRecordSpec> calls(5);
  calls[1].callingNumber = "2999999FFF";
  calls[2].dayOfYear = "0124";
  calls[2].duration = "0120";
  calls[3].callingNumber = "2345678FFF";
  calls[3].dayOfYear = "0124";
  calls[4].callingNumber = "3111111FFF";
  calls[4].dialledDigits = "0112233FFFFFFFFFFF";
  calls.push_back(varnex::switch_files::CallRecordSpec::EndOfData());
  return varnex::switch_files::BuildDetailFile({}, calls);
}

inline std::string TaxilFileBytes() {
  std::vector<varnex::switch_files::TaxilRecordSpec> records(3);
  records[1].counter1 = "000777";
  records[2].circuit = "4321FFFFFF";
  return varnex::switch_files::BuildTaxilFile({}, records);
}

// Every file under `folder` but the input, by its path inside the folder, with its bytes.
inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder,
                                                     const std::string& inputName) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file())
      continue;
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.path().filename() == varnex::kManifestName)
      files[name] = "(manifest)";  // it names the input's own path
    else if (name != inputName)
      files[name] = varnex::testing::ReadFileBytes(entry.path().string());
  }
  return files;
}

// Runs varnex-cli with `arguments`; its exit status.
inline int RunCli(const QStringList& arguments) {
  QProcess cli;
  cli.setProcessChannelMode(QProcess::MergedChannels);
  cli.start(VARNEX_CLI_PATH, arguments);
  if (!cli.waitForFinished(120000))
    return -1;
  return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

class FrmBillTest : public ::testing::Test {
 public:
  FrmBillTest() {
    window->port().presentMessage = [this](const std::string& text, const std::string& title,
                                           MessageIcon icon) {
      messages.push_back({text, title, icon});
      if (onMessage)
        onMessage();
    };
    window->port().endProgram = [this] { ++ends; };
    window->port().openViewer = [this](const std::string& path) {
      viewed.push_back(path);
      return programsStart;
    };
    window->port().openFolder = [this](const std::string& path) {
      foldersOpened.push_back(path);
      return programsStart;
    };
    window->filePicker = [this](QWidget*, const QString& filter, const QString&) {
      filters.push_back(filter);
      return nextPick;
    };
    window->show();
  }

  template <typename Widget>
  Widget& Find(const QString& name) {
    auto* widget = window->findChild<Widget*>(name);
    if (widget == nullptr) {
      ADD_FAILURE() << "no control " << name.toStdString();
      throw std::runtime_error("missing control");
    }
    return *widget;
  }
  QRadioButton& Rad(int index) { return Find<QRadioButton>(QString("rad%1").arg(index)); }
  QLineEdit& Edit(const char* name) { return Find<QLineEdit>(name); }
  std::string TextOf(const char* name) { return Edit(name).text().toStdString(); }
  void Click(const char* name) { Find<QPushButton>(name).click(); }
  void Type(const char* box, const std::string& text) {
    Edit(box).setText(QString::fromStdString(text));
  }
  // One key typed into a control.
  void Key(QWidget& widget, int key, const QString& text,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&widget, &release);
  }
  // Types `text` over the delimiter box's text, key by key, then presses Enter and leaves the box.
  void TypeIntoDelimiter(const std::string& text) {
    QLineEdit& edit = *Find<QComboBox>("Combo1").lineEdit();
    edit.selectAll();
    for (const char c : text) {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      Key(edit, Qt::Key_A + (lower - 'a'), QString(QChar(c)));
    }
    Key(edit, Qt::Key_Return, "\r");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &leave);
  }
  // The records box, enabled by "No of Records", with `clipboard` ready to be pasted.
  QLineEdit& RecordsBox(const QString& clipboard) {
    Rad(kRadByCount).click();
    QApplication::clipboard()->setText(clipboard);
    return Edit("txtRec");
  }
  std::vector<std::string> BasicInfoShown() {
    std::vector<std::string> rows;
    for (int row = 0; row < kBasicInfoRows; ++row) {
      rows.push_back(window->basicInfoDialog()
                         .findChild<QLabel*>(QString("lblBasInfo%1").arg(row))
                         ->text()
                         .toStdString());
    }
    return rows;
  }
  bool DialogOpen() { return window->basicInfoDialog().isVisible(); }

  std::vector<Message> messages;
  int ends = 0;
  // Called while each message box would be up.
  std::function<void()> onMessage;
  // Whether the recorded viewer and file manager start.
  bool programsStart = true;
  std::vector<std::string> viewed;
  std::vector<std::string> foldersOpened;
  std::vector<QString> filters;
  std::optional<QString> nextPick;
  TempDir temp;
  std::unique_ptr<FrmBill> window = std::make_unique<FrmBill>();
};

}  // namespace varnex::app
