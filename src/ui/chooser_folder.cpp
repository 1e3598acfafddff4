/*
 * Keeps the last chosen file's folder in memory and checks at each request that it still exists,
 * as it may have been deleted.
 */
#include "ui/chooser_folder.h"

#include <QDir>
#include <QFileInfo>

namespace ui {
namespace {
QString last_folder;  // UI thread only
}  // namespace

QString ChooserFolder() {
  if (!last_folder.isEmpty() && QFileInfo(last_folder).isDir()) return last_folder;
  return QDir::homePath();
}

void RememberChosenFile(const QString& file) {
  if (file.isEmpty()) return;
  last_folder = QFileInfo(file).absolutePath();
}

}  // namespace ui
