#pragma once
// Where the program's file choosers open: the folder of the file last chosen
// in any of them (files added, a subtitle), else the user's home folder.
#include <QString>

namespace ui {

QString ChooserFolder();
// Remembers the folder of a chosen file (an empty name changes nothing).
void RememberChosenFile(const QString& file);

}  // namespace ui
