/*
 * Loads skin pictures by name from the program folder and keeps them in one table.
 */
#include "ui/skin.h"

#include <QHash>

#include "settings/program_folder.h"

namespace ui {
namespace {
QHash<QString, QPixmap>& Cache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}
}  // namespace

QString ProgramFile(const QString& relative) {
  return QString::fromStdString(settings::ProgramFolder()) + relative;
}

QPixmap SkinPicture(const QString& name) {
  auto it = Cache().find(name);
  if (it != Cache().end()) return *it;
  QPixmap p(ProgramFile("Skin/" + name + ".png"));
  // A failed load is kept too, so a picture added later needs ClearSkinCache to show.
  Cache().insert(name, p);
  return p;
}

void ClearSkinCache() { Cache().clear(); }

}  // namespace ui
