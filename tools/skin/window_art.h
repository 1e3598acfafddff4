// The main window's background, the logo mark shared with the splash and
// the dialogs, and the empty-list picture that covers the task list.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace skin {

class OutputFolder;

// A rounded tile in `tile` with a ring, a play triangle and a tail in `ink`.
void drawLogoMark(QPainter& p, const QRectF& box, const QColor& tile, const QColor& ink);

QImage mainBackground();    // 1000 x 650
QImage emptyListPicture();  // 753 x 473, placed at (1, 113) over the list

// Writes Skin/main_back.png and Skin/LOGO_IMAGE.png.
void writeWindowArt(OutputFolder& out);

}  // namespace skin
