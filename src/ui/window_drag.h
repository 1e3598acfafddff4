#pragma once
#include <QRegion>

class QMouseEvent;
class QWidget;

namespace ui {

// Hands a press on a window's background to the window system as a title-bar
// drag. Any button but the right one drags; `band` > 0 limits the drag to the
// top `band` pixels. Returns whether the drag was started.
bool StartWindowDrag(QWidget* window, QMouseEvent* event, int band = 0);

// The rounded-rectangle window region (0, 0, w + 1, h + 1) with the given
// corner size.
QRegion RoundedRegion(int w, int h, int corner);

// Centres `window` over `over` (left = over.left + over.width / 2 - width / 2,
// likewise top); over the screen when `over` is null or hidden.
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace ui
