/*
 * Lets the mouse move or resize a rectangle drawn over a view. A press turns the pointer's place
 * into a mask of edges, each move applies the step since the last event to those edges, and the
 * release clears the mask. Coordinates are the view's own, because the widget covers it from its
 * top left corner.
 */
#include "editing/windows/edit_band.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace editing {
namespace {
constexpr int kGrip = 6;  // handle half size and the reach of an edge
}

// The view's size is copied once, so the view needs its geometry before the band is made. Mouse
// tracking delivers moves with no button down, which the cursor shapes need.
EditBand::EditBand(QWidget* view) : QWidget(view) {
  setGeometry(view->rect());
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  hide();
}

// Emits no Resized, so a caller that sets the band must recompute whatever it derives from it.
void EditBand::SetBand(const BandRect& band) {
  band_ = band;
  update();
}

void EditBand::Arm(bool on) {
  armed_ = on;
  setVisible(on);
  setAttribute(Qt::WA_TransparentForMouseEvents, !on);
  unsetCursor();
}

// With a band of 100..200 by 50..150, (103, 52) gives 1 | 2 = 3, (150, 100) gives 15, and (93,
// 100) gives 0.
int EditBand::HitEdges(QPointF p) const {
  auto near = [](double a, double b) { return std::abs(a - b) <= kGrip; };
  bool inside_x = p.x() >= band_.Left - kGrip && p.x() <= band_.Right + kGrip;
  bool inside_y = p.y() >= band_.Top - kGrip && p.y() <= band_.Bottom + kGrip;
  if (!inside_x || !inside_y) return 0;
  int edges = 0;
  if (near(p.x(), band_.Left)) edges |= 1;
  if (near(p.y(), band_.Top)) edges |= 2;
  if (near(p.x(), band_.Right)) edges |= 4;
  if (near(p.y(), band_.Bottom)) edges |= 8;
  return edges ? edges : 15;
}

void EditBand::mousePressEvent(QMouseEvent* e) {
  if (!armed_ || e->button() != Qt::LeftButton) return;
  dragging_ = HitEdges(e->position());
  last_ = e->position();
}

void EditBand::mouseMoveEvent(QMouseEvent* e) {
  QPointF p = e->position();
  if (!armed_) return;
  if (!dragging_) {
    int edges = HitEdges(p);
    // Masks 3 and 12 are the top left and bottom right corners; 6 and 9, the other two, reach the
    // last diagonal cursor.
    if (edges == 15)
      setCursor(Qt::SizeAllCursor);
    else if (edges == 1 || edges == 4)
      setCursor(Qt::SizeHorCursor);
    else if (edges == 2 || edges == 8)
      setCursor(Qt::SizeVerCursor);
    else if (edges == 3 || edges == 12)
      setCursor(Qt::SizeFDiagCursor);
    else if (edges)
      setCursor(Qt::SizeBDiagCursor);
    else
      unsetCursor();
    return;
  }
  double dx = p.x() - last_.x(), dy = p.y() - last_.y();
  last_ = p;
  BandRect b = band_;
  const double w = width(), h = height();
  if (dragging_ == 15) {
    // The step is clamped, not the edges, so the size survives: in a 440 wide view, 100..400 moved
    // by 60 stops at 140..440.
    dx = std::clamp(dx, -b.Left, w - b.Right);
    dy = std::clamp(dy, -b.Top, h - b.Bottom);
    b.Left += dx, b.Right += dx, b.Top += dy, b.Bottom += dy;
  } else {
    // Each edge stops at its opposite, so the band can shrink to nothing but never turn inside
    // out.
    if (dragging_ & 1) b.Left = std::clamp(b.Left + dx, 0.0, b.Right);
    if (dragging_ & 4) b.Right = std::clamp(b.Right + dx, b.Left, w);
    if (dragging_ & 2) b.Top = std::clamp(b.Top + dy, 0.0, b.Bottom);
    if (dragging_ & 8) b.Bottom = std::clamp(b.Bottom + dy, b.Top, h);
  }
  band_ = b;
  update();
  // Sent after band_ is stored, because listeners read the new place through Band().
  emit Resized();
}

void EditBand::mouseReleaseEvent(QMouseEvent*) { dragging_ = 0; }

void EditBand::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRectF r(band_.Left, band_.Top, band_.Right - band_.Left - 1, band_.Bottom - band_.Top - 1);
  // Four red, three yellow: readable on any picture.
  QPen red(QColor(0xE5, 0x32, 0x32), 1);
  red.setDashPattern({4, 3});
  QPen yellow(QColor(0xFF, 0xD6, 0x00), 1);
  yellow.setDashPattern({3, 4});
  // Shifts the yellow dashes into the red gaps: red covers pixels 0 to 3 of each seven, yellow 4
  // to 6.
  yellow.setDashOffset(-4);
  p.setPen(yellow);
  p.drawRect(r);
  p.setPen(red);
  p.drawRect(r);
  p.setPen(QColor(0xE5, 0x32, 0x32));
  p.setBrush(Qt::white);
  double xs[] = {band_.Left, (band_.Left + band_.Right) / 2, band_.Right - 1};
  double ys[] = {band_.Top, (band_.Top + band_.Bottom) / 2, band_.Bottom - 1};
  for (double x : xs)
    for (double y : ys)
      if (x != xs[1] || y != ys[1]) p.drawRect(QRectF(x - 3, y - 3, 6, 6));
}

}  // namespace editing
