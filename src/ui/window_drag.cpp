/*
 * Places, drags and shapes top-level windows. A press given to StartWindowDrag is either handed to
 * the window system or starts a DragTracker, which filters the application's events until the
 * release. Each position the tracker computes goes through KeptOnScreen, with the limits read from
 * AvailableArea. CentreOver uses the same area to place a window once.
 */
#include "ui/window_drag.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui {
namespace {

constexpr int kDefaultTitle = 30;
// How much of the title bar stays inside on the left and on the right.
constexpr int kGrip = 120;

// Follows the mouse from a press until the button is released, moving the
// window by the mouse's way since the press.
class DragTracker : public QObject {
 public:
  // Both the press point and the window's position are fixed here. Every move is computed from
  // them, so a window stopped at an edge finds the cursor again when the mouse returns.
  DragTracker(QWidget* window, QPoint press, int title)
      : window_(window), press_(press), start_(window->pos()), title_(title) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The window may be destroyed during a drag; the QPointer is then null and the tracker, which
    // has no parent, ends itself.
    if (!window_) {
      deleteLater();
      return false;
    }
    if (e->type() == QEvent::MouseMove) {
      auto* m = static_cast<QMouseEvent*>(e);
      // No button but the right one is held, so the release went unseen; without this the window
      // would stick to the mouse.
      if (!(m->buttons() & ~Qt::RightButton)) return Finish();
      QRect frame(start_ + (m->globalPosition().toPoint() - press_), window_->frameGeometry().size());
      window_->move(KeptOnScreen(frame, AvailableArea(window_), title_));
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) return Finish();
    return false;
  }

 private:
  // Deletion is deferred because this runs inside the tracker's own eventFilter. False lets the
  // release reach its widget.
  bool Finish() {
    qApp->removeEventFilter(this);
    deleteLater();
    return false;
  }

  QPointer<QWidget> window_;
  QPoint press_;
  QPoint start_;
  int title_;
};

bool SystemMovesWindows() { return QGuiApplication::platformName().startsWith("wayland"); }

}  // namespace

bool StartWindowDrag(QWidget* window, QMouseEvent* event, int band) {
  if (event->button() == Qt::RightButton) return false;
  if (band > 0 && event->position().y() >= band) return false;
  QWidget* top = window->window();
  if (SystemMovesWindows()) {
    QWindow* handle = top->windowHandle();
    return handle && handle->startSystemMove();
  }
  new DragTracker(top, event->globalPosition().toPoint(), band > 0 ? band : kDefaultTitle);
  return true;
}

QPoint KeptOnScreen(const QRect& frame, const QRect& available, int title) {
  if (available.isEmpty()) return frame.topLeft();
  int grip = std::min(kGrip, frame.width());
  // Beside an area of x 0 to 1919, a frame 400 wide may stand from -280 to 1800. The + 1 is there
  // because QRect::right() is left + width - 1.
  int x = std::clamp(frame.left(), available.left() + grip - frame.width(), available.right() + 1 - grip);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires, when the area is lower than the title bar.
  int y = std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - title));
  return {x, y};
}

QRect AvailableArea(const QWidget* window) {
  QScreen* s = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

QRegion RoundedRegion(int w, int h, int corner) {
  QBitmap mask(w + 1, h + 1);
  mask.fill(Qt::color0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::color1);
  // The radii are half of `corner`: 20 gives arcs of radius 10.
  p.drawRoundedRect(QRect(0, 0, w + 1, h + 1), corner / 2.0, corner / 2.0);
  p.end();
  return QRegion(mask);
}

void CentreOver(QWidget* window, const QWidget* over) {
  QRect available = AvailableArea(over && over->isVisible() ? over : window);
  QRect area = over && over->isVisible() ? over->frameGeometry() : available;
  if (area.isEmpty()) return;
  QSize size = window->frameGeometry().size();
  QPoint p(area.left() + area.width() / 2 - size.width() / 2,
           area.top() + area.height() / 2 - size.height() / 2);
  // Inside the available area where the window fits; its top-left corner
  // stays on screen where it does not.
  if (!available.isEmpty()) {
    p.setX(std::max(available.left(), std::min(p.x(), available.right() + 1 - size.width())));
    p.setY(std::max(available.top(), std::min(p.y(), available.bottom() + 1 - size.height())));
  }
  window->move(p);
}

}  // namespace ui
