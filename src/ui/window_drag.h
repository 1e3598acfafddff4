#pragma once
#include <QRect>
#include <QRegion>

class QMouseEvent;
class QWidget;

namespace ui {

// Starts dragging a window by a press on its background. Any button but the
// right one drags; `band` > 0 limits the drag to the top `band` pixels.
// Where a window may place itself (X11, offscreen) the program moves it and
// keeps its title bar (`band`, else 30 pixels) inside the screen's available
// area; elsewhere (Wayland) the window system moves it. Returns whether a
// drag was started.
bool StartWindowDrag(QWidget* window, QMouseEvent* event, int band = 0);

// Where a window of frame `frame` may stand in `available` without losing
// its title bar of `title` pixels: its top edge inside the area and at least
// a grip of its title bar inside on the left and on the right.
QPoint KeptOnScreen(const QRect& frame, const QRect& available, int title);

// The available area of the screen `window` is on (the primary screen when
// it has none yet).
QRect AvailableArea(const QWidget* window);

// The rounded-rectangle window region (0, 0, w + 1, h + 1) with the given
// corner size.
QRegion RoundedRegion(int w, int h, int corner);

// Centres `window` over `over` (left = over.left + over.width / 2 - width / 2,
// likewise top); over the screen's available area when `over` is null or
// hidden. The result is moved inside the available area where the window
// fits there. Call it before the window is shown: a window system places a
// window that is already mapped where the program no longer knows it.
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace ui
