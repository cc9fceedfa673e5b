/*
 * Turns the piped filter lists into Qt's form and runs Qt's file-open dialog, giving back an
 * absolute path or nothing.
 */
#include "app/file_pick.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace varnex::app {

QString QtFilterOf(std::string_view filterList) {
  const QStringList parts =
      QString::fromUtf8(filterList.data(), static_cast<qsizetype>(filterList.size()))
          .split(QLatin1Char('|'));
  QStringList entries;
  // Steps by pairs; a last part without a partner is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    entries << parts[i].trimmed() + " (" + parts[i + 1].trimmed() + ")";
  }
  return entries.join(";;");
}

std::optional<QString> PickFileWithDialog(QWidget* parent, const QString& filter,
                                          const QString& startPath) {
  // An empty box leaves the starting folder to Qt.
  const QString folder = startPath.isEmpty() ? QString() : QFileInfo(startPath).absolutePath();
  const QString picked = QFileDialog::getOpenFileName(parent, QString(), folder, filter);
  if (picked.isEmpty())
    return std::nullopt;
  return QFileInfo(picked).absoluteFilePath();
}

}  // namespace varnex::app
