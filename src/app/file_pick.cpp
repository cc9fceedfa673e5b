/*
 * Converts the design's filter lists to Qt's filter string and asks for a file with Qt's own
 * dialog, mapping Qt's empty answer to an empty optional.
 */
#include "app/file_pick.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace varnex::app {

QString QtFilterOf(std::string_view filterList) {
  QStringList entries;
  for (const design::FilterEntry& entry : design::FilterEntries(filterList)) {
    entries << QString::fromStdString(entry.description) + " (" +
                   QString::fromStdString(entry.pattern) + ")";
  }
  return entries.join(";;");
}

std::optional<QString> PickFileWithDialog(QWidget* parent, const QString& filter,
                                          const QString& startPath) {
  // An empty box gives an empty folder, which leaves the starting directory to Qt.
  const QString folder = startPath.isEmpty() ? QString() : QFileInfo(startPath).absolutePath();
  const QString picked = QFileDialog::getOpenFileName(parent, QString(), folder, filter);
  if (picked.isEmpty())
    return std::nullopt;
  return QFileInfo(picked).absoluteFilePath();
}

}  // namespace varnex::app
