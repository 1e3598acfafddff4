/*
 * Three helpers without state of their own: one passes a mouse press to the window system as a
 * move of the top-level window, one turns a one-bit mask into a rounded region, and one places a
 * window by the middle of another or of its screen.
 */
#include "ui/window_drag.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {

bool StartWindowDrag(QWidget* window, QMouseEvent* event, int band) {
  if (event->button() == Qt::RightButton) return false;
  if (band > 0 && event->position().y() >= band) return false;
  QWindow* handle = window->window()->windowHandle();
  return handle && handle->startSystemMove();
}

QRegion RoundedRegion(int w, int h, int corner) {
  QBitmap mask(w + 1, h + 1);
  mask.fill(Qt::color0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::color1);
  // The radii are half of `corner`: a size of 20 rounds with 10 pixels.
  p.drawRoundedRect(QRect(0, 0, w + 1, h + 1), corner / 2.0, corner / 2.0);
  p.end();
  return QRegion(mask);
}

void CentreOver(QWidget* window, const QWidget* over) {
  QRect area;
  if (over && over->isVisible()) {
    area = over->frameGeometry();
  } else {
    QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    area = s->geometry();
  }
  window->move(area.left() + area.width() / 2 - window->width() / 2,
               area.top() + area.height() / 2 - window->height() / 2);
}

}  // namespace ui
