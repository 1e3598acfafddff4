#pragma once
// Drawn stand-ins for the task row pictures, used when Skin/ lacks one: the
// same size as the real picture, in the program's flat colours.
#include <QPixmap>
#include <QString>

namespace tasks::windows {

// The stand-in for skin picture `name`; a null pixmap for a name the task
// list does not use.
QPixmap RowFallbackPicture(const QString& name);

}  // namespace tasks::windows
